#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "common/Clock.h"
#include "common/Failure.h"
#include "queue/UploadDestination.h"
#include "queue/UploadStatus.h"

namespace quillmora {

// What copyWith changes; absent optionals keep the old value, the clear flags remove one.
struct UploadQueueItemChanges {
    UploadStatus status;
    TimePoint updatedAt;
    std::optional<int> attempts = std::nullopt;
    std::optional<TimePoint> nextRetryAt = std::nullopt;
    std::optional<Failure> failure = std::nullopt;
    bool clearNextRetryAt = false;
    bool clearLastError = false;  // the failure as a whole
};

// One file the scanner reported; its id is the file's signature "path|size|modifiedMs".
struct UploadQueueItem {
    // Tries of one file before it waits for the user.
    static constexpr int kMaxAttempts = 10;

    QString id;
    QString path;
    QByteArray localPath;  // the path's bytes as the file system has them; opened, never `path`
    QString fileName;
    qint64 sizeBytes = 0;
    qint64 modifiedMs = 0;
    UploadStatus status = UploadStatus::Queued;
    int attempts = 0;
    TimePoint createdAt;
    TimePoint updatedAt;
    std::optional<TimePoint> nextRetryAt;
    // The last failure: its technical detail (for the tooltip and the log), its kind (what the screens
    // say) and the HTTP status when the service answered.
    std::optional<QString> lastError;
    std::optional<FailureKind> failureKind;
    std::optional<int> httpStatus;
    // Fixed when the item was queued; none for items queued before that was kept, which go where
    // the settings say.
    // The upload URL asked for this item, kept until it is done: a PUT whose answer never came goes
    // to the same URL again (where it replaces, not adds); empty when none was asked for yet.
    QString uploadUrl;
    std::optional<UploadDestination> destination;
    // Sent as a smaller copy made for the upload: the long side it was made for and its bytes (0 when
    // the original went, or nothing went yet).
    int sentLongSide = 0;
    qint64 sentBytes = 0;
    // The user chose to send the original after its copy could not be made.
    bool sendOriginal = false;

    UploadQueueItem copyWith(const UploadQueueItemChanges& changes) const;
    std::optional<Failure> failure() const;
    // Failed as often as a file is tried: no retry comes by itself.
    bool retriesUsedUp() const { return status == UploadStatus::Failed && attempts >= kMaxAttempts; }
    void setFailure(const Failure& failure);
};

}  // namespace quillmora
