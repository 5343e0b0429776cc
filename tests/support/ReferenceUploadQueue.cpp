/*
 * Keeps upload items in one list in insertion order and answers by scanning it. Calls that move
 * one item look it up by id, check that its state allows the change, replace it with a changed
 * copy and add one to notifications; a refused call alters nothing. An item starts in Settling,
 * passes through Queued and Uploading, and after a failure returns to Settling once its retry is
 * due or forced. Times come from the injected clock.
 */
#include "support/ReferenceUploadQueue.h"

#include <algorithm>

namespace quillmora::test {

using namespace std::chrono;

namespace {

// Every change of state the queue allows, one pair each.
const std::pair<UploadStatus, UploadStatus> kAllowed[] = {
    {UploadStatus::Settling, UploadStatus::Queued},     {UploadStatus::Settling, UploadStatus::Failed},
    {UploadStatus::Settling, UploadStatus::Superseded}, {UploadStatus::Queued, UploadStatus::Uploading},
    {UploadStatus::Queued, UploadStatus::Done},         {UploadStatus::Queued, UploadStatus::AlreadyUploaded},
    {UploadStatus::Queued, UploadStatus::Failed},       {UploadStatus::Queued, UploadStatus::Superseded},
    {UploadStatus::Uploading, UploadStatus::Queued},    {UploadStatus::Uploading, UploadStatus::Done},
    {UploadStatus::Uploading, UploadStatus::Failed},    {UploadStatus::Uploading, UploadStatus::Superseded},
    {UploadStatus::Failed, UploadStatus::Settling},     {UploadStatus::Failed, UploadStatus::Failed},
    {UploadStatus::Failed, UploadStatus::Superseded},
};

}  // namespace

// Gives -1 both for an unknown id and for a change missing from kAllowed, so callers treat the two
// alike. Done to Uploading is refused, as no pair starts with Done, while Failed to Failed passes
// and lets an item fail again.
int ReferenceUploadQueue::movable(const QString& id, UploadStatus to) const {
    const int i = find(id);
    if (i < 0) {
        return -1;
    }
    const std::pair<UploadStatus, UploadStatus> change{items_[i].status, to};
    return std::find(std::begin(kAllowed), std::end(kAllowed), change) != std::end(kAllowed) ? i : -1;
}

int ReferenceUploadQueue::find(const QString& id) const {
    for (int i = 0; i < items_.size(); ++i) {
        if (items_[i].id == id) {
            return i;
        }
    }
    return -1;
}

void ReferenceUploadQueue::enqueue(const QString& id, const QString& path, const QString& fileName,
                                   qint64 size, qint64 modified) {
    // A known id is ignored whatever its state, even when the path or size differs; this keeps ids
    // unique, which find() relies on when it stops at the first match.
    if (find(id) >= 0) {
        return;
    }
    UploadQueueItem item;
    item.id = id;
    item.path = path;
    item.fileName = fileName;
    item.sizeBytes = size;
    item.modifiedMs = modified;
    item.status = UploadStatus::Settling;
    item.createdAt = item.updatedAt = clock_->now();
    items_.append(item);
    ++notifications;
}

void ReferenceUploadQueue::markQueued(const QString& id) {
    const int i = find(id);
    // Tests for Settling directly instead of through movable(), whose table also lets Uploading go
    // to Queued; that change belongs to markStopped, which also takes back the attempt.
    if (i < 0 || items_[i].status != UploadStatus::Settling) {
        return;
    }
    items_[i] = items_[i].copyWith({.status = UploadStatus::Queued, .updatedAt = clock_->now()});
    ++notifications;
}

void ReferenceUploadQueue::settleDueRetries() {
    const TimePoint now = clock_->now();
    bool any = false;
    for (UploadQueueItem& item : items_) {
        if (item.status == UploadStatus::Failed && item.nextRetryAt && *item.nextRetryAt <= now) {
            item =
                item.copyWith({.status = UploadStatus::Settling, .updatedAt = now, .clearNextRetryAt = true});
            any = true;
        }
    }
    // One notification covers the whole pass, however many items moved, and none is sent when
    // nothing was due.
    if (any) {
        ++notifications;
    }
}

void ReferenceUploadQueue::markUploading(const QString& id) {
    const int i = movable(id, UploadStatus::Uploading);
    if (i < 0) {
        return;
    }
    // The attempt is counted at the start, so markFailed already sees 1 when the first upload
    // fails.
    items_[i] = items_[i].copyWith({.status = UploadStatus::Uploading,
                                    .updatedAt = clock_->now(),
                                    .attempts = items_[i].attempts + 1,
                                    .clearNextRetryAt = true,
                                    .clearLastError = true});
    ++notifications;
}

void ReferenceUploadQueue::markStopped(const QString& id) {
    const int i = movable(id, UploadStatus::Queued);
    if (i < 0) {
        return;
    }
    // A stopped upload does not use up an attempt: a first try goes from 1 back to 0. The floor
    // keeps an item with no counted attempt from going negative.
    items_[i] = items_[i].copyWith({.status = UploadStatus::Queued,
                                    .updatedAt = clock_->now(),
                                    .attempts = std::max(0, items_[i].attempts - 1)});
    ++notifications;
}

void ReferenceUploadQueue::markDone(const QString& id) {
    const int i = movable(id, UploadStatus::Done);
    if (i < 0) {
        return;
    }
    items_[i] = items_[i].copyWith({.status = UploadStatus::Done,
                                    .updatedAt = clock_->now(),
                                    .clearNextRetryAt = true,
                                    .clearLastError = true});
    ++notifications;
}

void ReferenceUploadQueue::markFailed(const QString& id, const Failure& error) {
    const int i = movable(id, UploadStatus::Failed);
    if (i < 0) {
        return;
    }
    // The wait grows with the attempts: 10 s up to the first, then 30, 120 and 600 s, and 1800 s
    // from the fifth to the ninth. From the tenth on, only a kind that passes by itself gets
    // another retry time.
    const int n = items_[i].attempts;
    const TimePoint now = clock_->now();
    std::optional<TimePoint> retry;
    if (n < 10) {
        const int delay = n <= 1 ? 10 : n == 2 ? 30 : n == 3 ? 120 : n == 4 ? 600 : 1800;
        retry = now + seconds(delay);
    } else if (Failure::passesByItself(error.kind)) {
        retry = now + seconds(1800);  // the way is blocked: no end to the retries
    }
    // The explicit clear goes with an empty retry, so an item that had failed before does not keep
    // its earlier retry time.
    items_[i] = items_[i].copyWith({.status = UploadStatus::Failed,
                                    .updatedAt = now,
                                    .nextRetryAt = retry,
                                    .failure = error,
                                    .clearNextRetryAt = !retry});
    ++notifications;
}

void ReferenceUploadQueue::retryFailedNow() {
    bool any = false;
    for (UploadQueueItem& item : items_) {
        if (item.status != UploadStatus::Failed) {
            continue;
        }
        // Built afresh, not with copyWith, so that attempts and nextRetryAt fall back to their
        // defaults and the waits start over. The last error stays readable, and the kept createdAt
        // preserves the item's place in nextQueuedItem's order.
        UploadQueueItem fresh;
        fresh.id = item.id;
        fresh.path = item.path;
        fresh.fileName = item.fileName;
        fresh.sizeBytes = item.sizeBytes;
        fresh.modifiedMs = item.modifiedMs;
        fresh.status = UploadStatus::Settling;
        fresh.createdAt = item.createdAt;
        fresh.updatedAt = clock_->now();
        fresh.lastError = item.lastError;
        fresh.failureKind = item.failureKind;
        fresh.httpStatus = item.httpStatus;
        item = fresh;
        any = true;
    }
    if (any) {
        ++notifications;
    }
}

std::optional<UploadQueueItem> ReferenceUploadQueue::nextQueuedItem() const {
    std::optional<UploadQueueItem> best;
    for (const UploadQueueItem& item : items_) {
        // The strict comparison lets the item inserted first win when two share a createdAt.
        if (item.status == UploadStatus::Queued && (!best || item.createdAt < best->createdAt)) {
            best = item;
        }
    }
    return best;
}

std::optional<UploadQueueItem> ReferenceUploadQueue::nextProcessableItem() const {
    if (auto queued = nextQueuedItem()) {
        return queued;
    }
    const TimePoint now = clock_->now();
    std::optional<UploadQueueItem> best;
    for (const UploadQueueItem& item : items_) {
        const bool due = item.status == UploadStatus::Failed && item.nextRetryAt && *item.nextRetryAt <= now;
        // Due items are ordered by when they last changed, not by when they fell due: one that
        // failed at 0 s with a 600 s wait comes before one that failed at 100 s with a 10 s wait,
        // once both are due. The result is still Failed, and must pass through Settling and Queued
        // before markUploading accepts it.
        if (due && (!best || item.updatedAt < best->updatedAt)) {
            best = item;
        }
    }
    return best;
}

QList<UploadQueueItem> ReferenceUploadQueue::recentItems() const {
    QList<UploadQueueItem> copy = items_;
    // Sorts a copy, as items_ must stay in insertion order; the stable sort keeps that order among
    // equal times.
    std::stable_sort(copy.begin(), copy.end(), [](const UploadQueueItem& a, const UploadQueueItem& b) {
        return a.updatedAt > b.updatedAt;
    });
    return copy.mid(0, 20);
}

UploadCounters ReferenceUploadQueue::counters() const {
    UploadCounters counters;
    for (const UploadQueueItem& item : items_) {
        switch (item.status) {
            case UploadStatus::Settling:
            case UploadStatus::Queued:
            case UploadStatus::Held:
                ++counters.queued;
                break;
            case UploadStatus::Uploading:
                ++counters.uploading;
                break;
            case UploadStatus::Done:
                ++counters.done;
                break;
            case UploadStatus::Failed:
                ++counters.failed;
                break;
            case UploadStatus::AlreadyUploaded:
                ++counters.alreadyUploaded;
                break;
            case UploadStatus::NotPicked:
                ++counters.notPicked;
                break;
            case UploadStatus::NotSent:
                ++counters.notSent;
                break;
            // Superseded items are left out, so the counters can add up to less than the list's
            // size.
            case UploadStatus::Superseded:
                break;
        }
    }
    return counters;
}

bool ReferenceUploadQueue::hasFailedItems() const {
    return std::any_of(items_.begin(), items_.end(),
                       [](const UploadQueueItem& item) { return item.status == UploadStatus::Failed; });
}

}  // namespace quillmora::test
