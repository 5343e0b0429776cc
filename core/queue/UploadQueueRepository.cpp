#include "queue/UploadQueueRepository.h"

#include "queue/MediaType.h"

#include <QFile>

namespace quillmora {

UploadQueueRepository::UploadQueueRepository(std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent), clock_(std::move(clock)) {}

UploadQueueRepository::~UploadQueueRepository() = default;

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
    return seconds(1800);
}

bool UploadQueueRepository::isRetryable(const UploadQueueItem& item) {
    return item.status == UploadStatus::Failed && item.attempts < kMaxAttempts && item.nextRetryAt;
}

void UploadQueueRepository::addToIndexes(std::size_t index) {
    const UploadQueueItem& item = items_[index];
    // New times usually belong at the end; the hint makes that insert constant time.
    allByUpdated_.emplace_hint(allByUpdated_.end(), item.updatedAt, index);
    switch (item.status) {
        case UploadStatus::Queued:
            ++counters_.queued;
            bytesLeft_ += item.sizeBytes;
            queuedOf(item).emplace_hint(queuedOf(item).end(), item.createdAt, index);
            break;
        case UploadStatus::Uploading:
            ++counters_.uploading;
            bytesLeft_ += item.sizeBytes;
            break;
        case UploadStatus::Done:
            ++counters_.done;
            break;
        case UploadStatus::Superseded:
            break;
        case UploadStatus::Failed:
            ++counters_.failed;
            if (isRetryable(item)) {
                waitingByRetry_.emplace(*item.nextRetryAt, index);
            }
            break;
    }
}

void UploadQueueRepository::removeFromIndexes(std::size_t index) {
    const UploadQueueItem& item = items_[index];
    allByUpdated_.erase({item.updatedAt, index});
    switch (item.status) {
        case UploadStatus::Queued:
            --counters_.queued;
            bytesLeft_ -= item.sizeBytes;
            queuedOf(item).erase({item.createdAt, index});
            break;
        case UploadStatus::Uploading:
            --counters_.uploading;
            bytesLeft_ -= item.sizeBytes;
            break;
        case UploadStatus::Done:
            --counters_.done;
            break;
        case UploadStatus::Superseded:
            break;
        case UploadStatus::Failed:
            --counters_.failed;
            if (isRetryable(item)) {
                const Key byRetry{*item.nextRetryAt, index};
                if (waitingByRetry_.erase(byRetry) == 0) {
                    dueByRetry_.erase(byRetry);
                    dueByUpdated_.erase({item.updatedAt, index});
                }
            }
            break;
    }
}

void UploadQueueRepository::replace(std::size_t index, UploadQueueItem item) {
    removeFromIndexes(index);
    items_[index] = std::move(item);
    addToIndexes(index);
}

void UploadQueueRepository::refreshDue(TimePoint now) const {
    while (!waitingByRetry_.empty() && waitingByRetry_.begin()->first <= now) {
        const Key key = *waitingByRetry_.begin();
        waitingByRetry_.erase(waitingByRetry_.begin());
        dueByRetry_.insert(key);
        dueByUpdated_.emplace(items_[key.second].updatedAt, key.second);
    }
    while (!dueByRetry_.empty() && std::prev(dueByRetry_.end())->first > now) {
        const Key key = *std::prev(dueByRetry_.end());
        dueByRetry_.erase(std::prev(dueByRetry_.end()));
        dueByUpdated_.erase({items_[key.second].updatedAt, key.second});
        waitingByRetry_.insert(key);
    }
}

void UploadQueueRepository::persist(const std::vector<std::size_t>& indexes) {
    if (!store_) {
        return;
    }
    std::vector<const UploadQueueItem*> changed;
    changed.reserve(indexes.size());
    for (const std::size_t index : indexes) {
        changed.push_back(&items_[index]);
    }
    if (!store_->save(changed)) {
        noteStorageFailure();
    }
}

void UploadQueueRepository::noteStorageFailure() {
    if (!storageProblem_) {
        qWarning("The upload queue could not be stored: %s", qPrintable(store_->lastError()));
    }
    storageProblem_ = store_->lastError();
}

void UploadQueueRepository::enqueue(const QString& id, const QString& path, const QString& fileName,
                                    qint64 sizeBytes, qint64 modifiedMs, const QByteArray& localPath) {
    const TimePoint now = clock_->now();
    if (const auto found = positions_.constFind(id); found != positions_.constEnd()) {
        const UploadQueueItem& old = items_[*found];
        if (old.status != UploadStatus::Failed || old.nextRetryAt || old.attempts >= kMaxAttempts) {
            return;
        }
        // Failed for good while its file was gone, and reported again: the file is back.
        const std::size_t index = *found;
        replace(index, old.copyWith({.status = UploadStatus::Queued,
                                     .updatedAt = now,
                                     .attempts = 0,
                                     .clearNextRetryAt = true,
                                     .clearLastError = true}));
        persist({index});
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
    item.status = UploadStatus::Queued;
    item.attempts = 0;
    item.createdAt = now;
    item.updatedAt = now;
    const std::size_t index = items_.size();
    std::vector<std::size_t> touched{index};
    std::vector<std::size_t>& samePath = byPath_[item.localPath];
    // Older versions of this file that have not started uploading will never be sent.
    for (const std::size_t older : samePath) {
        const UploadQueueItem& previous = items_[older];
        if (previous.status == UploadStatus::Queued || previous.status == UploadStatus::Failed) {
            replace(older, previous.copyWith({.status = UploadStatus::Superseded,
                                              .updatedAt = now,
                                              .clearNextRetryAt = true,
                                              .clearLastError = true}));
            touched.push_back(older);
        }
    }
    samePath.push_back(index);
    items_.push_back(std::move(item));
    positions_.insert(id, index);
    addToIndexes(index);
    persist(touched);
    Q_EMIT changed();
}

void UploadQueueRepository::markUploading(const QString& id) {
    const auto found = positions_.constFind(id);
    if (found == positions_.constEnd()) {
        return;
    }
    const UploadQueueItem& old = items_[*found];
    replace(*found, old.copyWith({.status = UploadStatus::Uploading,
                                  .updatedAt = clock_->now(),
                                  .attempts = old.attempts + 1,
                                  .clearNextRetryAt = true,
                                  .clearLastError = true}));
    persist({*found});
    Q_EMIT changed();
}

void UploadQueueRepository::markDone(const QString& id, const std::optional<UploadTarget>& target) {
    const auto found = positions_.constFind(id);
    if (found == positions_.constEnd()) {
        return;
    }
    replace(*found, items_[*found].copyWith({.status = UploadStatus::Done,
                                             .updatedAt = clock_->now(),
                                             .clearNextRetryAt = true,
                                             .clearLastError = true}));
    const UploadQueueItem& done = items_[*found];
    if (target) {
        ledger_.record(done.localPath, *target, {done.sizeBytes, done.modifiedMs});
        if (store_ && !store_->saveDone(done, *target)) {
            noteStorageFailure();
        }
    } else {
        persist({*found});
    }
    Q_EMIT outcome(done, target);
    Q_EMIT changed();
}

void UploadQueueRepository::markFailed(const QString& id, const QString& errorText, bool retry) {
    const auto found = positions_.constFind(id);
    if (found == positions_.constEnd()) {
        return;
    }
    const UploadQueueItem& old = items_[*found];
    const TimePoint now = clock_->now();
    std::optional<TimePoint> retryAt;
    if (const auto delay = retryDelay(old.attempts); delay && retry) {
        retryAt = now + *delay;
    }
    replace(*found, old.copyWith({.status = UploadStatus::Failed,
                                  .updatedAt = now,
                                  .nextRetryAt = retryAt,
                                  .lastError = errorText,
                                  .clearNextRetryAt = !retryAt}));
    persist({*found});
    Q_EMIT outcome(items_[*found], std::nullopt);
    Q_EMIT changed();
}

void UploadQueueRepository::markSuperseded(const QString& id) {
    const auto found = positions_.constFind(id);
    if (found == positions_.constEnd()) {
        return;
    }
    replace(*found, items_[*found].copyWith({.status = UploadStatus::Superseded,
                                             .updatedAt = clock_->now(),
                                             .clearNextRetryAt = true,
                                             .clearLastError = true}));
    persist({*found});
    Q_EMIT changed();
}

void UploadQueueRepository::retryFailedNow() {
    std::vector<std::size_t> touched;
    for (std::size_t index = 0; index < items_.size(); ++index) {
        const UploadQueueItem& old = items_[index];
        if (old.status != UploadStatus::Failed) {
            continue;
        }
        replace(index, old.copyWith({.status = UploadStatus::Queued,
                                     .updatedAt = clock_->now(),
                                     .attempts = 0,
                                     .clearNextRetryAt = true}));
        touched.push_back(index);
    }
    if (!touched.empty()) {
        persist(touched);
        Q_EMIT changed();
    }
}

void UploadQueueRepository::attachStore(std::unique_ptr<UploadQueueDatabase> store) {
    store_ = std::move(store);
    storageProblem_.reset();
}

void UploadQueueRepository::restore(std::vector<UploadQueueItem> items, UploadLedger ledger) {
    items_.clear();
    positions_.clear();
    byPath_.clear();
    counters_ = {};
    bytesLeft_ = 0;
    queuedPhotos_.clear();
    queuedVideos_.clear();
    allByUpdated_.clear();
    waitingByRetry_.clear();
    dueByRetry_.clear();
    dueByUpdated_.clear();
    items_ = std::move(items);
    positions_.reserve(static_cast<qsizetype>(items_.size()));
    for (std::size_t index = 0; index < items_.size(); ++index) {
        UploadQueueItem& item = items_[index];
        if (item.localPath.isEmpty()) {
            item.localPath = QFile::encodeName(item.path);
        }
        positions_.insert(item.id, index);
        byPath_[item.localPath].push_back(index);
        addToIndexes(index);
    }
    ledger_ = std::move(ledger);
    Q_EMIT changed();
}

void UploadQueueRepository::adoptContents(UploadQueueRepository& other) {
    std::swap(items_, other.items_);
    std::swap(positions_, other.positions_);
    std::swap(counters_, other.counters_);
    std::swap(bytesLeft_, other.bytesLeft_);
    std::swap(queuedPhotos_, other.queuedPhotos_);
    std::swap(queuedVideos_, other.queuedVideos_);
    std::swap(allByUpdated_, other.allByUpdated_);
    std::swap(waitingByRetry_, other.waitingByRetry_);
    std::swap(dueByRetry_, other.dueByRetry_);
    std::swap(dueByUpdated_, other.dueByUpdated_);
    std::swap(byPath_, other.byPath_);
    std::swap(ledger_, other.ledger_);
    Q_EMIT changed();
}

bool UploadQueueRepository::wasUploaded(const QByteArray& localPath, const UploadTarget& target,
                                        qint64 sizeBytes, qint64 modifiedMs) const {
    return ledger_.contains(localPath, target, {sizeBytes, modifiedMs});
}

std::set<UploadQueueRepository::Key>& UploadQueueRepository::queuedOf(const UploadQueueItem& item) {
    return mediaTypeForFileName(item.fileName) == MediaType::Video ? queuedVideos_ : queuedPhotos_;
}

void UploadQueueRepository::setPhotosFirst(bool photosFirst) {
    if (photosFirst_ != photosFirst) {
        photosFirst_ = photosFirst;
        Q_EMIT changed();
    }
}

void UploadQueueRepository::forEachQueued(const std::function<bool(const UploadQueueItem&)>& visit) const {
    // Photos and videos are kept apart; in queue order the two merge by time of arrival.
    auto photo = queuedPhotos_.begin();
    auto video = queuedVideos_.begin();
    while (photo != queuedPhotos_.end() || video != queuedVideos_.end()) {
        const bool takePhoto = video == queuedVideos_.end() ||
                               (photo != queuedPhotos_.end() && (photosFirst_ || *photo < *video));
        if (!visit(items_[(takePhoto ? photo++ : video++)->second])) {
            return;
        }
    }
}

std::optional<UploadQueueItem> UploadQueueRepository::nextQueuedItem(const Skip& skip) const {
    std::optional<UploadQueueItem> next;
    forEachQueued([&](const UploadQueueItem& item) {
        if (skip && skip(item)) {
            return true;
        }
        next = item;
        return false;
    });
    return next;
}

QList<UploadQueueItem> UploadQueueRepository::nextQueuedItems(int count) const {
    QList<UploadQueueItem> next;
    if (count > 0) {
        forEachQueued([&](const UploadQueueItem& item) {
            next.append(item);
            return next.size() < count;
        });
    }
    return next;
}

std::optional<UploadQueueItem> UploadQueueRepository::nextProcessableItem(const Skip& skip) const {
    if (auto queued = nextQueuedItem(skip)) {
        return queued;
    }
    refreshDue(clock_->now());
    for (const Key& key : dueByUpdated_) {
        if (!skip || !skip(items_[key.second])) {
            return items_[key.second];
        }
    }
    return std::nullopt;
}

QList<UploadQueueItem> UploadQueueRepository::recentItems() const {
    QList<UploadQueueItem> recent;
    recent.reserve(kRecentItemsLimit);
    for (auto it = allByUpdated_.rbegin(); it != allByUpdated_.rend() && recent.size() < kRecentItemsLimit;
         ++it) {
        recent.append(items_[it->second]);
    }
    return recent;
}

std::optional<UploadQueueItem> UploadQueueRepository::item(const QString& id) const {
    const auto found = positions_.constFind(id);
    if (found == positions_.constEnd()) {
        return std::nullopt;
    }
    return items_[*found];
}

}  // namespace quillmora
