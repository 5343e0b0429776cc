#pragma once

#include <QList>
#include <memory>

#include "common/Clock.h"
#include "queue/UploadCounters.h"
#include "queue/UploadQueueItem.h"

namespace quillmora::test {

// The queue's rules as plain linear passes over an insertion-ordered list, written for obviousness,
// not speed: the yardstick the indexed repository is compared with.
class ReferenceUploadQueue {
public:
    explicit ReferenceUploadQueue(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}

    int notifications = 0;

    void enqueue(const QString& id, const QString& path, const QString& fileName, qint64 size,
                 qint64 modified);
    void markQueued(const QString& id);
    void settleDueRetries();
    void markUploading(const QString& id);
    void markStopped(const QString& id);
    void markDone(const QString& id);
    void markFailed(const QString& id, const Failure& error);
    void retryFailedNow();
    std::optional<UploadQueueItem> nextQueuedItem() const;
    std::optional<UploadQueueItem> nextProcessableItem() const;
    QList<UploadQueueItem> recentItems() const;
    UploadCounters counters() const;
    bool hasFailedItems() const;
    const QList<UploadQueueItem>& items() const { return items_; }

private:
    int find(const QString& id) const;
    // The item of `id`, when it may move to `to`.
    int movable(const QString& id, UploadStatus to) const;

    std::shared_ptr<const Clock> clock_;
    QList<UploadQueueItem> items_;
};

}  // namespace quillmora::test
