#include "queue/UploadQueueItem.h"

namespace quillmora {

UploadQueueItem UploadQueueItem::copyWith(const UploadQueueItemChanges& changes) const {
    UploadQueueItem copy = *this;
    copy.status = changes.status;
    copy.updatedAt = changes.updatedAt;
    if (changes.attempts) {
        copy.attempts = *changes.attempts;
    }
    if (changes.clearNextRetryAt) {
        copy.nextRetryAt.reset();
    } else if (changes.nextRetryAt) {
        copy.nextRetryAt = changes.nextRetryAt;
    }
    if (changes.clearLastError) {
        copy.lastError.reset();
    } else if (changes.lastError) {
        copy.lastError = changes.lastError;
    }
    return copy;
}

}  // namespace quillmora
