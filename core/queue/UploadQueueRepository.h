#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "common/Clock.h"
#include "queue/UploadCounters.h"
#include "queue/UploadQueueItem.h"

namespace quillmora {

// The in-memory upload queue: one item per file signature, the rules that move items between states,
// the retry schedule, and the queries of the pipeline and the status screen. Indexed so that every
// query costs O(log n) or less, whatever the number of items an event produces. UI thread only;
// changed() is emitted synchronously after every change.
class UploadQueueRepository : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxAttempts = 10;
    static constexpr int kRecentItemsLimit = 20;

    explicit UploadQueueRepository(std::shared_ptr<const Clock> clock, QObject* parent = nullptr);
    ~UploadQueueRepository() override;

    void enqueue(const QString& id, const QString& path, const QString& fileName, qint64 sizeBytes,
                 qint64 modifiedMs);
    void markUploading(const QString& id);
    void markDone(const QString& id);
    void markFailed(const QString& id, const QString& errorText);
    void retryFailedNow();

    std::optional<UploadQueueItem> nextQueuedItem() const;
    std::optional<UploadQueueItem> nextProcessableItem() const;
    QList<UploadQueueItem> recentItems() const;
    UploadCounters counters() const { return counters_; }
    bool hasFailedItems() const { return counters_.failed > 0; }

    int size() const { return static_cast<int>(items_.size()); }
    std::optional<UploadQueueItem> item(const QString& id) const;

    // Delay before the next automatic attempt, by attempts made; none once they are used up.
    static std::optional<std::chrono::seconds> retryDelay(int attempts);

Q_SIGNALS:
    void changed();

private:
    using Key = std::pair<TimePoint, std::size_t>;

    static bool isRetryable(const UploadQueueItem& item);
    void addToIndexes(std::size_t index);
    void removeFromIndexes(std::size_t index);
    void replace(std::size_t index, UploadQueueItem item);
    void refreshDue(TimePoint now) const;

    std::shared_ptr<const Clock> clock_;
    std::vector<UploadQueueItem> items_;  // insertion order
    QHash<QString, std::size_t> positions_;
    UploadCounters counters_;
    std::set<Key> queuedByCreated_;
    std::set<Key> allByUpdated_;
    // Failed items that will be retried, split at the last "now" asked: waiting (retry time still
    // ahead) or due. The split moves forward lazily and back when the wall clock steps back.
    mutable std::set<Key> waitingByRetry_;
    mutable std::set<Key> dueByRetry_;
    mutable std::set<Key> dueByUpdated_;
};

}  // namespace quillmora
