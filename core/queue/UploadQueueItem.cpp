/*
 * Makes a changed copy of an item and converts its three failure fields to and from one Failure,
 * so that text, kind and HTTP status move together.
 */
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
        copy.failureKind.reset();
        copy.httpStatus.reset();
    } else if (changes.failure) {
        copy.setFailure(*changes.failure);
    }
    return copy;
}

std::optional<Failure> UploadQueueItem::failure() const {
    // A text alone reads back as kind Other, a kind alone with an empty text; a lone HTTP status
    // counts as no failure.
    if (!lastError && !failureKind) {
        return std::nullopt;
    }
    return Failure{failureKind.value_or(FailureKind::Other), httpStatus, lastError.value_or(QString())};
}

void UploadQueueItem::setFailure(const Failure& failure) {
    lastError = failure.detail;
    failureKind = failure.kind;
    httpStatus = failure.httpStatus;
}

}  // namespace quillmora
