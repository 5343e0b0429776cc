#pragma once

#include <optional>

#include "common/Clock.h"
#include "common/Failure.h"
#include "queue/UploadQueueItem.h"

namespace quillmora {

class UploadQueueRepository;

// What the queue's latest outcomes say about uploads right now: going through, failing, or waiting for
// the network or the service.
class QueueOutlook {
public:
    // The latest upload failed because the network or the service was in the way and will be tried
    // again: waiting, not failing. What was in the way, and when the next try is due.
    struct RetryWait {
        FailureKind kind = FailureKind::Unreachable;
        TimePoint nextTry;
    };

    // The latest finished upload (done or failed).
    static std::optional<UploadQueueItem> latestOutcome(const UploadQueueRepository& queue);
    static std::optional<RetryWait> retryWait(const UploadQueueRepository& queue);
};

}  // namespace quillmora
