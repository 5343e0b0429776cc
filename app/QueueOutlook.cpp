/*
 * Answers from the queue on request and keeps nothing itself. The first finished item in
 * recentItems() decides: a wait is reported only if that item failed, has a retry time and failed
 * for a reason that passes by itself.
 */
#include "app/QueueOutlook.h"

#include "queue/UploadQueueRepository.h"

namespace quillmora {

std::optional<UploadQueueItem> QueueOutlook::latestOutcome(const UploadQueueRepository& queue) {
    for (const UploadQueueItem& item : queue.recentItems()) {
        if (item.status == UploadStatus::Done || item.status == UploadStatus::Failed) {
            return item;
        }
    }
    return std::nullopt;
}

std::optional<QueueOutlook::RetryWait> QueueOutlook::retryWait(const UploadQueueRepository& queue) {
    const std::optional<UploadQueueItem> latest = latestOutcome(queue);
    // A Done item found first ends the wait, even when older items are still failed.
    if (!latest || latest->status != UploadStatus::Failed || !latest->nextRetryAt) {
        return std::nullopt;
    }
    const std::optional<Failure> failure = latest->failure();
    if (!failure || !Failure::passesByItself(failure->kind)) {
        return std::nullopt;
    }
    // The soonest try of any item: that is when uploads move again, unless the service answers first.
    return RetryWait{failure->kind, queue.nextRetryTime().value_or(*latest->nextRetryAt)};
}

}  // namespace quillmora
