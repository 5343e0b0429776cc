#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <deque>
#include <vector>

#include "ports/PhotoService.h"

namespace quillmora::test {

// The photo service as the pipeline sees it, answering at once from what a test lined up (every call
// succeeds otherwise). PUTs read the whole file through the descriptor they are given, as the real
// client does, and can be held until released or stopped.
class FakePhotoService final : public PhotoService {
public:
    struct Put {
        QString path;
        QUrl url;
        QByteArray bytes;
    };

    // Taken one per call, in order; an empty line-up answers with success.
    std::deque<Result<QList<QuillmoraEvent>>> eventAnswers;
    std::deque<Result<UploadUrlResponse>> urlAnswers;
    std::deque<Result<void>> putAnswers;
    // While set, a PUT waits (for its stop, or until this is cleared) before it answers.
    bool holdPuts = false;

    std::vector<QString> urlRequests;  // the file names asked for
    std::vector<Put> puts;             // those that ended with success
    int eventRequests = 0;
    qint64 rateLimit = 0;

    void setUploadRateLimit(qint64 bytesPerSecond) override { rateLimit = bytesPerSecond; }
    QCoro::Task<Result<QList<QuillmoraEvent>>> events(QString apiKey) override;
    QCoro::Task<Result<UploadUrlResponse>> uploadUrl(QString apiKey, QString linkId,
                                                     std::optional<QString> albumId, QString fileName,
                                                     qint64 takenAt) override;
    QCoro::Task<Result<void>> put(std::shared_ptr<const OpenedFile> file, QString path, QUrl url,
                                  Progress progress, std::shared_ptr<ContentDigest> digest,
                                  std::shared_ptr<const std::atomic<bool>> stop) override;

    // A failure as the real client reports an answer outside 2xx.
    static Failure answered(int status);
};

}  // namespace quillmora::test
