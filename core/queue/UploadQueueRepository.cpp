/*
 * Holds the upload queue's items and moves them between states, storing them in whichever database
 * db_ currently is. A change usually runs one way: find() or rowsOf() reads rows, move() checks
 * the step against allows() and alters the copy, write() stores it, and changed() is emitted. When
 * a write fails, fallBack() goes on in a copy, first a journal file and then memory, while file_
 * keeps the queue file until writeBack() can merge the copy into it. Retry and hold times are kept
 * in the time of runNow() and turned into wall time for readers outside.
 */
#include "queue/UploadQueueRepository.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTimer>
#include <limits>

namespace quillmora {

namespace {

Q_LOGGING_CATEGORY(lcQueue, "quillmora.queue")

// Done or replaced by a newer version: nothing more is sent for it.
bool isFinished(UploadStatus status) {
    return status == UploadStatus::Done || status == UploadStatus::Superseded ||
           status == UploadStatus::AlreadyUploaded;
}

qint64 micros(TimePoint time) {
    return time.time_since_epoch().count();
}

// The status value is the index into the Tally arrays, so it has to stay below their ten entries.
std::size_t slot(UploadStatus status) {
    return static_cast<std::size_t>(status);
}

}  // namespace

// The queue starts in memory, so it takes items before attachStore() brings the file. clock_ has
// to be declared before startWall_ and startSteady_, which read it: members are initialised in the
// order of their declaration.
UploadQueueRepository::UploadQueueRepository(std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent),
      clock_(std::move(clock)),
      startWall_(clock_->now()),
      startSteady_(clock_->steadyNow()),
      db_(std::make_unique<UploadQueueDatabase>()),
      storeRetry_(new QTimer(this)) {
    storeRetry_->setSingleShot(true);
    storeRetry_->setInterval(kStoreRetryInterval);
    connect(storeRetry_, &QTimer::timeout, this, &UploadQueueRepository::writeBack);
}

UploadQueueRepository::~UploadQueueRepository() {
    // Rows of a deferred write may still sit in an open transaction, and their timer dies with
    // this object.
    commit();
}

// The wait grows with the tries begun, as markUploading() counts them: a first failure comes with
// attempts 1 and waits 10 s, a second 30 s, a fourth 600 s, later ones kLongestRetryDelay. An item
// that failed before it was ever uploading has attempts 0 and waits 10 s too. No value means the
// tries are used up.
std::optional<std::chrono::seconds> UploadQueueRepository::retryDelay(int attempts) {
    using std::chrono::seconds;
    if (attempts >= kMaxAttempts) {
        return std::nullopt;
    }
    if (attempts <= 1) {
        return seconds(10);
    }
    if (attempts == 2) {
        return seconds(30);
    }
    if (attempts == 3) {
        return seconds(120);
    }
    if (attempts == 4) {
        return seconds(600);
    }
    return kLongestRetryDelay;
}

// move() asks this before it changes a status. Done, Superseded and AlreadyUploaded lead nowhere,
// so a finished item cannot be revived under its id. Failed does not lead to Queued or Uploading:
// a retry has to pass through Settling again.
bool UploadQueueRepository::allows(UploadStatus from, UploadStatus to) {
    using S = UploadStatus;
    switch (from) {
        case S::Settling:
            return to == S::Queued || to == S::Held || to == S::Failed || to == S::Superseded;
        case S::Held:
            return to == S::Queued || to == S::NotSent || to == S::Superseded;
        case S::NotSent:
            return to == S::Queued || to == S::Superseded;
        case S::Queued:
            return to == S::Uploading || to == S::Done || to == S::AlreadyUploaded || to == S::Failed ||
                   to == S::Superseded || to == S::NotPicked;
        case S::NotPicked:
            // Its rating changed (or the mark did): it is looked at again.
            return to == S::Settling || to == S::Superseded;
        case S::Uploading:
            // Back to Queued: the user stopped it (it goes again to the same URL).
            return to == S::Queued || to == S::Done || to == S::Failed || to == S::Superseded;
        case S::Failed:
            return to == S::Settling || to == S::Failed || to == S::Superseded;
        case S::Done:
        case S::Superseded:
        case S::AlreadyUploaded:
            return false;
    }
    return false;
}

// The wall clock as read at construction plus what the steady clock has counted since. Setting the
// system clock during the run does not move it, so a wait of 30 s stays 30 s. markFailed() and
// holdOf() set due times in it, and the queries for due items compare with it.
TimePoint UploadQueueRepository::runNow() const {
    return startWall_ +
           std::chrono::duration_cast<std::chrono::microseconds>(clock_->steadyNow() - startSteady_);
}

// Turns a due time from run time into wall time. With runNow() at 10:05 and the system clock set
// to 11:05, a retry stored as 10:07 is shown as 11:07, two minutes off in both. A row treated this
// way must not be written back, or the shift would be applied again at the next reading.
UploadQueueItem UploadQueueRepository::shown(UploadQueueItem item) const {
    if (item.nextRetryAt) {
        *item.nextRetryAt += clock_->now() - runNow();
    }
    return item;
}

// Changes only the caller's copy; nothing is stored until that goes to write(). A refused step
// leaves the copy as it was. settleAll() and releaseDueHolds() can ignore the answer because their
// queries fetch items in states that allow the step.
bool UploadQueueRepository::move(UploadQueueItem& item, const UploadQueueItemChanges& changes) {
    if (!allows(item.status, changes.status)) {
        qCWarning(lcQueue, "Refused to move %s from %s to %s", qPrintable(item.id),
                  qPrintable(toString(item.status)), qPrintable(toString(changes.status)));
        return false;
    }
    item = item.copyWith(changes);
    if (isFinished(item.status)) {
        item.uploadUrl.clear();  // a finished item's URL is of no more use
    }
    return true;
}

// Rows and ledger entry share one transaction, so both are kept or neither is. With `deferred` the
// transaction stays open until the event loop runs again, and later writes of the same turn join
// its commit; a write that is not deferred commits the waiting rows too.
void UploadQueueRepository::write(const std::vector<UploadQueueItem>& items, bool deferred,
                                  const std::optional<UploadQueueDatabase::Arrival>& arrival) {
    // Remembered before the database is touched, because a failure below rolls back the whole open
    // transaction and fallBack() replays these into the copy. An id may be in the list several
    // times; replayed in order, its last state wins.
    batch_.insert(batch_.end(), items.begin(), items.end());
    if (arrival) {
        arrivals_.push_back(*arrival);
    }
    bool ok = db_->begin();
    for (auto item = items.begin(); ok && item != items.end(); ++item) {
        ok = db_->write(*item);
    }
    if (ok && arrival) {
        ok = db_->record(*arrival);
    }
    if (!ok) {
        fallBack();
        return;
    }
    tallyStale_ = true;  // the file's own counts, with this transaction's rows, when next asked
    if (!deferred) {
        commit();
    } else if (!commitScheduled_) {
        commitScheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            commitScheduled_ = false;
            commit();
        });
    }
}

void UploadQueueRepository::commit() {
    if (!db_->inTransaction()) {
        return;
    }
    if (!db_->commit()) {
        fallBack();
        return;
    }
    // Committed rows reach a later copy through the merge in fallBack(), so only uncommitted ones
    // need to stay in the batch.
    batch_.clear();
    arrivals_.clear();
    // While a queue file waits in file_, a commit that went to memory would not survive the end of
    // the process.
    unsaved_ = unsaved_ || (file_ && db_->inMemory());
}

// Carries the queue over to a database that still takes writes. The rollback leaves the committed
// rows, mergeInto() copies those, and the batch then replays what the failed transaction held. The
// stages go one way, from the queue file to its journal and from the journal to memory. If db_ is
// in memory already, no copy is made: the batch is dropped and db_ stays in use.
void UploadQueueRepository::fallBack() {
    const QString problem = db_->lastError();
    db_->rollback();
    const TimePoint now = clock_->now();
    // On a second fall db_ is the journal and the queue file waits in file_. The journal's path
    // has to be derived from the file's, or the check below could not tell that the journal is
    // what just failed.
    const QString filePath = file_ ? file_->path() : db_->path();
    // The copy is made from this connection: it still reads a file deleted under it.
    std::unique_ptr<UploadQueueDatabase> copy;
    const QString journalPath = UploadQueueDatabase::journalPathFor(filePath);
    if (!db_->inMemory() && db_->path() != journalPath) {
        copy = std::make_unique<UploadQueueDatabase>(journalPath);
        if (!copy->isOpen() || !db_->mergeInto(copy->attachName(), now)) {
            qCWarning(lcQueue, "Neither the queue file nor its journal %s take writes: %s",
                      qPrintable(journalPath),
                      qPrintable(copy->isOpen() ? db_->lastError() : copy->lastError()));
            copy.reset();
        }
    }
    if (!copy && !db_->inMemory()) {
        copy = std::make_unique<UploadQueueDatabase>();
        if (!copy->isOpen() || !db_->mergeInto(copy->attachName(), now)) {
            copy.reset();
        }
    }
    bool replayed = copy && copy->begin();
    for (auto item = batch_.begin(); replayed && item != batch_.end(); ++item) {
        replayed = copy->write(*item);
    }
    for (auto arrival = arrivals_.begin(); replayed && arrival != arrivals_.end(); ++arrival) {
        replayed = copy->record(*arrival);
    }
    batch_.clear();
    arrivals_.clear();
    if (!replayed || !copy->commit()) {
        // Only a database in memory that takes nothing gets here: nothing is left to keep it in.
        qCCritical(lcQueue, "The upload queue's changes could not be kept: %s", qPrintable(problem));
        recount();
        return;
    }
    // Announced only while no problem is standing: storageProblem_ stays set until writeBack()
    // succeeds, so repeated failures bring no further warning or signal here.
    if (!storageProblem_) {
        qCWarning(lcQueue, "The upload queue could not be stored: %s; it goes on in %s", qPrintable(problem),
                  copy->inMemory() ? "memory" : qPrintable(copy->path()));
        // Not from inside the change that failed: listeners see it after that change is done.
        QMetaObject::invokeMethod(this, &UploadQueueRepository::changed, Qt::QueuedConnection);
    }
    storageProblem_ = problem;
    // Only the first database to fail is kept. When the journal fails after it, the journal is
    // dropped and the queue file remains the one writeBack() aims for.
    if (!file_) {
        file_ = std::move(db_);
    }
    db_ = std::move(copy);
    unsaved_ = db_->inMemory();
    recount();
    storeRetry_->start();
}

// Tries the file with an empty transaction, merges the database in use into it and makes it db_
// again. Until the merge has succeeded db_ stays as it is, so a failed try only starts the timer
// for another.
void UploadQueueRepository::writeBack() {
    if (!file_) {
        return;
    }
    // Deferred rows have to be committed before the merge. Should this commit fail, fallBack() may
    // put another database in db_, and the merge below then takes that one.
    commit();
    // Opening a transaction on the file writes it anew first when it was deleted meanwhile.
    const bool fileTakesWrites = file_->begin() && file_->commit();
    if (!fileTakesWrites || !db_->mergeInto(file_->path(), clock_->now())) {
        storageProblem_ = fileTakesWrites ? db_->lastError() : file_->lastError();
        storeRetry_->start();
        return;
    }
    // Leaves file_ null, the sign that nothing waits to be written back. It also closes the
    // journal's connection before the journal is removed, and makes db_->path() below name the
    // queue file.
    db_ = std::move(file_);  // the copy goes
    // All of it is in the file now, and a journal left by an attempt that failed is of no use.
    UploadQueueDatabase::removeJournal(UploadQueueDatabase::journalPathFor(db_->path()));
    unsaved_ = false;
    recount();
    if (storageProblem_) {
        qCInfo(lcQueue, "The upload queue is stored again");
        storageProblem_.reset();
    }
    QMetaObject::invokeMethod(this, &UploadQueueRepository::changed, Qt::QueuedConnection);
}

void UploadQueueRepository::recount() {
    tallyStale_ = true;
}

// Reads the counts anew only after something marked them stale. The reference is to the cached
// tally, which the next reading overwrites in place.
const UploadQueueDatabase::Tally& UploadQueueRepository::tally() const {
    if (tallyStale_) {
        tally_ = db_->tally();
        tallyStale_ = false;
    }
    return tally_;
}

// If this run holds no items yet, the store simply becomes db_. Otherwise it waits in file_ while
// writeBack() merges the rows into it; if that fails, the run goes on in the present database and
// the timer tries again.
void UploadQueueRepository::attachStore(std::unique_ptr<UploadQueueDatabase> store) {
    commit();
    attached_ = true;
    if (db_->inMemory() && size() == 0) {
        db_ = std::move(store);
        recount();
        Q_EMIT changed();
        return;
    }
    // What this run holds goes into the file first.
    file_ = std::move(store);
    writeBack();
    // writeBack() moves file_ away when it succeeds, so a file still here does not have this run's
    // rows yet.
    unsaved_ = file_ != nullptr;
    Q_EMIT changed();
}

// Goes on in the journal an earlier run left, provided that this run is still in memory and empty.
// It therefore belongs before attachStore(), which then finds a database that is not in memory and
// merges it into the file.
void UploadQueueRepository::continueJournalOf(const QString& path) {
    const QString journalPath = UploadQueueDatabase::journalPathFor(path);
    if (!db_->inMemory() || size() > 0 || !QFile::exists(journalPath)) {
        return;
    }
    auto journal = std::make_unique<UploadQueueDatabase>(journalPath);
    if (!journal->isOpen()) {
        return;
    }
    commit();
    db_ = std::move(journal);
    recount();
    Q_EMIT changed();
}

// An id already in the queue is left alone, so a file reported twice does not enter twice. The
// exception is a failed item with tries left and no retry time, as markGone() can leave it.
void UploadQueueRepository::enqueue(const QString& id, const QString& path, const QString& fileName,
                                    qint64 sizeBytes, qint64 modifiedMs, const QByteArray& localPath,
                                    const std::optional<UploadDestination>& destination,
                                    UploadStatus initial) {
    const TimePoint now = clock_->now();
    if (std::optional<UploadQueueItem> found = find(id)) {
        if (found->status != UploadStatus::Failed || found->nextRetryAt || found->attempts >= kMaxAttempts) {
            return;
        }
        // Failed for good while its file was gone, and reported again: the file is back.
        if (move(*found, {.status = UploadStatus::Settling,
                          .updatedAt = now,
                          .attempts = 0,
                          .clearNextRetryAt = true,
                          .clearLastError = true})) {
            write({*found});
            Q_EMIT changed();
        }
        return;
    }
    UploadQueueItem item;
    item.id = id;
    item.path = path;
    item.localPath = localPath.isEmpty() ? QFile::encodeName(path) : localPath;
    item.fileName = fileName;
    item.sizeBytes = sizeBytes;
    item.modifiedMs = modifiedMs;
    // Any initial status other than Queued is taken as Settling.
    item.status = initial == UploadStatus::Queued ? UploadStatus::Queued : UploadStatus::Settling;
    if (item.status == UploadStatus::Queued) {
        // Found ready already: it waits its moment to be taken back like any new file.
        item.nextRetryAt = holdOf(item);
        item.status = item.nextRetryAt ? UploadStatus::Held : UploadStatus::Queued;
    }
    item.destination = destination;
    item.createdAt = now;
    item.updatedAt = now;
    // Older versions of this file that have not started uploading will never be sent.
    std::vector<UploadQueueItem> touched{item};
    // The new item is not stored yet, so this finds only earlier versions. One that is uploading
    // is left to run on, and finished ones stay as they are. The new item is entry 0 of `touched`,
    // which is why the loop below starts at the second.
    db_->forEach(UploadQueueDatabase::Order::OfPath, {item.localPath}, [&](UploadQueueItem& old) {
        if (old.status == UploadStatus::Settling || old.status == UploadStatus::Queued ||
            old.status == UploadStatus::Failed || old.status == UploadStatus::NotPicked ||
            old.status == UploadStatus::Held || old.status == UploadStatus::NotSent) {
            touched.push_back(std::move(old));
        }
        return true;
    });
    for (auto old = touched.begin() + 1; old != touched.end(); ++old) {
        move(*old, {.status = UploadStatus::Superseded,
                    .updatedAt = now,
                    .clearNextRetryAt = true,
                    .clearLastError = true});
    }
    write(touched, true);
    Q_EMIT changed();
}

void UploadQueueRepository::markQueued(const QString& id) {
    std::optional<UploadQueueItem> found = find(id);
    // allows() also permits Queued from Held, NotSent and Uploading, so without this check a late
    // call could release an item that is held or was taken back.
    if (!found || found->status != UploadStatus::Settling) {
        return;
    }
    const std::optional<TimePoint> held = holdOf(*found);
    if (move(*found, {.status = held ? UploadStatus::Held : UploadStatus::Queued,
                      .updatedAt = clock_->now(),
                      .nextRetryAt = held})) {
        // A readiness round finds hundreds ready at once: one commit for them all, at the end of the
        // turn. Lost in a crash, the item only settles again.
        write({*found}, true);
        Q_EMIT changed();
    }
}

// The rows are collected before the first is changed, because the step takes them out of the set
// being read. `fresh` resets the tries, so the waits of retryDelay() start from the shortest
// again; otherwise they go on growing. The last failure is not cleared, and so holdOf() does not
// hold a retried item back.
QStringList UploadQueueRepository::settleAll(UploadQueueDatabase::Order order,
                                             std::initializer_list<QVariant> values, bool fresh) {
    std::vector<UploadQueueItem> items = rowsOf(order, values);
    const TimePoint now = clock_->now();
    QStringList ids;
    for (UploadQueueItem& item : items) {
        UploadQueueItemChanges changes{
            .status = UploadStatus::Settling, .updatedAt = now, .clearNextRetryAt = true};
        if (fresh) {
            changes.attempts = 0;
        }
        move(item, changes);
        ids.push_back(item.id);
    }
    if (!items.empty()) {
        write(items);
        Q_EMIT changed();
    }
    return ids;
}

int UploadQueueRepository::settleDueRetries() {
    return static_cast<int>(
        settleAll(UploadQueueDatabase::Order::DueRetries, {micros(runNow())}, false).size());
}

QStringList UploadQueueRepository::retryFailedNow() {
    return settleAll(UploadQueueDatabase::Order::Failed, {}, true);
}

bool UploadQueueRepository::sendOriginal(const QString& id) {
    std::optional<UploadQueueItem> found = find(id);
    if (!found || found->status != UploadStatus::Failed ||
        !move(*found, {.status = UploadStatus::Settling,
                       .updatedAt = clock_->now(),
                       .attempts = 0,
                       .clearNextRetryAt = true})) {
        return false;
    }
    // Set after move(), whose changes have no field for it. It has to be stored with the row,
    // since holdOf() looks at it when the item is ready again.
    found->sendOriginal = true;
    write({*found});
    Q_EMIT changed();
    return true;
}

// The end of the hold goes into nextRetryAt, the field retries use; the status, Held or Failed,
// tells which is meant. With hold_ at 5 s and runNow() at 12:00:00, releaseDueHolds() lets the
// item go from 12:00:05 on.
std::optional<TimePoint> UploadQueueRepository::holdOf(const UploadQueueItem& item) const {
    // A new file is held back a moment first: not a retry ("Retry failed" keeps the failure it had), nor a
    // photo sent again as its original.
    if (hold_.count() > 0 && item.attempts == 0 && !item.failureKind && !item.sendOriginal) {
        return runNow() + hold_;
    }
    return std::nullopt;
}

int UploadQueueRepository::releaseDueHolds() {
    // Hold times were set from runNow(), so they are compared with it; the wall clock below is
    // only for updatedAt.
    std::vector<UploadQueueItem> items = rowsOf(UploadQueueDatabase::Order::DueHolds, {micros(runNow())});
    const TimePoint now = clock_->now();
    for (UploadQueueItem& item : items) {
        move(item, {.status = UploadStatus::Queued, .updatedAt = now, .clearNextRetryAt = true});
    }
    if (!items.empty()) {
        write(items);
        Q_EMIT changed();
    }
    return static_cast<int>(items.size());
}

bool UploadQueueRepository::markNotSent(const QString& id) {
    std::optional<UploadQueueItem> found = find(id);
    if (!found || found->status != UploadStatus::Held ||
        !move(*found,
              {.status = UploadStatus::NotSent, .updatedAt = clock_->now(), .clearNextRetryAt = true})) {
        return false;
    }
    write({*found});
    Q_EMIT changed();
    return true;
}

// The largest possible time makes every held item count as due. The ids are collected first
// because markNotSent() writes to the very rows this query walks through. Each item is stored on
// its own, and one that could not be moved is not counted.
int UploadQueueRepository::takeBackHeld() {
    QStringList held;
    db_->forEach(UploadQueueDatabase::Order::DueHolds, {std::numeric_limits<qint64>::max()},
                 [&](UploadQueueItem& item) {
                     held << item.id;
                     return true;
                 });
    int taken = 0;
    for (const QString& id : std::as_const(held)) {
        taken += markNotSent(id) ? 1 : 0;
    }
    return taken;
}

bool UploadQueueRepository::sendAnyway(const QString& id) {
    std::optional<UploadQueueItem> found = find(id);
    if (!found || (found->status != UploadStatus::NotSent && found->status != UploadStatus::Held) ||
        !move(*found,
              {.status = UploadStatus::Queued, .updatedAt = clock_->now(), .clearNextRetryAt = true})) {
        return false;
    }
    write({*found});
    Q_EMIT changed();
    return true;
}

void UploadQueueRepository::markNotPicked(const QString& id) {
    std::optional<UploadQueueItem> found = find(id);
    if (found && move(*found, {.status = UploadStatus::NotPicked,
                               .updatedAt = clock_->now(),
                               .clearNextRetryAt = true,
                               .clearLastError = true})) {
        write({*found});
        Q_EMIT changed();
    }
}

// No ids means all items not picked, with their tries reset. Named items keep their tries and move
// only if they are still NotPicked; the status is checked because allows() would let a failed item
// settle too. The answer lists what moved, so it can be shorter than `ids`.
QStringList UploadQueueRepository::settleNotPicked(const QStringList& ids) {
    if (ids.isEmpty()) {
        return settleAll(UploadQueueDatabase::Order::NotPicked, {}, true);
    }
    std::vector<UploadQueueItem> items;
    const TimePoint now = clock_->now();
    QStringList moved;
    for (const QString& id : ids) {
        std::optional<UploadQueueItem> found = find(id);
        if (found && found->status == UploadStatus::NotPicked &&
            move(*found, {.status = UploadStatus::Settling, .updatedAt = now})) {
            moved << found->id;
            items.push_back(std::move(*found));
        }
    }
    if (!items.empty()) {
        write(items);
        Q_EMIT changed();
    }
    return moved;
}

std::vector<UploadQueueItem> UploadQueueRepository::rowsOf(UploadQueueDatabase::Order order,
                                                           std::initializer_list<QVariant> values,
                                                           int limit) const {
    std::vector<UploadQueueItem> items;
    db_->forEach(
        order, values,
        [&](UploadQueueItem& item) {
            items.push_back(std::move(item));
            return true;
        },
        limit);
    return items;
}

QList<UploadQueueItem> UploadQueueRepository::notPickedItems(int limit) const {
    std::vector<UploadQueueItem> rows = rowsOf(UploadQueueDatabase::Order::NotPicked, {}, limit);
    return QList<UploadQueueItem>(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

// The tries are kept. Even when they are used up, another failure of a kind that passes by itself
// gets a retry time from markFailed().
QStringList UploadQueueRepository::retryWaitingNow() {
    return settleAll(UploadQueueDatabase::Order::WaitingForTheWay, {}, false);
}

bool UploadQueueRepository::hasItemsWaitingForTheWay() const {
    bool any = false;
    db_->forEach(
        UploadQueueDatabase::Order::WaitingForTheWay, {},
        [&](UploadQueueItem&) {
            any = true;
            return false;
        },
        1);
    return any;
}

// The try is counted when it starts, so markFailed() finds it in attempts already: a first upload
// goes from 0 to 1, and its failure waits 10 s.
void UploadQueueRepository::markUploading(const QString& id) {
    std::optional<UploadQueueItem> found = find(id);
    if (found && move(*found, {.status = UploadStatus::Uploading,
                               .updatedAt = clock_->now(),
                               .attempts = found->attempts + 1,
                               .clearNextRetryAt = true,
                               .clearLastError = true})) {
        write({*found});
        Q_EMIT changed();
    }
}

// Gives back the try that markUploading() counted, so stopping uses none up: 2 becomes 3 at the
// start and 2 again here. The upload URL stays, as move() clears it only for finished items.
void UploadQueueRepository::markStopped(const QString& id) {
    std::optional<UploadQueueItem> found = find(id);
    if (found && move(*found, {.status = UploadStatus::Queued,
                               .updatedAt = clock_->now(),
                               .attempts = std::max(0, found->attempts - 1)})) {
        write({*found});
        Q_EMIT changed();
    }
}

void UploadQueueRepository::markDone(const QString& id, const std::optional<UploadTarget>& target,
                                     const QByteArray& digest, const std::optional<SentCopy>& sent) {
    finish(id, UploadStatus::Done, target, digest, sent);
}

void UploadQueueRepository::markAlreadyUploaded(const QString& id, const UploadTarget& target,
                                                const QByteArray& digest) {
    finish(id, UploadStatus::AlreadyUploaded, target, digest);
}

// Done can follow Queued or Uploading, AlreadyUploaded only Queued. A second call for the same id
// is refused by move(), so it neither writes to the ledger nor emits outcome() again.
void UploadQueueRepository::finish(const QString& id, UploadStatus status,
                                   const std::optional<UploadTarget>& target, const QByteArray& digest,
                                   const std::optional<SentCopy>& sent) {
    std::optional<UploadQueueItem> found = find(id);
    if (!found || !move(*found, {.status = status,
                                 .updatedAt = clock_->now(),
                                 .clearNextRetryAt = true,
                                 .clearLastError = true})) {
        return;
    }
    found->sentLongSide = sent ? sent->longSide : 0;
    found->sentBytes = sent ? sent->sizeBytes : 0;
    std::optional<UploadQueueDatabase::Arrival> arrival;
    if (target) {
        // The ledger gets the size and time of the file itself, not the size of a smaller copy
        // that was sent, because wasUploaded() asks by those. move() has just set updatedAt, which
        // serves as the time of arrival.
        arrival = UploadQueueDatabase::Arrival{found->localPath,  *target,          found->sizeBytes,
                                               found->modifiedMs, found->updatedAt, digest};
    }
    write({*found}, false, arrival);
    Q_EMIT outcome(shown(*found), target);
    Q_EMIT changed();
}

// With attempts at 2 the retry is due in 30 s. Once retryDelay() gives nothing, a failure that
// passes by itself still waits kLongestRetryDelay, while other kinds get no retry time. With
// `retry` false there is none in either case.
void UploadQueueRepository::markFailed(const QString& id, const Failure& failure, bool retry) {
    std::optional<UploadQueueItem> found = find(id);
    if (!found) {
        return;
    }
    std::optional<TimePoint> retryAt;
    std::optional<std::chrono::seconds> delay = retryDelay(found->attempts);
    if (!delay && Failure::passesByItself(failure.kind)) {
        delay = kLongestRetryDelay;  // not the upload's fault: it waits for the way, however long
    }
    if (delay && retry) {
        retryAt = runNow() + *delay;
    }
    // An absent optional keeps the old value, so a missing retry time has to be cleared by its
    // flag, or the time of an earlier failure would remain.
    if (move(*found, {.status = UploadStatus::Failed,
                      .updatedAt = clock_->now(),
                      .nextRetryAt = retryAt,
                      .failure = failure,
                      .clearNextRetryAt = !retryAt})) {
        write({*found});
        Q_EMIT outcome(shown(*found), std::nullopt);
        Q_EMIT changed();
    }
}

void UploadQueueRepository::markSuperseded(const QString& id) {
    std::optional<UploadQueueItem> found = find(id);
    if (found && move(*found, {.status = UploadStatus::Superseded,
                               .updatedAt = clock_->now(),
                               .clearNextRetryAt = true,
                               .clearLastError = true})) {
        write({*found});
        Q_EMIT changed();
    }
}

// A vanished file may only have been moved. If another item has its size and time under a
// different path, or the ledger shows this version at the item's target, it counts as superseded.
// Otherwise it fails without a retry time, and enqueue() can take it up again when it is reported
// once more.
void UploadQueueRepository::markGone(const QString& id, const Failure& failure) {
    const std::optional<UploadQueueItem> found = find(id);
    if (!found) {
        return;
    }
    const bool moved =
        db_->holdsCopyElsewhere(found->localPath, found->sizeBytes, found->modifiedMs) ||
        (found->destination &&
         db_->ledgerHasVersionAnywhere(found->destination->target, found->sizeBytes, found->modifiedMs));
    if (moved) {
        markSuperseded(id);
    } else {
        markFailed(id, failure, false);
    }
}

// Committed at once, so the URL is on record before the caller goes on. Neither status nor counts
// change, and changed() is not emitted.
void UploadQueueRepository::setUploadUrl(const QString& id, const QString& url) {
    std::optional<UploadQueueItem> found = find(id);
    if (!found || isFinished(found->status)) {
        return;
    }
    found->uploadUrl = url;
    write({*found});
}

QStringList UploadQueueRepository::waitingNotFor(const UploadTarget& target) const {
    QStringList ids;
    db_->forEach(UploadQueueDatabase::Order::WaitingNotFor,
                 {target.linkId, target.albumId.value_or(QStringLiteral(""))}, [&](UploadQueueItem& item) {
                     ids.push_back(item.id);
                     return true;
                 });
    return ids;
}

// The status stays, so move() is not involved. Items that are finished or uploading keep their
// destination, and ids no longer in the queue are passed over. The upload URL was asked for with
// the old destination and goes with it.
void UploadQueueRepository::retarget(const QStringList& ids, const UploadDestination& destination) {
    std::vector<UploadQueueItem> touched;
    for (const QString& id : ids) {
        std::optional<UploadQueueItem> found = find(id);
        if (!found || isFinished(found->status) || found->status == UploadStatus::Uploading) {
            continue;
        }
        found->destination = destination;
        found->uploadUrl.clear();
        touched.push_back(std::move(*found));
    }
    if (!touched.empty()) {
        write(touched);
        Q_EMIT changed();
    }
}

std::optional<TimePoint> UploadQueueRepository::nextRetryTime() const {
    const std::optional<TimePoint> earliest = db_->earliestRetry();
    return earliest ? std::optional<TimePoint>(*earliest + (clock_->now() - runNow())) : std::nullopt;
}

bool UploadQueueRepository::wasUploaded(const QByteArray& localPath, const UploadTarget& target,
                                        qint64 sizeBytes, qint64 modifiedMs) const {
    return db_->ledgerHas(localPath, target, sizeBytes, modifiedMs);
}

bool UploadQueueRepository::hasContentOfSize(const UploadTarget& target, qint64 sizeBytes) const {
    return db_->hasContentOfSize(target, sizeBytes);
}

bool UploadQueueRepository::containsContent(const UploadTarget& target, qint64 sizeBytes,
                                            const QByteArray& digest) const {
    return db_->containsContent(target, sizeBytes, digest);
}

void UploadQueueRepository::setPhotosFirst(bool photosFirst) {
    if (photosFirst_ != photosFirst) {
        photosFirst_ = photosFirst;
        Q_EMIT changed();
    }
}

// The visitor answers true to go on and false to stop, so the walk ends at the first item that
// `skip` does not reject. An empty `skip` rejects nothing.
std::optional<UploadQueueItem> UploadQueueRepository::nextQueuedItem(const Skip& skip) const {
    std::optional<UploadQueueItem> next;
    db_->forEach(
        photosFirst_ ? UploadQueueDatabase::Order::QueuedPhotosFirst : UploadQueueDatabase::Order::Queued, {},
        [&](UploadQueueItem& item) {
            if (skip && skip(item)) {
                return true;
            }
            next = std::move(item);
            return false;
        });
    return next;
}

// Queued items go before due retries. A due retry is returned still Failed, and allows() has no
// step from there to Uploading: it has to settle and be queued first.
std::optional<UploadQueueItem> UploadQueueRepository::nextProcessableItem(const Skip& skip) const {
    if (auto queued = nextQueuedItem(skip)) {
        return queued;
    }
    std::optional<UploadQueueItem> next;
    db_->forEach(UploadQueueDatabase::Order::DueRetries, {micros(runNow())}, [&](UploadQueueItem& item) {
        if (skip && skip(item)) {
            return true;
        }
        next = shown(std::move(item));
        return false;
    });
    return next;
}

QList<UploadQueueItem> UploadQueueRepository::nextQueuedItems(int count) const {
    QList<UploadQueueItem> next;
    // forEach() takes -1 as no limit, so a negative count must not reach it.
    if (count > 0) {
        db_->forEach(
            photosFirst_ ? UploadQueueDatabase::Order::QueuedPhotosFirst : UploadQueueDatabase::Order::Queued,
            {},
            [&](UploadQueueItem& item) {
                next.append(std::move(item));
                return true;
            },
            count);
    }
    return next;
}

// The name changes when fallBack(), writeBack(), attachStore() or continueJournalOf() puts another
// database in db_, so one kept from earlier may lead to a database no longer in use.
QString UploadQueueRepository::listSource() const {
    return db_->attachName();
}

QList<UploadQueueItem> UploadQueueRepository::recentItems() const {
    QList<UploadQueueItem> recent;
    db_->forEach(
        UploadQueueDatabase::Order::NewestFirst, {},
        [&](UploadQueueItem& item) {
            recent.append(shown(std::move(item)));
            return true;
        },
        kRecentItemsLimit);
    return recent;
}

QList<UploadQueueItem> UploadQueueRepository::recentFailedItems() const {
    QList<UploadQueueItem> failed;
    if (hasFailedItems()) {
        db_->forEach(
            UploadQueueDatabase::Order::NewestFailedFirst, {},
            [&](UploadQueueItem& item) {
                failed.append(shown(std::move(item)));
                return true;
            },
            kRecentItemsLimit);
    }
    return failed;
}

QList<UploadQueueItem> UploadQueueRepository::settlingItems(int limit) const {
    std::vector<UploadQueueItem> rows = rowsOf(UploadQueueDatabase::Order::Settling, {}, limit);
    return QList<UploadQueueItem>(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

UploadCounters UploadQueueRepository::counters() const {
    UploadCounters counters;
    // Users see no difference: each waits to go.
    counters.queued = count(UploadStatus::Queued) + count(UploadStatus::Settling) + count(UploadStatus::Held);
    counters.notSent = count(UploadStatus::NotSent);
    // Held items are in `queued` as well, so the two must not be added up: 3 queued, 2 settling
    // and 1 held give queued 6 and held 1.
    counters.held = count(UploadStatus::Held);
    counters.uploading = count(UploadStatus::Uploading);
    counters.done = count(UploadStatus::Done);
    counters.notPicked = count(UploadStatus::NotPicked);
    counters.failed = count(UploadStatus::Failed);
    counters.alreadyUploaded = count(UploadStatus::AlreadyUploaded);
    return counters;
}

// Counts whole files: an item that is uploading adds its full size however much of it has gone.
// Failed items and those not sent are left out.
qint64 UploadQueueRepository::bytesLeft() const {
    const UploadQueueDatabase::Tally& now = tally();
    return now.bytes[slot(UploadStatus::Queued)] + now.bytes[slot(UploadStatus::Settling)] +
           now.bytes[slot(UploadStatus::Held)] + now.bytes[slot(UploadStatus::Uploading)];
}

// Adds up every status, including Superseded, which counters() leaves out. Zero therefore means
// that the tally shows no row at all, the condition attachStore() and continueJournalOf() rest on.
int UploadQueueRepository::size() const {
    int all = 0;
    for (const int count : tally().count) {
        all += count;
    }
    return all;
}

std::optional<UploadQueueItem> UploadQueueRepository::item(const QString& id) const {
    const std::optional<UploadQueueItem> found = find(id);
    return found ? std::optional<UploadQueueItem>(shown(*found)) : std::nullopt;
}

}  // namespace quillmora
