#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "common/Result.h"
#include "uploader/QuillmoraEvent.h"
#include "uploader/UploadUrlResponse.h"

namespace quillmora {

class ContentDigest;
class OpenedFile;

// The photo service as the uploads need it: the events a key opens, an upload URL for a file, the PUT
// of a file there. Every failure comes back as a value.
class PhotoService {
public:
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    virtual ~PhotoService() = default;

    // Caps the speed of all file uploads together, those running included; 0 lifts the cap.
    virtual void setUploadRateLimit(qint64 bytesPerSecond) = 0;
    virtual QCoro::Task<Result<QList<QuillmoraEvent>>> events(QString apiKey) = 0;
    virtual QCoro::Task<Result<UploadUrlResponse>> uploadUrl(QString apiKey, QString linkId,
                                                             std::optional<QString> albumId, QString fileName,
                                                             qint64 takenAt) = 0;
    // The bytes come from the opened file's descriptor only; `path` names it (its content type).
    // `digest`, when given, is fed with the bytes sent; setting `stop` ends the PUT at once.
    virtual QCoro::Task<Result<void>> put(std::shared_ptr<const OpenedFile> file, QString path, QUrl url,
                                          Progress progress, std::shared_ptr<ContentDigest> digest,
                                          std::shared_ptr<const std::atomic<bool>> stop) = 0;
};

}  // namespace quillmora
