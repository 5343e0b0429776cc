#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/Clock.h"
#include "queue/UploadCounters.h"
#include "queue/UploadQueueDatabase.h"
#include "queue/UploadQueueItem.h"
#include "queue/UploadTarget.h"

namespace quillmora {

// The upload queue: one item per file signature, the rules that move items between states, the retry
// schedule, and the queries of the pipeline and the status screen. Its database is its only index
// (the queue file, or one in memory until there is a file); held here are only the counts. The new
// items of one turn of the event loop go in one commit; every other change is committed at once.
// UI thread only; changed() is emitted synchronously after every change.
class UploadQueueRepository : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxAttempts = UploadQueueItem::kMaxAttempts;
    static constexpr std::chrono::seconds kLongestRetryDelay = UploadQueueDatabase::kLongestRetryDelay;
    static constexpr int kRecentItemsLimit = 20;
    static constexpr std::chrono::seconds kStoreRetryInterval{10};

    explicit UploadQueueRepository(std::shared_ptr<const Clock> clock, QObject* parent = nullptr);
    ~UploadQueueRepository() override;

    // A new item waits (Settling) until its file is found ready, or goes at once (Queued; Held first
    // while there is a hold) when its version is known to be ready already. A new signature for a path
    // replaces (Superseded) every item of that path that has not started uploading. A signature already held
    // is ignored, unless the file came back after its item failed without a retry (file gone), so it goes
    // again. localPath defaults to the path's encoded form.
    void enqueue(const QString& id, const QString& path, const QString& fileName, qint64 sizeBytes,
                 qint64 modifiedMs, const QByteArray& localPath = {},
                 const std::optional<UploadDestination>& destination = std::nullopt,
                 UploadStatus initial = UploadStatus::Settling);
    // A settling item's file was found ready: it takes its place among the queued ones.
    void markQueued(const QString& id);
    // Failed items whose retry time has come wait for their file again; answers how many.
    int settleDueRetries();
    void markUploading(const QString& id);
    // The user stopped its upload: it waits among the queued ones again, in its old place, with its
    // upload URL (the next PUT replaces what this one left); the attempt does not count.
    void markStopped(const QString& id);
    // With a target, the file version (and the content's digest, when known) is recorded in the
    // ledger in the same commit.
    // `sent`: the copy sent in its place (its long side and bytes), none when the original went.
    struct SentCopy {
        int longSide = 0;
        qint64 sizeBytes = 0;
    };
    void markDone(const QString& id, const std::optional<UploadTarget>& target = std::nullopt,
                  const QByteArray& digest = {}, const std::optional<SentCopy>& sent = std::nullopt);
    // The same content went to the target before: nothing is sent; the version is recorded as there.
    void markAlreadyUploaded(const QString& id, const UploadTarget& target, const QByteArray& digest);
    // retry false: no automatic retry (the file is gone; "Retry failed" still takes it). Past the
    // schedule (kMaxAttempts), a failure that passes by itself (the network or the service in the way)
    // is still retried, every kLongestRetryDelay: an outage longer than the schedule ends no upload.
    void markFailed(const QString& id, const Failure& failure, bool retry = true);
    void markSuperseded(const QString& id);
    // The item's file is gone from its path. When the same file (its size and time) is held under
    // another name, or went to the item's target under one, it was renamed or moved while it waited:
    // the item follows it (Superseded), and no row says a delivered photo failed. Else it fails with
    // `failure`, without a retry.
    void markGone(const QString& id, const Failure& failure);
    // Kept with the item (and committed) before its PUT starts.
    void setUploadUrl(const QString& id, const QString& url);
    // The ids of the items it moved.
    QStringList retryFailedNow();
    // New files found ready wait this long (Held) before they are queued; 0: at once.
    void setHold(std::chrono::seconds hold) { hold_ = hold; }
    // Held items whose time has come are queued; answers how many.
    int releaseDueHolds();
    // A held item is taken back: it goes only when asked. False when it is not held.
    bool markNotSent(const QString& id);
    // Every item held now is taken back; answers how many.
    int takeBackHeld();
    // A held or taken-back item is queued now. False when it is neither.
    bool sendAnyway(const QString& id);
    // Rated below the picks: it waits, and goes once its rating or the mark changes.
    void markNotPicked(const QString& id);
    // These items not picked (all, when none are named) are looked at again; answers those it moved.
    QStringList settleNotPicked(const QStringList& ids = {});
    // The first `limit` items not picked, oldest first.
    QList<UploadQueueItem> notPickedItems(int limit) const;
    // A failed item goes again as its original, whatever the upload size (its copy could not be made).
    // False when the item is not failed.
    bool sendOriginal(const QString& id);
    // Failed items waiting for their automatic retry after the network or the service was in the way
    // go now (their attempts stay counted): the way is clear again. Answers their ids.
    QStringList retryWaitingNow();
    // Whether any failed item waits for such a retry.
    bool hasItemsWaitingForTheWay() const;
    // Failed items that will be tried again by themselves: not at the service yet, and not lost.
    int retryingCount() const { return db_->retryingCount(); }
    // When the next automatic retry of any item is due; nothing when none will be retried.
    std::optional<TimePoint> nextRetryTime() const;
    // Items still to go (settling, queued or failed) whose destination is not `target`.
    QStringList waitingNotFor(const UploadTarget& target) const;
    // They go to `destination` instead; an upload URL kept for them (for the old one) is dropped.
    void retarget(const QStringList& ids, const UploadDestination& destination);

    // From now on the queue is the file: what this run holds goes into it (the newer state of an item
    // wins) and the file's items join. While the file does not take that, or later a write, the queue
    // goes on in a copy (UploadQueueDatabase::journalPathFor, else in memory), and writes it into the
    // file every kStoreRetryInterval until the file takes it.
    void attachStore(std::unique_ptr<UploadQueueDatabase> store);
    // The file at `path` could not be used at start: a journal an earlier run left of it (what it did
    // not take) is where this run goes on, so what that run sent is known; the file is attached later.
    void continueJournalOf(const QString& path);
    void setStoreRetryInterval(std::chrono::milliseconds interval) { storeRetry_->setInterval(interval); }
    // Why changes are not being stored, while the file takes no writes.
    const std::optional<QString>& storageProblem() const { return storageProblem_; }
    // Changes that neither the file nor its journal took: ending the run now loses them (the ledger
    // of what went meanwhile among them).
    bool wouldLoseChanges() const { return attached_ && db_->inMemory() && unsaved_; }
    // A queue file was attached (it may take no writes for now).
    bool isStored() const { return attached_; }

    bool wasUploaded(const QByteArray& localPath, const UploadTarget& target, qint64 sizeBytes,
                     qint64 modifiedMs) const;
    // Whether content of this size went to the target: only then is a file worth reading for its digest.
    bool hasContentOfSize(const UploadTarget& target, qint64 sizeBytes) const;
    bool containsContent(const UploadTarget& target, qint64 sizeBytes, const QByteArray& digest) const;

    // Queued photos go before queued videos; off: queue order alone.
    void setPhotosFirst(bool photosFirst);
    bool photosFirst() const { return photosFirst_; }

    // Items a caller has already taken (uploads running side by side) are passed over.
    using Skip = std::function<bool(const UploadQueueItem&)>;
    std::optional<UploadQueueItem> nextQueuedItem(const Skip& skip = {}) const;
    std::optional<UploadQueueItem> nextProcessableItem(const Skip& skip = {}) const;
    // The first `count` queued items in queue order (what comes after the running upload).
    QList<UploadQueueItem> nextQueuedItems(int count) const;
    QList<UploadQueueItem> recentItems() const;
    // Where another connection reads the queue as it is now (UploadQueueDatabase::forEachListed).
    QString listSource() const;
    // The most recently changed failed items, newest first (at most kRecentItemsLimit).
    QList<UploadQueueItem> recentFailedItems() const;
    // The first `limit` items waiting for their file to stop changing, oldest first.
    QList<UploadQueueItem> settlingItems(int limit) const;
    int settlingCount() const { return count(UploadStatus::Settling); }
    UploadCounters counters() const;
    // The bytes of the queued and uploading items: what is still to go.
    qint64 bytesLeft() const;
    bool hasFailedItems() const { return count(UploadStatus::Failed) > 0; }

    // Every item the queue holds, finished ones included.
    int size() const;
    // Commits the writes deferred to the end of this turn now (before a record counts them as seen).
    void commitDeferred() { commit(); }
    std::optional<UploadQueueItem> item(const QString& id) const;

    // Delay before the next automatic attempt, by attempts made; none once they are used up.
    static std::optional<std::chrono::seconds> retryDelay(int attempts);
    // Whether an item may go from one state to the other; every change of state is asked.
    static bool allows(UploadStatus from, UploadStatus to);

Q_SIGNALS:
    void changed();
    // An upload ended: done (with the target it went to, when known) or failed; before changed().
    void outcome(const quillmora::UploadQueueItem& item,
                 const std::optional<quillmora::UploadTarget>& target);

private:
    // Every row of that order (at most `limit`), as the database has them.
    std::vector<UploadQueueItem> rowsOf(UploadQueueDatabase::Order order,
                                        std::initializer_list<QVariant> values = {}, int limit = -1) const;
    int count(UploadStatus status) const { return tally().count[static_cast<std::size_t>(status)]; }
    const UploadQueueDatabase::Tally& tally() const;
    // Retries are due on the steady clock: a wall clock set back an hour delays none of them. Retry
    // times are kept as this run's time, the wall clock of its start plus the steady time since; they
    // are shown on the wall clock as it is now.
    TimePoint runNow() const;
    UploadQueueItem shown(UploadQueueItem item) const;
    std::optional<UploadQueueItem> find(const QString& id) const { return db_->find(id); }
    // The item in its new state (written by the caller); false (logged) when the change is not one allowed.
    bool move(UploadQueueItem& item, const UploadQueueItemChanges& changes);
    // Writes these rows (and arrivals) in the open transaction; committed at once or, deferred, with
    // every other deferred write at the end of this turn of the event loop, or with the next write that
    // is not, whichever comes first: a burst of new files costs one commit.
    void write(const std::vector<UploadQueueItem>& items, bool deferred = false,
               const std::optional<UploadQueueDatabase::Arrival>& arrival = std::nullopt);
    void commit();
    // A write the database did not take: the queue goes on in a copy that takes it.
    void fallBack();
    // Tries to write the copy into the queue file again.
    void writeBack();
    void recount();
    void finish(const QString& id, UploadStatus status, const std::optional<UploadTarget>& target,
                const QByteArray& digest, const std::optional<SentCopy>& sent = std::nullopt);
    // Moves every item of `order` to Settling, its retry cleared (and its attempts, with `fresh`).
    QStringList settleAll(UploadQueueDatabase::Order order, std::initializer_list<QVariant> values,
                          bool fresh);

    std::shared_ptr<const Clock> clock_;
    TimePoint startWall_;
    SteadyPoint startSteady_;
    // The database the queue works on: the queue file, or a copy standing in for it while it takes no
    // writes (then file_ is the file), or, before there is a file, one in memory.
    std::unique_ptr<UploadQueueDatabase> db_;
    std::unique_ptr<UploadQueueDatabase> file_;
    // The database's own counts, read back when asked after a write (a burst of new files reads them once).
    mutable UploadQueueDatabase::Tally tally_;
    mutable bool tallyStale_ = true;
    bool photosFirst_ = false;
    std::chrono::seconds hold_{0};
    // Until when an item found ready is held back, when it is.
    std::optional<TimePoint> holdOf(const UploadQueueItem& item) const;
    // What the open transaction wrote, for a copy to take when the commit fails.
    std::vector<UploadQueueItem> batch_;
    std::vector<UploadQueueDatabase::Arrival> arrivals_;
    bool commitScheduled_ = false;
    bool unsaved_ = false;
    bool attached_ = false;
    QTimer* storeRetry_ = nullptr;
    std::optional<QString> storageProblem_;
};

}  // namespace quillmora
