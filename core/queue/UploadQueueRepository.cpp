#include "queue/UploadQueueRepository.h"

#include "queue/MediaType.h"
#include "scanner/ScanCandidate.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace quillmora {

namespace {

// Done or replaced by a newer version: nothing more is sent for it.
bool isFinished(UploadStatus status) {
    return status == UploadStatus::Done || status == UploadStatus::Superseded ||
           status == UploadStatus::AlreadyUploaded;
}

// The keys of a sorted deque are unique; new ones usually belong at the back.
template <typename T>
void insertSorted(std::deque<T>& keys, const T& key) {
    if (keys.empty() || keys.back() < key) {
        keys.push_back(key);
    } else {
        keys.insert(std::upper_bound(keys.begin(), keys.end(), key), key);
    }
}

template <typename T>
bool eraseSorted(std::deque<T>& keys, const T& key) {
    const auto found = std::lower_bound(keys.begin(), keys.end(), key);
    if (found == keys.end() || *found != key) {
        return false;
    }
    keys.erase(found);
    return true;
}

std::size_t pathHash(const QByteArray& localPath) {
    return qHash(localPath);
}

// Counted attempts stay far below the limit of the field (ten, then a manual retry starts over).
qint16 attemptsOf(int attempts) {
    return static_cast<qint16>(
        std::clamp<int>(attempts, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}
Q_LOGGING_CATEGORY(lcQueue, "quillmora.queue")
}  // namespace

UploadQueueRepository::UploadQueueRepository(std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), storeRetry_(new QTimer(this)) {
    storeRetry_->setSingleShot(true);
    storeRetry_->setInterval(kStoreRetryInterval);
    connect(storeRetry_, &QTimer::timeout, this, &UploadQueueRepository::flushPending);
}

UploadQueueRepository::~UploadQueueRepository() {
    flushPending();
}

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

bool UploadQueueRepository::hasPath(const Stored& item, const QByteArray& localPath) const {
    const QByteArray& folder = folders_[item.folder];
    return localPath.size() == folder.size() + item.name.size() && localPath.startsWith(folder) &&
           localPath.endsWith(item.name);
}

bool UploadQueueRepository::isRetryable(std::size_t index) const {
    const Stored& item = at(index);
    return item.status == UploadStatus::Failed && hasRetry(index);
}

UploadQueueItem UploadQueueRepository::itemAt(std::size_t index) const {
    const Stored& stored = at(index);
    const QByteArray localPath = localPathOf(stored);
    UploadQueueItem item;
    if (stored.spelledOut) {
        const Spelled& spelled = spelled_[index];
        item.id = spelled.id;
        item.path = spelled.path;
        item.fileName = spelled.fileName;
    } else {
        item.path = QFile::decodeName(localPath);
        item.fileName = ScanCandidate::fileNameOf(item.path);
        item.id = ScanCandidate::signatureOf(item.path, stored.sizeBytes, stored.modifiedMs);
    }
    item.localPath = localPath;
    item.sizeBytes = stored.sizeBytes;
    item.modifiedMs = stored.modifiedMs;
    item.status = stored.status;
    item.attempts = stored.attempts;
    item.createdAt = stored.createdAt;
    item.updatedAt = stored.updatedAt;
    if (const auto retry = retryAt_.constFind(index); retry != retryAt_.constEnd()) {
        item.nextRetryAt = wallOf(*retry);
    }
    if (const auto error = errors_.constFind(index); error != errors_.constEnd()) {
        item.setFailure(*error);
    }
    item.uploadUrl = uploadUrls_.value(index);
    if (stored.destination > 0) {
        item.destination = destinations_[stored.destination - 1];
    }
    return item;
}

std::optional<std::size_t> UploadQueueRepository::indexOf(const QString& id) const {
    if (const auto found = spelledIds_.constFind(id); found != spelledIds_.constEnd()) {
        return *found;
    }
    // "path|size|modifiedMs"; the path may hold "|" itself.
    const qsizetype second = id.lastIndexOf(QLatin1Char('|'));
    const qsizetype first = second > 0 ? id.lastIndexOf(QLatin1Char('|'), second - 1) : -1;
    if (first < 0) {
        return std::nullopt;
    }
    bool sizeOk = false;
    bool timeOk = false;
    const qint64 sizeBytes = QStringView(id).mid(first + 1, second - first - 1).toLongLong(&sizeOk);
    const qint64 modifiedMs = QStringView(id).mid(second + 1).toLongLong(&timeOk);
    if (!sizeOk || !timeOk) {
        return std::nullopt;
    }
    const QByteArray localPath = QFile::encodeName(id.left(first));
    const auto [begin, end] = paths_.equal_range(pathHash(localPath));
    for (auto entry = begin; entry != end; ++entry) {
        const Stored& stored = at(entry->second);
        if (!stored.spelledOut && stored.sizeBytes == sizeBytes && stored.modifiedMs == modifiedMs &&
            hasPath(stored, localPath)) {
            return entry->second;
        }
    }
    return std::nullopt;
}

void UploadQueueRepository::addToIndexes(std::size_t index) {
    const Stored& item = at(index);
    // New times usually belong at the end.
    insertSorted(allByUpdated_, Key{item.updatedAt, index});
    switch (item.status) {
        case UploadStatus::Queued:
            ++counters_.queued;
            bytesLeft_ += item.sizeBytes;
            insertSorted(queuedOf(item), Key{item.createdAt, index});
            break;
        case UploadStatus::Settling:
            ++counters_.queued;  // users see no difference
            bytesLeft_ += item.sizeBytes;
            insertSorted(settling_, index);
            break;
        case UploadStatus::Uploading:
            ++counters_.uploading;
            bytesLeft_ += item.sizeBytes;
            break;
        case UploadStatus::Done:
            ++counters_.done;
            break;
        case UploadStatus::AlreadyUploaded:
            ++counters_.alreadyUploaded;
            break;
        case UploadStatus::Superseded:
            break;
        case UploadStatus::Failed:
            ++counters_.failed;
            if (isRetryable(index)) {
                waitingByRetry_.insert({retryAt_.value(index), index});
            }
            break;
    }
}

void UploadQueueRepository::removeFromIndexes(std::size_t index) {
    const Stored& item = at(index);
    eraseSorted(allByUpdated_, Key{item.updatedAt, index});
    switch (item.status) {
        case UploadStatus::Queued:
            --counters_.queued;
            bytesLeft_ -= item.sizeBytes;
            eraseSorted(queuedOf(item), Key{item.createdAt, index});
            break;
        case UploadStatus::Settling:
            --counters_.queued;
            bytesLeft_ -= item.sizeBytes;
            eraseSorted(settling_, index);
            break;
        case UploadStatus::Uploading:
            --counters_.uploading;
            bytesLeft_ -= item.sizeBytes;
            break;
        case UploadStatus::Done:
            --counters_.done;
            break;
        case UploadStatus::AlreadyUploaded:
            --counters_.alreadyUploaded;
            break;
        case UploadStatus::Superseded:
            break;
        case UploadStatus::Failed:
            --counters_.failed;
            if (isRetryable(index)) {
                const RetryKey byRetry{retryAt_.value(index), index};
                if (waitingByRetry_.erase(byRetry) == 0) {
                    dueByRetry_.erase(byRetry);
                    dueByUpdated_.erase({item.updatedAt, index});
                }
            }
            break;
    }
}

std::size_t UploadQueueRepository::append(const UploadQueueItem& item) {
    const std::size_t index = base_ + items_.size();
    const QByteArray localPath = item.localPath.isEmpty() ? QFile::encodeName(item.path) : item.localPath;
    Stored stored;
    const qsizetype cut = localPath.lastIndexOf('/') + 1;
    const QByteArray folder = localPath.first(cut);
    auto numbered = folderNumbers_.constFind(folder);
    if (numbered == folderNumbers_.constEnd()) {
        numbered = folderNumbers_.insert(folder, static_cast<quint32>(folders_.size()));
        folders_.push_back(folder);
    }
    stored.folder = *numbered;
    // A copy of its own, exactly sized: bytes shared with the item as it was read would keep its pages.
    stored.name = QByteArray(localPath.constData() + cut, localPath.size() - cut);
    stored.sizeBytes = item.sizeBytes;
    stored.modifiedMs = item.modifiedMs;
    stored.createdAt = item.createdAt;
    stored.updatedAt = item.updatedAt;
    if (item.nextRetryAt) {
        // A run that ended with it waiting: due when it was, but never further off than the longest
        // delay (the wall clock may have been set back since).
        const SteadyPoint now = clock_->steadyNow();
        retryAt_.insert(index, std::clamp(dueOf(*item.nextRetryAt), now, now + kLongestRetryDelay));
    }
    if (const std::optional<Failure> failure = item.failure()) {
        errors_.insert(index, *failure);
    }
    if (!item.uploadUrl.isEmpty() && !isFinished(item.status)) {
        uploadUrls_.insert(index, item.uploadUrl);
    }
    stored.attempts = attemptsOf(item.attempts);
    stored.status = item.status;
    if (item.destination) {
        auto known = std::find(destinations_.begin(), destinations_.end(), *item.destination);
        if (known == destinations_.end()) {
            known = destinations_.insert(known, *item.destination);
        }
        stored.destination = static_cast<quint16>(known - destinations_.begin() + 1);
    }
    stored.video = mediaTypeForFileName(item.fileName) == MediaType::Video;
    // Only texts that do not follow from the path's bytes are kept as they are.
    const QString path = QFile::decodeName(localPath);
    // The id names the path by its text: bytes that do not come back from it (not UTF-8) cannot be
    // found by the id, so such an item is spelled out too.
    stored.spelledOut = path != item.path || QFile::encodeName(path) != localPath ||
                        ScanCandidate::fileNameOf(path) != item.fileName ||
                        ScanCandidate::signatureOf(path, item.sizeBytes, item.modifiedMs) != item.id;
    if (stored.spelledOut) {
        spelled_.insert(index, Spelled{item.id, item.path, item.fileName});
        spelledIds_.insert(item.id, index);
    }
    items_.push_back(std::move(stored));
    ++held_;
    paths_.emplace(pathHash(localPath), index);
    addToIndexes(index);
    return index;
}

void UploadQueueRepository::replace(std::size_t index, const UploadQueueItemChanges& changes) {
    removeFromIndexes(index);
    Stored& item = at(index);
    item.status = changes.status;
    item.updatedAt = changes.updatedAt;
    if (changes.attempts) {
        item.attempts = attemptsOf(*changes.attempts);
    }
    if (changes.clearNextRetryAt) {
        retryAt_.remove(index);
    } else if (changes.nextRetryAt) {
        retryAt_.insert(index, dueOf(*changes.nextRetryAt));
    }
    if (changes.clearLastError) {
        errors_.remove(index);
    } else if (changes.failure) {
        errors_.insert(index, *changes.failure);
    }
    if (isFinished(item.status)) {
        uploadUrls_.remove(index);
    }
    addToIndexes(index);
}

void UploadQueueRepository::refreshDue(SteadyPoint now) const {
    while (!waitingByRetry_.empty() && waitingByRetry_.begin()->first <= now) {
        const RetryKey key = *waitingByRetry_.begin();
        waitingByRetry_.erase(waitingByRetry_.begin());
        dueByRetry_.insert(key);
        dueByUpdated_.insert({at(key.second).updatedAt, key.second});
    }
    while (!dueByRetry_.empty() && std::prev(dueByRetry_.end())->first > now) {
        const RetryKey key = *std::prev(dueByRetry_.end());
        dueByRetry_.erase(std::prev(dueByRetry_.end()));
        dueByUpdated_.erase({at(key.second).updatedAt, key.second});
        waitingByRetry_.insert(key);
    }
}

void UploadQueueRepository::persist(const std::vector<std::size_t>& indexes, bool deferred) {
    if (!store_ && !awaitingStore_) {
        return;
    }
    pending_.insert(pending_.end(), indexes.begin(), indexes.end());
    if (store_ && storeRetry_->isActive()) {
        journal(indexes);  // the file takes no writes: the journal has them at once, crash or not
        return;
    }
    if (!store_) {
        return;  // kept until there is a file that takes writes
    }
    if (!deferred) {
        flushPending();
    } else if (!flushScheduled_) {
        flushScheduled_ = true;
        QTimer::singleShot(0, this, [this] {
            flushScheduled_ = false;
            flushPending();
        });
    }
}

void UploadQueueRepository::flushPending() {
    if (!store_) {
        if (!awaitingStore_) {
            pending_.clear();
            arrivals_.clear();
        }
        return;
    }
    if (pending_.empty() && arrivals_.empty()) {
        return;
    }
    std::sort(pending_.begin(), pending_.end());
    pending_.erase(std::unique(pending_.begin(), pending_.end()), pending_.end());
    if (!saveTo(*store_, pending_)) {
        // Everything stays pending and goes with the next attempt, once the file takes writes again;
        // meanwhile the journal keeps it.
        const bool firstFailure = !storageProblem_;
        noteStorageFailure();
        if (firstFailure || journalFailed_) {
            journal(pending_);  // later changes go to it one by one (persist)
        }
        storeRetry_->start();
        return;
    }
    if (journal_) {
        const QString journalPath = journal_->path();
        journal_.reset();
        UploadQueueDatabase::removeJournal(journalPath);  // all of it is in the file now
    }
    journalFailed_ = false;
    releaseStored();
    pending_.clear();
    arrivals_.clear();
    dropReleasedSlots();
    ledger_ = UploadLedger();  // all of it is in the file now
    storeRetry_->stop();
    if (storageProblem_) {
        qCInfo(lcQueue, "The upload queue is stored again");
        storageProblem_.reset();
        // Not from inside the change that wrote it: listeners see it after that change is done.
        QMetaObject::invokeMethod(this, &UploadQueueRepository::changed, Qt::QueuedConnection);
    }
}

bool UploadQueueRepository::saveTo(UploadQueueDatabase& store, std::vector<std::size_t> indexes) {
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    std::vector<UploadQueueItem> changedItems;
    changedItems.reserve(indexes.size());
    for (const std::size_t index : indexes) {
        changedItems.push_back(itemAt(index));
    }
    std::vector<const UploadQueueItem*> changed;
    changed.reserve(changedItems.size());
    for (const UploadQueueItem& item : changedItems) {
        changed.push_back(&item);
    }
    std::vector<UploadQueueDatabase::Arrival> arrivals;
    for (const Arrival& arrival : arrivals_) {
        const auto item = std::lower_bound(indexes.begin(), indexes.end(), arrival.index);
        if (item != indexes.end() && *item == arrival.index) {
            arrivals.push_back({&changedItems[static_cast<std::size_t>(item - indexes.begin())],
                                arrival.target, arrival.digest});
        }
    }
    return store.save(changed, arrivals);
}

void UploadQueueRepository::journal(const std::vector<std::size_t>& indexes) {
    if (!store_) {
        return;
    }
    if (!journal_) {
        journal_ = std::make_unique<UploadQueueDatabase>(UploadQueueDatabase::journalPathFor(store_->path()));
    }
    // After a journal write that failed, every pending change again: the journal is whole or nothing.
    const bool whole = journalFailed_;
    if (saveTo(*journal_, whole ? pending_ : indexes)) {
        if (whole) {
            qCInfo(lcQueue, "What the queue file does not take is kept in %s", qPrintable(journal_->path()));
        }
        journalFailed_ = false;
        return;
    }
    if (!journalFailed_) {
        qCWarning(lcQueue, "Neither the queue file nor its journal %s take writes: %s",
                  qPrintable(journal_->path()), qPrintable(journal_->lastError()));
        QMetaObject::invokeMethod(this, &UploadQueueRepository::changed, Qt::QueuedConnection);
    }
    journalFailed_ = true;
}

void UploadQueueRepository::releaseStored() {
    for (const std::size_t index : pending_) {
        if (index < base_ || index - base_ >= items_.size() || !at(index).held ||
            !isFinished(at(index).status)) {
            continue;
        }
        Stored& stored = at(index);
        const Key key{stored.updatedAt, index};
        const auto newer = std::find_if(recentFinished_.begin(), recentFinished_.end(),
                                        [&](const auto& recent) { return recent.first < key; });
        if (newer - recentFinished_.begin() < kRecentItemsLimit) {
            recentFinished_.insert(newer, {key, itemAt(index)});
            if (recentFinished_.size() > static_cast<std::size_t>(kRecentItemsLimit)) {
                recentFinished_.pop_back();
            }
        }
        // Counters keep counting it: it is still done (or replaced), only no longer held here.
        eraseSorted(allByUpdated_, key);
        const auto [begin, end] = paths_.equal_range(pathHash(localPathOf(stored)));
        paths_.erase(std::find_if(begin, end, [&](const auto& entry) { return entry.second == index; }));
        if (stored.spelledOut) {
            spelledIds_.remove(spelled_.value(index).id);
            spelled_.remove(index);
        }
        errors_.remove(index);
        retryAt_.remove(index);
        uploadUrls_.remove(index);
        stored.name = QByteArray();
        stored.held = false;
        --held_;
    }
}

void UploadQueueRepository::dropReleasedSlots() {
    while (!items_.empty() && !items_.front().held) {
        items_.pop_front();
        ++base_;
    }
    if (items_.size() - held_ <= held_ + releasedSlotSlack_) {
        return;
    }
    // Number the items held anew, in the same order, so every order kept stays as it is. Only between
    // commits: nothing pending names an item by its old number.
    std::vector<std::size_t> renumbered(items_.size());
    std::deque<Stored> kept;
    for (std::size_t slot = 0; slot < items_.size(); ++slot) {
        if (items_[slot].held) {
            renumbered[slot] = base_ + kept.size();
            kept.push_back(std::move(items_[slot]));
        }
    }
    const auto number = [&](std::size_t index) { return renumbered[index - base_]; };
    const auto renumberKeys = [&](auto& keys) {
        for (auto& key : keys) {
            key.second = number(key.second);
        }
    };
    const auto renumberSet = [&](auto& keys) {
        std::remove_reference_t<decltype(keys)> moved;
        for (const auto& key : keys) {
            moved.insert(moved.end(), {key.first, number(key.second)});
        }
        keys.swap(moved);
    };
    const auto renumberHash = [&](auto& byIndex) {
        std::remove_reference_t<decltype(byIndex)> moved;
        for (auto entry = byIndex.cbegin(); entry != byIndex.cend(); ++entry) {
            moved.insert(number(entry.key()), entry.value());
        }
        byIndex.swap(moved);
    };
    renumberKeys(queuedPhotos_);
    renumberKeys(queuedVideos_);
    renumberKeys(allByUpdated_);
    renumberKeys(paths_);
    renumberSet(waitingByRetry_);
    renumberSet(dueByRetry_);
    renumberSet(dueByUpdated_);
    renumberHash(spelled_);
    renumberHash(errors_);
    renumberHash(retryAt_);
    renumberHash(uploadUrls_);
    for (auto& index : spelledIds_) {
        index = number(index);
    }
    for (std::size_t& index : settling_) {
        index = number(index);
    }
    items_.swap(kept);
}

void UploadQueueRepository::noteStorageFailure() {
    if (!storageProblem_) {
        qCWarning(lcQueue, "The upload queue could not be stored: %s", qPrintable(store_->lastError()));
        QMetaObject::invokeMethod(this, &UploadQueueRepository::changed, Qt::QueuedConnection);
    }
    storageProblem_ = store_->lastError();
}

void UploadQueueRepository::enqueue(const QString& id, const QString& path, const QString& fileName,
                                    qint64 sizeBytes, qint64 modifiedMs, const QByteArray& localPath,
                                    const std::optional<UploadDestination>& destination,
                                    UploadStatus initial) {
    const TimePoint now = clock_->now();
    if (const std::optional<std::size_t> found = indexOf(id)) {
        const Stored& old = at(*found);
        if (old.status != UploadStatus::Failed || hasRetry(*found) || old.attempts >= kMaxAttempts) {
            return;
        }
        // Failed for good while its file was gone, and reported again: the file is back.
        replace(*found, {.status = UploadStatus::Settling,
                         .updatedAt = now,
                         .attempts = 0,
                         .clearNextRetryAt = true,
                         .clearLastError = true});
        persist({*found});
        Q_EMIT changed();
        return;
    }
    UploadQueueItem item;
    item.id = id;
    item.path = path;
    item.localPath = localPath.isEmpty() ? QFile::encodeName(path) : localPath;
    item.fileName = fileName;
    item.sizeBytes = sizeBytes;
    item.modifiedMs = modifiedMs;
    item.status = initial == UploadStatus::Queued ? UploadStatus::Queued : UploadStatus::Settling;
    item.destination = destination;
    item.attempts = 0;
    item.createdAt = now;
    item.updatedAt = now;
    if (store_ && store_->holdsItem(id)) {
        return;  // finished, and no longer held in memory
    }
    std::vector<std::size_t> touched;
    // Older versions of this file that have not started uploading will never be sent; finished ones
    // may have left memory, but those are not touched anyway.
    const auto [begin, end] = paths_.equal_range(pathHash(item.localPath));
    std::vector<std::size_t> versions;
    for (auto entry = begin; entry != end; ++entry) {
        if (hasPath(at(entry->second), item.localPath)) {
            versions.push_back(entry->second);
        }
    }
    for (const std::size_t index : versions) {
        const UploadStatus status = at(index).status;
        if (status == UploadStatus::Settling || status == UploadStatus::Queued ||
            status == UploadStatus::Failed) {
            replace(index, {.status = UploadStatus::Superseded,
                            .updatedAt = now,
                            .clearNextRetryAt = true,
                            .clearLastError = true});
            touched.push_back(index);
        }
    }
    touched.insert(touched.begin(), append(item));
    persist(touched, true);
    Q_EMIT changed();
}

void UploadQueueRepository::markQueued(const QString& id) {
    const std::optional<std::size_t> found = indexOf(id);
    if (!found || at(*found).status != UploadStatus::Settling) {
        return;
    }
    replace(*found, {.status = UploadStatus::Queued, .updatedAt = clock_->now()});
    persist({*found});
    Q_EMIT changed();
}

int UploadQueueRepository::settleDueRetries() {
    const TimePoint now = clock_->now();
    refreshDue(clock_->steadyNow());
    std::vector<std::size_t> due;
    for (const Key& key : dueByUpdated_) {
        due.push_back(key.second);
    }
    for (const std::size_t index : due) {
        replace(index, {.status = UploadStatus::Settling, .updatedAt = now, .clearNextRetryAt = true});
    }
    if (!due.empty()) {
        persist(due);
        Q_EMIT changed();
    }
    return static_cast<int>(due.size());
}

void UploadQueueRepository::markUploading(const QString& id) {
    const std::optional<std::size_t> found = indexOf(id);
    if (!found) {
        return;
    }
    replace(*found, {.status = UploadStatus::Uploading,
                     .updatedAt = clock_->now(),
                     .attempts = at(*found).attempts + 1,
                     .clearNextRetryAt = true,
                     .clearLastError = true});
    persist({*found});
    Q_EMIT changed();
}

void UploadQueueRepository::markDone(const QString& id, const std::optional<UploadTarget>& target,
                                     const QByteArray& digest) {
    finish(id, UploadStatus::Done, target, digest);
}

void UploadQueueRepository::markAlreadyUploaded(const QString& id, const UploadTarget& target,
                                                const QByteArray& digest) {
    finish(id, UploadStatus::AlreadyUploaded, target, digest);
}

void UploadQueueRepository::finish(const QString& id, UploadStatus status,
                                   const std::optional<UploadTarget>& target, const QByteArray& digest) {
    const std::optional<std::size_t> found = indexOf(id);
    if (!found) {
        return;
    }
    replace(*found,
            {.status = status, .updatedAt = clock_->now(), .clearNextRetryAt = true, .clearLastError = true});
    const UploadQueueItem done = itemAt(*found);
    if (target) {
        ledger_.record(done.localPath, *target, {done.sizeBytes, done.modifiedMs});
        ledger_.recordContent(*target, done.sizeBytes, digest);
        if (store_ || awaitingStore_) {
            arrivals_.push_back({*found, *target, digest});
        }
    }
    persist({*found});
    Q_EMIT outcome(done, target);
    Q_EMIT changed();
}

void UploadQueueRepository::markFailed(const QString& id, const Failure& failure, bool retry) {
    const std::optional<std::size_t> found = indexOf(id);
    if (!found) {
        return;
    }
    const TimePoint now = clock_->now();
    std::optional<TimePoint> retryAt;
    std::optional<std::chrono::seconds> delay = retryDelay(at(*found).attempts);
    if (!delay && Failure::passesByItself(failure.kind)) {
        delay = kLongestRetryDelay;  // not the upload's fault: it waits for the way, however long
    }
    if (delay && retry) {
        retryAt = now + *delay;
    }
    replace(*found, {.status = UploadStatus::Failed,
                     .updatedAt = now,
                     .nextRetryAt = retryAt,
                     .failure = failure,
                     .clearNextRetryAt = !retryAt});
    persist({*found});
    Q_EMIT outcome(itemAt(*found), std::nullopt);
    Q_EMIT changed();
}

void UploadQueueRepository::markSuperseded(const QString& id) {
    const std::optional<std::size_t> found = indexOf(id);
    if (!found) {
        return;
    }
    replace(*found, {.status = UploadStatus::Superseded,
                     .updatedAt = clock_->now(),
                     .clearNextRetryAt = true,
                     .clearLastError = true});
    persist({*found});
    Q_EMIT changed();
}

bool UploadQueueRepository::isGoneFailure(std::size_t index) const {
    const auto error = errors_.constFind(index);
    return at(index).status == UploadStatus::Failed && error != errors_.constEnd() &&
           error->kind == FailureKind::FileGone;
}

bool UploadQueueRepository::hasMovedCopy(std::size_t index) const {
    const Stored& gone = at(index);
    const QByteArray path = localPathOf(gone);
    for (std::size_t other = base_; other < base_ + items_.size(); ++other) {
        const Stored& item = at(other);
        if (other != index && item.held && item.status != UploadStatus::Superseded &&
            item.sizeBytes == gone.sizeBytes && item.modifiedMs == gone.modifiedMs && !isGoneFailure(other) &&
            !hasPath(item, path)) {
            return true;
        }
    }
    if (gone.destination == 0) {
        return false;
    }
    const UploadTarget& target = destinations_[gone.destination - 1].target;
    const UploadLedger::Version version{gone.sizeBytes, gone.modifiedMs};
    return ledger_.containsVersionAnywhere(target, version) ||
           keptLedger_.containsVersionAnywhere(target, version) ||
           (store_ && store_->ledgerHasVersionAnywhere(target, gone.sizeBytes, gone.modifiedMs));
}

void UploadQueueRepository::markGone(const QString& id, const Failure& failure) {
    const std::optional<std::size_t> found = indexOf(id);
    if (!found) {
        return;
    }
    if (hasMovedCopy(*found)) {
        markSuperseded(id);
        return;
    }
    markFailed(id, failure, false);
}

void UploadQueueRepository::setUploadUrl(const QString& id, const QString& url) {
    const std::optional<std::size_t> found = indexOf(id);
    if (!found || isFinished(at(*found).status)) {
        return;
    }
    uploadUrls_.insert(*found, url);
    persist({*found});
}

QStringList UploadQueueRepository::waitingNotFor(const UploadTarget& target) const {
    QStringList ids;
    for (std::size_t index = base_; index < base_ + items_.size(); ++index) {
        const Stored& stored = at(index);
        const bool waiting =
            stored.held && (stored.status == UploadStatus::Settling ||
                            stored.status == UploadStatus::Queued || stored.status == UploadStatus::Failed);
        if (waiting && stored.destination > 0 && destinations_[stored.destination - 1].target != target) {
            ids.push_back(itemAt(index).id);
        }
    }
    return ids;
}

void UploadQueueRepository::retarget(const QStringList& ids, const UploadDestination& destination) {
    auto known = std::find(destinations_.begin(), destinations_.end(), destination);
    if (known == destinations_.end()) {
        known = destinations_.insert(known, destination);
    }
    const auto number = static_cast<quint16>(known - destinations_.begin() + 1);
    std::vector<std::size_t> touched;
    for (const QString& id : ids) {
        const std::optional<std::size_t> found = indexOf(id);
        if (!found || isFinished(at(*found).status) || at(*found).status == UploadStatus::Uploading) {
            continue;
        }
        at(*found).destination = number;
        uploadUrls_.remove(*found);
        touched.push_back(*found);
    }
    if (!touched.empty()) {
        persist(touched);
        Q_EMIT changed();
    }
}

QStringList UploadQueueRepository::retryFailedNow() {
    std::vector<std::size_t> touched;
    QStringList ids;
    std::vector<std::size_t> failed;
    for (std::size_t index = base_; index < base_ + items_.size(); ++index) {
        if (at(index).held && at(index).status == UploadStatus::Failed) {
            failed.push_back(index);
        }
    }
    for (const std::size_t index : failed) {
        replace(index, {.status = UploadStatus::Settling,
                        .updatedAt = clock_->now(),
                        .attempts = 0,
                        .clearNextRetryAt = true});
        touched.push_back(index);
        ids.push_back(itemAt(index).id);
    }
    if (!touched.empty()) {
        persist(touched);
        Q_EMIT changed();
    }
    return ids;
}

bool UploadQueueRepository::hasItemsWaitingForTheWay() const {
    for (const std::set<RetryKey>* waiting : {&waitingByRetry_, &dueByRetry_}) {
        for (const RetryKey& key : *waiting) {
            const auto failure = errors_.constFind(key.second);
            if (failure != errors_.constEnd() && Failure::passesByItself(failure->kind)) {
                return true;
            }
        }
    }
    return false;
}

QStringList UploadQueueRepository::retryWaitingNow() {
    std::vector<std::size_t> touched;
    for (const std::set<RetryKey>* waiting : {&waitingByRetry_, &dueByRetry_}) {
        for (const RetryKey& key : *waiting) {
            const auto failure = errors_.constFind(key.second);
            if (failure != errors_.constEnd() && Failure::passesByItself(failure->kind)) {
                touched.push_back(key.second);
            }
        }
    }
    QStringList ids;
    const TimePoint now = clock_->now();
    for (const std::size_t index : touched) {
        replace(index, {.status = UploadStatus::Settling, .updatedAt = now, .clearNextRetryAt = true});
        ids.push_back(itemAt(index).id);
    }
    if (!touched.empty()) {
        persist(touched);
        Q_EMIT changed();
    }
    return ids;
}

std::optional<TimePoint> UploadQueueRepository::nextRetryTime() const {
    // Due ones first: their time has come already.
    if (!dueByRetry_.empty()) {
        return wallOf(dueByRetry_.begin()->first);
    }
    if (!waitingByRetry_.empty()) {
        return wallOf(waitingByRetry_.begin()->first);
    }
    return std::nullopt;
}

void UploadQueueRepository::attachStore(std::unique_ptr<UploadQueueDatabase> store) {
    if (!awaitingStore_) {
        flushPending();
    }
    store_ = std::move(store);
    awaitingStore_ = false;
    storageProblem_.reset();
    // What changed while there was no file goes into it now.
    flushPending();
}

void UploadQueueRepository::keepChangesUntilStored() {
    awaitingStore_ = true;
    for (std::size_t index = base_; index < base_ + items_.size(); ++index) {
        if (at(index).held) {
            pending_.push_back(index);
        }
    }
}

void UploadQueueRepository::mergeStored(std::vector<UploadQueueItem> items, const UploadCounters& unloaded,
                                        const UploadLedger& ledger) {
    keptLedger_.merge(ledger);
    counters_.done += unloaded.done;
    counters_.alreadyUploaded += unloaded.alreadyUploaded;
    const TimePoint now = clock_->now();
    for (UploadQueueItem& item : items) {
        if (indexOf(item.id)) {
            continue;  // this run has it, in a newer state
        }
        const QByteArray localPath = item.localPath.isEmpty() ? QFile::encodeName(item.path) : item.localPath;
        const auto [begin, end] = paths_.equal_range(pathHash(localPath));
        const bool replaced = !isFinished(item.status) && std::any_of(begin, end, [&](const auto& entry) {
            return hasPath(at(entry.second), localPath);
        });
        if (replaced) {
            // This run queued a newer version of the file meanwhile.
            item.status = UploadStatus::Superseded;
            item.updatedAt = now;
            item.nextRetryAt.reset();
            item.lastError.reset();
            item.failureKind.reset();
            item.httpStatus.reset();
        }
        const std::size_t index = append(item);
        if (replaced) {
            persist({index}, true);
        }
    }
    Q_EMIT changed();
}

void UploadQueueRepository::restore(std::vector<UploadQueueItem> items, UploadLedger ledger,
                                    const UploadCounters& unloaded) {
    beginRestore();
    restoreSome(items);
    endRestore(std::move(ledger), unloaded);
}

void UploadQueueRepository::beginRestore() {
    flushPending();
    pending_.clear();  // their indexes name items that go now
    arrivals_.clear();
    items_.clear();
    base_ = 0;
    held_ = 0;
    recentFinished_.clear();
    ledger_ = UploadLedger();
    spelled_.clear();
    spelledIds_.clear();
    errors_.clear();
    retryAt_.clear();
    uploadUrls_.clear();
    paths_.clear();
    settling_.clear();
    destinations_.clear();
    folders_.clear();
    folderNumbers_.clear();
    counters_ = {};
    bytesLeft_ = 0;
    queuedPhotos_.clear();
    queuedVideos_.clear();
    allByUpdated_.clear();
    waitingByRetry_.clear();
    dueByRetry_.clear();
    dueByUpdated_.clear();
}

void UploadQueueRepository::restoreSome(std::vector<UploadQueueItem>& items) {
    for (UploadQueueItem& item : items) {
        append(item);
        item = UploadQueueItem();  // the loaded copy goes as soon as it is kept
    }
    items.clear();
}

void UploadQueueRepository::endRestore(UploadLedger ledger, const UploadCounters& unloaded) {
    counters_.done += unloaded.done;
    counters_.alreadyUploaded += unloaded.alreadyUploaded;
    keptLedger_ = std::move(ledger);
    Q_EMIT changed();
}

void UploadQueueRepository::adoptContents(UploadQueueRepository& other) {
    flushPending();
    other.flushPending();
    pending_.clear();
    arrivals_.clear();
    std::swap(items_, other.items_);
    std::swap(base_, other.base_);
    std::swap(held_, other.held_);
    std::swap(recentFinished_, other.recentFinished_);
    std::swap(keptLedger_, other.keptLedger_);
    std::swap(spelled_, other.spelled_);
    std::swap(spelledIds_, other.spelledIds_);
    std::swap(errors_, other.errors_);
    std::swap(retryAt_, other.retryAt_);
    std::swap(uploadUrls_, other.uploadUrls_);
    std::swap(counters_, other.counters_);
    std::swap(bytesLeft_, other.bytesLeft_);
    std::swap(queuedPhotos_, other.queuedPhotos_);
    std::swap(queuedVideos_, other.queuedVideos_);
    std::swap(allByUpdated_, other.allByUpdated_);
    std::swap(waitingByRetry_, other.waitingByRetry_);
    std::swap(dueByRetry_, other.dueByRetry_);
    std::swap(dueByUpdated_, other.dueByUpdated_);
    std::swap(paths_, other.paths_);
    std::swap(settling_, other.settling_);
    std::swap(destinations_, other.destinations_);
    std::swap(folders_, other.folders_);
    std::swap(folderNumbers_, other.folderNumbers_);
    std::swap(ledger_, other.ledger_);
    Q_EMIT changed();
}

bool UploadQueueRepository::wasUploaded(const QByteArray& localPath, const UploadTarget& target,
                                        qint64 sizeBytes, qint64 modifiedMs) const {
    return ledger_.contains(localPath, target, {sizeBytes, modifiedMs}) ||
           keptLedger_.contains(localPath, target, {sizeBytes, modifiedMs}) ||
           (store_ && store_->ledgerHas(localPath, target, sizeBytes, modifiedMs));
}

bool UploadQueueRepository::hasContentOfSize(const UploadTarget& target, qint64 sizeBytes) const {
    return ledger_.hasContentOfSize(target, sizeBytes) || keptLedger_.hasContentOfSize(target, sizeBytes) ||
           (store_ && store_->hasContentOfSize(target, sizeBytes));
}

bool UploadQueueRepository::containsContent(const UploadTarget& target, qint64 sizeBytes,
                                            const QByteArray& digest) const {
    return ledger_.containsContent(target, sizeBytes, digest) ||
           keptLedger_.containsContent(target, sizeBytes, digest) ||
           (store_ && store_->containsContent(target, sizeBytes, digest));
}

std::deque<UploadQueueRepository::Key>& UploadQueueRepository::queuedOf(const Stored& item) {
    return item.video ? queuedVideos_ : queuedPhotos_;
}

void UploadQueueRepository::setPhotosFirst(bool photosFirst) {
    if (photosFirst_ != photosFirst) {
        photosFirst_ = photosFirst;
        Q_EMIT changed();
    }
}

void UploadQueueRepository::forEachQueued(const std::function<bool(std::size_t)>& visit) const {
    // Photos and videos are kept apart; in queue order the two merge by time of arrival.
    auto photo = queuedPhotos_.begin();
    auto video = queuedVideos_.begin();
    while (photo != queuedPhotos_.end() || video != queuedVideos_.end()) {
        const bool takePhoto = video == queuedVideos_.end() ||
                               (photo != queuedPhotos_.end() && (photosFirst_ || *photo < *video));
        if (!visit((takePhoto ? photo++ : video++)->second)) {
            return;
        }
    }
}

std::optional<UploadQueueItem> UploadQueueRepository::nextQueuedItem(const Skip& skip) const {
    std::optional<UploadQueueItem> next;
    forEachQueued([&](std::size_t index) {
        UploadQueueItem item = itemAt(index);
        if (skip && skip(item)) {
            return true;
        }
        next = std::move(item);
        return false;
    });
    return next;
}

QList<UploadQueueItem> UploadQueueRepository::nextQueuedItems(int count) const {
    QList<UploadQueueItem> next;
    if (count > 0) {
        forEachQueued([&](std::size_t index) {
            next.append(itemAt(index));
            return next.size() < count;
        });
    }
    return next;
}

std::optional<UploadQueueItem> UploadQueueRepository::nextProcessableItem(const Skip& skip) const {
    if (auto queued = nextQueuedItem(skip)) {
        return queued;
    }
    refreshDue(clock_->steadyNow());
    for (const Key& key : dueByUpdated_) {
        UploadQueueItem item = itemAt(key.second);
        if (!skip || !skip(item)) {
            return item;
        }
    }
    return std::nullopt;
}

QList<UploadQueueItem> UploadQueueRepository::recentItems() const {
    // The items held and the finished ones that left, merged newest first.
    QList<UploadQueueItem> recent;
    recent.reserve(kRecentItemsLimit);
    auto held = allByUpdated_.rbegin();
    auto left = recentFinished_.begin();
    while (recent.size() < kRecentItemsLimit &&
           (held != allByUpdated_.rend() || left != recentFinished_.end())) {
        if (left == recentFinished_.end() || (held != allByUpdated_.rend() && left->first < *held)) {
            recent.append(itemAt((held++)->second));
        } else {
            recent.append((left++)->second);
        }
    }
    return recent;
}

QList<UploadQueueItem> UploadQueueRepository::recentFailedItems() const {
    QList<UploadQueueItem> failed;
    if (counters_.failed == 0) {
        return failed;
    }
    const int wanted = std::min(kRecentItemsLimit, counters_.failed);
    for (auto key = allByUpdated_.rbegin(); key != allByUpdated_.rend() && failed.size() < wanted; ++key) {
        if (at(key->second).status == UploadStatus::Failed) {
            failed.append(itemAt(key->second));
        }
    }
    return failed;
}

QList<UploadQueueItem> UploadQueueRepository::settlingItems(int limit) const {
    QList<UploadQueueItem> items;
    items.reserve(std::min(limit, settlingCount()));
    for (auto it = settling_.begin(); it != settling_.end() && items.size() < limit; ++it) {
        items.append(itemAt(*it));
    }
    return items;
}

std::optional<UploadQueueItem> UploadQueueRepository::item(const QString& id) const {
    if (const std::optional<std::size_t> found = indexOf(id)) {
        return itemAt(*found);
    }
    for (const auto& recent : recentFinished_) {
        if (recent.second.id == id) {
            return recent.second;
        }
    }
    return store_ ? store_->findItem(id) : std::nullopt;
}

}  // namespace quillmora
