#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "common/Clock.h"
#include "queue/UploadCounters.h"
#include "queue/UploadLedger.h"
#include "queue/UploadQueueDatabase.h"
#include "queue/UploadQueueItem.h"
#include "queue/UploadTarget.h"

namespace quillmora {

// The upload queue: one item per file signature, the rules that move items between states, the retry
// schedule, and the queries of the pipeline and the status screen. Items still to go (and failed ones)
// are held in memory, indexed so that every query is a search, not a sweep (taking a key out of the
// middle of an order moves part of it; keys mostly come and go at its ends); once a store holds them,
// finished items leave memory (the newest few stay for the recent list) and, with the ledger, are
// asked of the store. Without a store everything stays in memory. UI thread only; changed() is
// emitted synchronously after every change.
class UploadQueueRepository : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxAttempts = 10;
    static constexpr std::chrono::seconds kLongestRetryDelay{1800};
    static constexpr int kRecentItemsLimit = 20;
    static constexpr std::chrono::seconds kStoreRetryInterval{10};

    explicit UploadQueueRepository(std::shared_ptr<const Clock> clock, QObject* parent = nullptr);
    ~UploadQueueRepository() override;

    // A new item waits (Settling) until its file is found ready, or goes at once (Queued) when its
    // version is known to be ready already. A new signature for a path replaces (Superseded) every
    // item of that path that has not started uploading. A signature already held is ignored, unless
    // the file came back after its item failed without a retry (file gone), so it goes again.
    // localPath defaults to the path's encoded form.
    void enqueue(const QString& id, const QString& path, const QString& fileName, qint64 sizeBytes,
                 qint64 modifiedMs, const QByteArray& localPath = {},
                 const std::optional<UploadDestination>& destination = std::nullopt,
                 UploadStatus initial = UploadStatus::Settling);
    // A settling item's file was found ready: it takes its place among the queued ones.
    void markQueued(const QString& id);
    // Failed items whose retry time has come wait for their file again; answers how many.
    int settleDueRetries();
    void markUploading(const QString& id);
    // With a target, the file version (and the content's digest, when known) is recorded in the
    // ledger in the same commit.
    void markDone(const QString& id, const std::optional<UploadTarget>& target = std::nullopt,
                  const QByteArray& digest = {});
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
    // Failed items waiting for their automatic retry after the network or the service was in the way
    // go now (their attempts stay counted): the way is clear again. Answers their ids.
    QStringList retryWaitingNow();
    // Whether any failed item waits for such a retry.
    bool hasItemsWaitingForTheWay() const;
    // When the next automatic retry of any item is due; nothing when none will be retried.
    std::optional<TimePoint> nextRetryTime() const;
    // Items still to go (settling, queued or failed) whose destination is not `target`.
    QStringList waitingNotFor(const UploadTarget& target) const;
    // They go to `destination` instead; an upload URL kept for them (for the old one) is dropped.
    void retarget(const QStringList& ids, const UploadDestination& destination);

    // Writes every change through `store` from now on (nothing is written for what is already here,
    // except what changed while the queue kept its changes for a store). A write that fails is kept
    // with every later change and tried again every kStoreRetryInterval until the file takes it.
    void attachStore(std::unique_ptr<UploadQueueDatabase> store);
    // The queue's file could not be opened but may be later: every change is kept until a store is
    // attached, then written to it.
    void keepChangesUntilStored();
    // What a file held that this run did not: its items (an older version of a file this run queued
    // anew is replaced), the count of its finished items not loaded, and ledger entries it could not
    // keep. For a file that could be opened only after the start; a store for it is attached next.
    void mergeStored(std::vector<UploadQueueItem> items, const UploadCounters& unloaded,
                     const UploadLedger& ledger);
    void setStoreRetryInterval(std::chrono::milliseconds interval) { storeRetry_->setInterval(interval); }
    // How many more slots of items that left memory than items held may stay before all are dropped.
    static constexpr std::size_t kReleasedSlotSlack = 1024;
    void setReleasedSlotSlack(std::size_t slack) { releasedSlotSlack_ = slack; }
    // Replaces the contents with what a database held: its items, the count of its finished items
    // left in the file, and ledger entries the file could not keep; emits changed().
    void restore(std::vector<UploadQueueItem> items, UploadLedger ledger,
                 const UploadCounters& unloaded = {});
    // The same in steps, for items read a batch at a time: beginRestore empties the queue,
    // restoreSome adds a batch (and empties it), endRestore adds the rest and emits changed().
    void beginRestore();
    void restoreSome(std::vector<UploadQueueItem>& items);
    void endRestore(UploadLedger ledger, const UploadCounters& unloaded = {});
    // Takes over the contents of `other` (built on a worker, say) in constant time; emits changed().
    void adoptContents(UploadQueueRepository& other);
    // Why changes are not being stored, when a write failed; the queue goes on in memory, and what the
    // file does not take goes to its journal (UploadQueueDatabase::journalPathFor) at once, where the
    // next start finds it even after a crash.
    const std::optional<QString>& storageProblem() const { return storageProblem_; }
    // Changes that neither the file nor its journal took: ending the run now loses them (the ledger
    // of what went meanwhile among them).
    bool wouldLoseChanges() const { return journalFailed_ && !pending_.empty(); }
    bool isStored() const { return store_ != nullptr; }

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
    // The most recently changed failed items, newest first (at most kRecentItemsLimit).
    QList<UploadQueueItem> recentFailedItems() const;
    // The first `limit` items waiting for their file to stop changing, oldest first.
    QList<UploadQueueItem> settlingItems(int limit) const;
    int settlingCount() const { return static_cast<int>(settling_.size()); }
    UploadCounters counters() const { return counters_; }
    // The bytes of the queued and uploading items: what is still to go.
    qint64 bytesLeft() const { return bytesLeft_; }
    bool hasFailedItems() const { return counters_.failed > 0; }

    // The items held in memory.
    int size() const { return static_cast<int>(held_); }
    std::optional<UploadQueueItem> item(const QString& id) const;

    // Delay before the next automatic attempt, by attempts made; none once they are used up.
    static std::optional<std::chrono::seconds> retryDelay(int attempts);

Q_SIGNALS:
    void changed();
    // An upload ended: done (with the target it went to, when known) or failed; before changed().
    void outcome(const quillmora::UploadQueueItem& item,
                 const std::optional<quillmora::UploadTarget>& target);

private:
    using Key = std::pair<TimePoint, std::size_t>;
    // Retries are due on the steady clock: a wall clock set back an hour delays none of them.
    using RetryKey = std::pair<SteadyPoint, std::size_t>;

    // An item as kept: only what cannot be derived. The id, path and file name follow from the path's
    // bytes, size and time; an item whose texts do not (a name that is not UTF-8, say) has them spelled
    // out in spelled_. Small on purpose: at 100,000 queued items every field costs. The path's bytes are
    // its folder's (kept once in folders_, with the slash) and its own name's.
    struct Stored {
        QByteArray name;
        qint64 sizeBytes = 0;
        qint64 modifiedMs = 0;
        TimePoint createdAt;
        TimePoint updatedAt;
        quint32 folder = 0;
        qint16 attempts = 0;
        quint16 destination = 0;  // 1 + its index in destinations_; 0 for none
        UploadStatus status = UploadStatus::Queued;
        bool video = false;
        bool spelledOut = false;
        bool held = true;  // false: it left memory, and its slot waits to be dropped
    };
    static_assert(sizeof(Stored) <= 72);
    struct Spelled {
        QString id;
        QString path;
        QString fileName;
    };

    bool isRetryable(std::size_t index) const;
    // Another item (not replaced, not itself gone) holds a file of this one's size and time under
    // another path, or the target has that version under some path.
    bool hasMovedCopy(std::size_t index) const;
    bool isGoneFailure(std::size_t index) const;
    QByteArray localPathOf(const Stored& item) const { return folders_[item.folder] + item.name; }
    bool hasPath(const Stored& item, const QByteArray& localPath) const;
    bool hasRetry(std::size_t index) const { return retryAt_.contains(index); }
    // The item as the rest of the app sees it.
    UploadQueueItem itemAt(std::size_t index) const;
    std::optional<std::size_t> indexOf(const QString& id) const;
    std::deque<Key>& queuedOf(const Stored& item);
    // Queued items in the order they go, until `visit` answers false.
    void forEachQueued(const std::function<bool(std::size_t)>& visit) const;
    void addToIndexes(std::size_t index);
    void removeFromIndexes(std::size_t index);
    // Adds an item (its indexes too) and answers its index.
    std::size_t append(const UploadQueueItem& item);
    // Moves an item to another state; what names the file never changes.
    void replace(std::size_t index, const UploadQueueItemChanges& changes);
    Stored& at(std::size_t index) { return items_[index - base_]; }
    const Stored& at(std::size_t index) const { return items_[index - base_]; }
    // Drops the slots of items that left memory: from the front at once, and all of them (the items
    // numbered anew, in the same order) once they outnumber the items held.
    void dropReleasedSlots();
    void refreshDue(SteadyPoint now) const;
    // A time on the wall clock as a deadline on the steady one, and back: what is stored and shown is
    // the wall time, what elapses is measured on the steady clock.
    SteadyPoint dueOf(TimePoint wall) const { return clock_->steadyNow() + (wall - clock_->now()); }
    TimePoint wallOf(SteadyPoint due) const { return clock_->now() + (due - clock_->steadyNow()); }
    // Writes these items in one commit; on failure notes the problem and goes on in memory. Deferred
    // (new items): with every other deferred write at the end of this turn of the event loop, or with
    // the next write that is not, whichever comes first, so a burst of new files costs one commit.
    void persist(const std::vector<std::size_t>& indexes, bool deferred = false);
    void flushPending();
    // Writes the items of these numbers (and their arrivals) to `store` in one commit.
    bool saveTo(UploadQueueDatabase& store, std::vector<std::size_t> indexes);
    // What the file did not take goes to the journal; false when that failed too.
    void journal(const std::vector<std::size_t>& indexes);
    // Finished items the store now holds leave memory; the newest stay in recentFinished_.
    void releaseStored();
    void noteStorageFailure();
    void finish(const QString& id, UploadStatus status, const std::optional<UploadTarget>& target,
                const QByteArray& digest);

    std::shared_ptr<const Clock> clock_;
    // By number, in insertion order: item n is items_[n - base_]. Items that left memory keep their slot
    // (not held) until dropReleasedSlots drops it; a plain deque costs no node per item.
    std::deque<Stored> items_;
    std::size_t base_ = 0;
    std::size_t held_ = 0;
    std::size_t releasedSlotSlack_ = kReleasedSlotSlack;
    QHash<std::size_t, Spelled> spelled_;
    // The last error of the items that have one (failed ones), by number.
    QHash<std::size_t, Failure> errors_;
    // Only of items waiting for an automatic retry.
    QHash<std::size_t, SteadyPoint> retryAt_;
    // Only of items under way or waiting for a retry: a done item's URL is of no more use.
    QHash<std::size_t, QString> uploadUrls_;
    QHash<QString, std::size_t> spelledIds_;
    UploadCounters counters_;
    qint64 bytesLeft_ = 0;
    // The per-item orders are sorted deques, not trees: 16 bytes a key instead of a 64-byte node, and
    // keys come and go mostly at the ends (new times at the back, the next item at the front).
    // Queued items by time of arrival, photos and videos apart (for photos first).
    std::deque<Key> queuedPhotos_;
    std::deque<Key> queuedVideos_;
    bool photosFirst_ = false;
    std::deque<Key> allByUpdated_;
    // Failed items that will be retried, split at the last "now" asked: waiting (retry time still
    // ahead) or due. The split moves forward lazily and back when the wall clock steps back.
    mutable std::set<RetryKey> waitingByRetry_;
    mutable std::set<RetryKey> dueByRetry_;
    mutable std::set<Key> dueByUpdated_;
    // The items of each path held (versions of one file), by the path's hash; most paths have one. A
    // tree: growing never rehashes everything at once, which held the window for milliseconds at a time.
    std::multimap<std::size_t, std::size_t> paths_;
    // The newest finished items that left memory, newest first, with their keys in allByUpdated_'s order.
    std::deque<std::pair<Key, UploadQueueItem>> recentFinished_;
    // Settling items by number, sorted; the readiness check looks at all of them at once.
    std::deque<std::size_t> settling_;
    // The folders of the items' paths, each with its slash ("/media/card/DCIM/100CANON/"); a card's
    // thousand photos share one.
    std::vector<QByteArray> folders_;
    QHash<QByteArray, quint32> folderNumbers_;
    // The few distinct destinations the items go to (an event or two per session).
    std::vector<UploadDestination> destinations_;
    // This run's arrivals until a store has committed them (all of them while there is none).
    UploadLedger ledger_;
    // Entries read from a damaged file that its new one could not take: kept for the run.
    UploadLedger keptLedger_;
    struct Arrival {
        std::size_t index = 0;
        UploadTarget target;
        QByteArray digest;
    };

    std::unique_ptr<UploadQueueDatabase> store_;
    std::unique_ptr<UploadQueueDatabase> journal_;
    bool journalFailed_ = false;
    // Items and ledger entries changed since the last commit that went through.
    std::vector<std::size_t> pending_;
    std::vector<Arrival> arrivals_;
    bool awaitingStore_ = false;
    QTimer* storeRetry_ = nullptr;
    bool flushScheduled_ = false;
    std::optional<QString> storageProblem_;
};

}  // namespace quillmora
