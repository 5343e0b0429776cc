#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "common/Clock.h"
#include "queue/UploadStatus.h"

namespace quillmora {

// What copyWith changes; absent optionals keep the old value, the clear flags remove one.
struct UploadQueueItemChanges {
    UploadStatus status;
    TimePoint updatedAt;
    std::optional<int> attempts = std::nullopt;
    std::optional<TimePoint> nextRetryAt = std::nullopt;
    std::optional<QString> lastError = std::nullopt;
    bool clearNextRetryAt = false;
    bool clearLastError = false;
};

// One file the scanner reported; its id is the file's signature "path|size|modifiedMs".
struct UploadQueueItem {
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
    std::optional<QString> lastError;

    UploadQueueItem copyWith(const UploadQueueItemChanges& changes) const;
};

}  // namespace quillmora
