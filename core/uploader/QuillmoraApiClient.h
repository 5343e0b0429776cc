#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "common/OpenedFile.h"
#include "http/HttpClient.h"
#include "ports/PhotoService.h"
#include "uploader/QuillmoraEvent.h"
#include "uploader/UploadUrlResponse.h"

namespace quillmora {

// The app's only way to the photo service: lists the events an API key may upload to, asks for a
// presigned upload URL and PUTs a file there. Every failure is a value: an exchange that gave no usable
// answer fails with its ServiceRequestError's kind and text, an answer that cannot be read with what is
// wrong in it, a file that cannot be opened as unreadable.
class QuillmoraApiClient : public PhotoService {
public:
    using Progress = HttpClient::Progress;

    explicit QuillmoraApiClient(QUrl baseUrl = defaultBaseUrl(), HttpClientOptions options = {});

    QCoro::Task<Result<QList<QuillmoraEvent>>> events(QString apiKey) override;
    QCoro::Task<Result<UploadUrlResponse>> uploadUrl(QString apiKey, QString linkId,
                                                     std::optional<QString> albumId, QString fileName,
                                                     qint64 takenAt) override;
    // The PUT alone, of a file the caller opened and checked, to an upload URL it asked for earlier.
    QCoro::Task<Result<void>> put(std::shared_ptr<const OpenedFile> file, QString path, QUrl url,
                                  Progress progress, std::shared_ptr<ContentDigest> digest,
                                  std::shared_ptr<const std::atomic<bool>> stop) override;

    static QUrl defaultBaseUrl();

    // Caps the speed of all file uploads together, those running included; 0 lifts the cap. The
    // service's own small requests are never held back.
    void setUploadRateLimit(qint64 bytesPerSecond) override;

    QCoro::Task<Result<QList<QuillmoraEvent>>> fetchEventsAndAlbums(QString apiKey);
    QCoro::Task<Result<UploadUrlResponse>> getUploadUrl(QString apiKey, QString linkId,
                                                        std::optional<QString> albumId, QString fileName,
                                                        qint64 takenAt);
    QCoro::Task<Result<void>> uploadLocalFile(QString apiKey, QString linkId, std::optional<QString> albumId,
                                              QString file, qint64 takenAt, Progress progress = {});
    QCoro::Task<Result<void>> uploadFileToPresignedUrl(QString file, QUrl url, Progress progress = {});

    static std::optional<QString> contentTypeFromExtension(const QString& path);
    // The type a PUT of this file to this URL carries.
    static QString chooseContentType(const QString& path, const QUrl& url);
    // An upload URL that would send the file in clear although the service speaks https (a loopback
    // address aside, where the bytes never leave the machine).
    static bool isDowngrade(const QUrl& service, const QUrl& upload);
    // Base URL and path joined, "//" collapsed after the scheme, dot segments resolved.
    QUrl serviceUrl(const QString& path) const;

private:
    // Static, with everything it needs as values: a PUT may outlive the client that started it.
    static QCoro::Task<Result<void>> putFile(HttpClientOptions options,
                                             std::shared_ptr<const OpenedFile> file, QString path, QUrl url,
                                             Progress progress, std::shared_ptr<ContentDigest> digest = {},
                                             std::shared_ptr<const std::atomic<bool>> stop = {});
    // Opens without following a symbolic link.
    static QCoro::Task<Result<std::shared_ptr<const OpenedFile>>> openFile(QString file);
    // Sends a service request; yields the decoded JSON object or absent.
    static QCoro::Task<Result<std::optional<QJsonObject>>> exchange(std::shared_ptr<HttpClient> http,
                                                                    HttpRequest request);

    QUrl baseUrl_;
    HttpClientOptions options_;
    std::shared_ptr<HttpClient> http_;
};

}  // namespace quillmora
