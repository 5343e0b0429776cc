#include "queue/UploadQueueRepository.h"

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
            queuedByCreated_.emplace_hint(queuedByCreated_.end(), item.createdAt, index);
            break;
        case UploadStatus::Uploading:
            ++counters_.uploading;
            break;
        case UploadStatus::Done:
            ++counters_.done;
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
            queuedByCreated_.erase({item.createdAt, index});
            break;
        case UploadStatus::Uploading:
            --counters_.uploading;
            break;
        case UploadStatus::Done:
            --counters_.done;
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

void UploadQueueRepository::enqueue(const QString& id, const QString& path, const QString& fileName,
                                    qint64 sizeBytes, qint64 modifiedMs) {
    if (positions_.contains(id)) {
        return;
    }
    const TimePoint now = clock_->now();
    UploadQueueItem item;
    item.id = id;
    item.path = path;
    item.fileName = fileName;
    item.sizeBytes = sizeBytes;
    item.modifiedMs = modifiedMs;
    item.status = UploadStatus::Queued;
    item.attempts = 0;
    item.createdAt = now;
    item.updatedAt = now;
    const std::size_t index = items_.size();
    items_.push_back(std::move(item));
    positions_.insert(id, index);
    addToIndexes(index);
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
    Q_EMIT changed();
}

void UploadQueueRepository::markDone(const QString& id) {
    const auto found = positions_.constFind(id);
    if (found == positions_.constEnd()) {
        return;
    }
    replace(*found, items_[*found].copyWith({.status = UploadStatus::Done,
                                             .updatedAt = clock_->now(),
                                             .clearNextRetryAt = true,
                                             .clearLastError = true}));
    Q_EMIT changed();
}

void UploadQueueRepository::markFailed(const QString& id, const QString& errorText) {
    const auto found = positions_.constFind(id);
    if (found == positions_.constEnd()) {
        return;
    }
    const UploadQueueItem& old = items_[*found];
    const TimePoint now = clock_->now();
    std::optional<TimePoint> retryAt;
    if (const auto delay = retryDelay(old.attempts)) {
        retryAt = now + *delay;
    }
    replace(*found, old.copyWith({.status = UploadStatus::Failed,
                                  .updatedAt = now,
                                  .nextRetryAt = retryAt,
                                  .lastError = errorText}));
    Q_EMIT changed();
}

void UploadQueueRepository::retryFailedNow() {
    bool anyChanged = false;
    for (std::size_t index = 0; index < items_.size(); ++index) {
        const UploadQueueItem& old = items_[index];
        if (old.status != UploadStatus::Failed) {
            continue;
        }
        UploadQueueItem requeued;
        requeued.id = old.id;
        requeued.path = old.path;
        requeued.fileName = old.fileName;
        requeued.sizeBytes = old.sizeBytes;
        requeued.modifiedMs = old.modifiedMs;
        requeued.createdAt = old.createdAt;
        requeued.status = UploadStatus::Queued;
        requeued.attempts = 0;
        requeued.updatedAt = clock_->now();
        requeued.lastError = old.lastError;
        replace(index, std::move(requeued));
        anyChanged = true;
    }
    if (anyChanged) {
        Q_EMIT changed();
    }
}

std::optional<UploadQueueItem> UploadQueueRepository::nextQueuedItem() const {
    if (queuedByCreated_.empty()) {
        return std::nullopt;
    }
    return items_[queuedByCreated_.begin()->second];
}

std::optional<UploadQueueItem> UploadQueueRepository::nextProcessableItem() const {
    if (auto queued = nextQueuedItem()) {
        return queued;
    }
    refreshDue(clock_->now());
    if (dueByUpdated_.empty()) {
        return std::nullopt;
    }
    return items_[dueByUpdated_.begin()->second];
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
