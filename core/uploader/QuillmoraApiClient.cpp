/*
 * Talks to the service over HTTP: it lists events and albums, asks for an upload URL and sends a
 * file to such a URL with a PUT. Service requests run through exchange(), which hands back the
 * answer's JSON object, and PUTs through putFile(); both leave it to sendChecked() to turn
 * transport errors and bad statuses into failures. uploadLocalFile() chains the steps: upload URL,
 * downgrade check, opening, PUT. Requests share one send budget and one connection cache, and the
 * coroutines take what they need from the members before they first wait.
 */
#include "uploader/QuillmoraApiClient.h"

#include <qcoro/qcorofuture.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QtConcurrent>
#include <cerrno>

#include "common/BuildConfig.h"
#include "common/FileSystemError.h"
#include "http/HttpSharedCache.h"
#include "http/HttpTransportError.h"
#include "http/SendRateBudget.h"
#include "uploader/ServiceRequestError.h"

namespace quillmora {

namespace {

// Kinds without a counterpart fall out of the switch to UploadFailed. There is no default label,
// so a compiler that checks enum switches can point out a kind added later.
FailureKind failureKindOf(HttpTransportError::Kind kind) {
    using Kind = HttpTransportError::Kind;
    switch (kind) {
        case Kind::ConnectFailed:
        case Kind::ConnectTimedOut:
            return FailureKind::Unreachable;
        case Kind::Stalled:
            return FailureKind::Stalled;
        case Kind::RedirectRefused:
            return FailureKind::RedirectRefused;
        case Kind::Certificate:
            return FailureKind::Certificate;
        case Kind::ConnectionBroke:
            return FailureKind::ConnectionBroke;
        case Kind::BodyFileFailed:
        case Kind::BadRequest:
        case Kind::Stopped:
        case Kind::Other:
            break;
    }
    return FailureKind::UploadFailed;
}

// The two connect errors have a service kind of their own, which is enough to tell them apart. The
// others share Other, so the failure kind carries the difference: a stalled transfer becomes Other
// with FailureKind::Stalled.
ServiceRequestError fromTransport(const HttpTransportError& error) {
    using Kind = HttpTransportError::Kind;
    const std::optional<QString> cause =
        error.cause().isEmpty() ? std::nullopt : std::optional<QString>(error.cause());
    switch (error.kind()) {
        case Kind::ConnectFailed:
            return ServiceRequestError(ServiceErrorKind::ConnectFailed, std::nullopt, std::nullopt,
                                       error.message());
        case Kind::ConnectTimedOut:
            return ServiceRequestError(ServiceErrorKind::ConnectTimedOut, std::nullopt, std::nullopt,
                                       error.message());
        default:
            return ServiceRequestError(ServiceErrorKind::Other, std::nullopt, std::nullopt, error.message(),
                                       cause, failureKindOf(error.kind()));
    }
}

// The body is empty when only the status was asked for, or when decoding gave none; readers must
// test it before use.
struct Answer {
    HttpResponse response;
    std::optional<ResponseBody> body;
};

// A refused key whose answer says it is disabled is told apart: the user needs another key, not to
// type this one again.
Failure badStatus(int status, std::optional<ResponseBody> body) {
    // Worked out before the body is moved into the error below, after which its message could no
    // longer be read here. Both the status and the text must fit: a 403 saying "Key Disabled"
    // counts, a 500 with the same words does not.
    const bool disabled = (status == 401 || status == 403) && body &&
                          body->serviceMessage().contains(QLatin1StringView("disabled"), Qt::CaseInsensitive);
    Failure failure =
        ServiceRequestError(ServiceErrorKind::BadStatus, status, std::move(body),
                            QStringLiteral("The service answered with status code %1").arg(status))
            .failure();
    if (disabled) {
        // Only the kind is replaced; the rest of the failure stays as the error made it.
        failure.kind = FailureKind::KeyDisabled;
    }
    return failure;
}

// Sends the request; an answer outside 200–299 fails as a bad status, its body decoded first. With
// statusOnly, a 2xx answer is success whatever its body, which is not decoded.
QCoro::Task<Result<Answer>> sendChecked(std::shared_ptr<HttpClient> http, HttpRequest request,
                                        HttpClient::Progress progress = {}, bool statusOnly = false) {
    HttpOutcome outcome = co_await http->send(std::move(request), std::move(progress));
    if (outcome.error) {
        co_return fromTransport(*outcome.error).failure();
    }
    // Dereferenced only after the error test above: an outcome without an error is taken to hold a
    // response.
    HttpResponse response = std::move(*outcome.response);
    const bool success = response.statusCode >= 200 && response.statusCode <= 299;
    // Leaves before the decoding step, so a body that cannot be decoded does not turn a successful
    // PUT into a failure.
    if (success && statusOnly) {
        co_return Answer{std::move(response), std::nullopt};
    }
    // Decoding comes before the status test because badStatus() looks for the service's message in
    // the body. An answer that cannot be decoded therefore fails as such, whatever its status.
    Result<std::optional<ResponseBody>> body = ResponseBody::decode(response.contentType, response.body);
    if (!body) {
        co_return ServiceRequestError(ServiceErrorKind::Other, std::nullopt, std::nullopt,
                                      QStringLiteral("The answer could not be decoded"),
                                      body.failure().detail)
            .failure();
    }
    if (!success) {
        co_return badStatus(response.statusCode, std::move(body.value()));
    }
    co_return Answer{std::move(response), std::move(body.value())};
}

// An upload URL that would send the file in clear from an https service is not used.
std::optional<Failure> downgradeRefusal(const QUrl& service, const QUrl& upload) {
    // An empty result means the upload may go on. A refusal uses the same failure kind as a
    // refused redirect.
    if (!QuillmoraApiClient::isDowngrade(service, upload)) {
        return std::nullopt;
    }
    return ServiceRequestError(ServiceErrorKind::Other, std::nullopt, std::nullopt,
                               QStringLiteral("Refused an upload URL without encryption (http) from an "
                                              "https service"),
                               std::nullopt, FailureKind::RedirectRefused)
        .failure();
}

QString lastComponent(const QString& path) {
    // Without a slash lastIndexOf() gives -1, so the cut starts at 0 and "photo.jpg" stays whole;
    // "/a/photo.jpg" gives "photo.jpg".
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A JSON string literal, compact, non-ASCII as UTF-8.
QByteArray jsonString(const QString& text) {
    // A JSON document needs an array or object at its top, so the text is wrapped in an array to
    // get Qt's escaping, and the two brackets are then cut off: a"b becomes ["a\"b"] and then
    // "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Form decoding: "+" is a blank, percent escapes are decoded.
QString formDecoded(QByteArray value) {
    // Must come before the percent decoding, or an escaped plus would be lost: "image/svg%2Bxml"
    // has to end as "image/svg+xml", not with a blank in it.
    value.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
}

// "type/subtype" with optional "; name=value" parameters (tokens or quoted strings), in printable ASCII.
bool isMediaType(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        R"(^[!#$%&'*+.^_`|~0-9A-Za-z-]+/[!#$%&'*+.^_`|~0-9A-Za-z-]+)"
        R"((?:[ \t]*;[ \t]*[!#$%&'*+.^_`|~0-9A-Za-z-]+=(?:[!#$%&'*+.^_`|~0-9A-Za-z-]+|"(?:[^"\\]|\\.)*"))*$)"));
    constexpr qsizetype kLongest = 255;
    if (text.size() > kLongest) {
        return false;
    }
    // Runs before the pattern because "$" also matches just before a final line break, and a
    // quoted parameter value could hold one. A tab is let through, since the pattern allows it
    // around ";".
    for (const QChar c : text) {
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() >= 0x7F) {
            return false;
        }
    }
    return form.match(text).hasMatch();
}

}  // namespace

QuillmoraApiClient::QuillmoraApiClient(QUrl baseUrl, HttpClientOptions options)
    : baseUrl_(std::move(baseUrl)), options_(std::move(options)) {
    // A budget or cache given by the caller is kept, so several clients can share one; otherwise
    // the client makes its own. From here on both pointers are set.
    if (!options_.sendBudget) {
        options_.sendBudget = std::make_shared<SendRateBudget>();
    }
    if (!options_.sharedCache) {
        // One cache for the service requests and the PUTs: kept-alive connections per origin.
        options_.sharedCache = std::make_shared<HttpSharedCache>();
    }
    // Made last, when the options are complete. putFile() builds further clients from copies of
    // the same options, and these point to the same budget and cache.
    http_ = std::make_shared<HttpClient>(options_);
}

void QuillmoraApiClient::setUploadRateLimit(qint64 bytesPerSecond) {
    // The rate is set on the shared budget object, not stored in the options, so the option copies
    // held by running PUTs refer to the changed budget as well.
    options_.sendBudget->setRate(bytesPerSecond);
}

QUrl QuillmoraApiClient::defaultBaseUrl() {
    return QUrl(QString::fromUtf8(build::kApiBaseUrl));
}

QUrl QuillmoraApiClient::serviceUrl(const QString& path) const {
    QString joined = baseUrl_.toString() + path;
    const qsizetype schemeEnd = joined.indexOf(QStringLiteral("://"));
    // The slashes of "://" are left out of the clean-up, which would otherwise break the scheme.
    const qsizetype from = schemeEnd < 0 ? 0 : schemeEnd + 3;
    QString rest = joined.mid(from);
    // One pass is not enough: it turns "///" into "//", which needs another.
    while (rest.contains(QStringLiteral("//"))) {
        rest.replace(QStringLiteral("//"), QStringLiteral("/"));
    }
    return QUrl(joined.left(from) + rest).adjusted(QUrl::NormalizePathSegments);
}

QCoro::Task<Result<std::optional<QJsonObject>>> QuillmoraApiClient::exchange(std::shared_ptr<HttpClient> http,
                                                                             HttpRequest request) {
    auto sending = sendChecked(http, std::move(request));
    Result<Answer> answer = co_await std::move(sending);
    if (!answer) {
        co_return answer.failure();
    }
    const std::optional<ResponseBody>& body = answer.value().body;
    // An answer without a body is a success with an empty value, and the caller decides what that
    // means: getUploadUrl() makes it a failure, fetchEventsAndAlbums() hands it to mapEvents().
    if (!body) {
        co_return std::optional<QJsonObject>();
    }
    // Even a 2xx answer fails here when it is plain text or a JSON array.
    if (!body->isJson || !body->json.isObject()) {
        co_return ServiceRequestError(ServiceErrorKind::Other, std::nullopt, std::nullopt,
                                      QStringLiteral("The service's answer is not a JSON object"))
            .failure();
    }
    co_return std::optional(body->json.toObject());
}

QCoro::Task<Result<QList<QuillmoraEvent>>> QuillmoraApiClient::fetchEventsAndAlbums(QString apiKey) {
    // The local pointer keeps the HTTP client alive for the second try, when this object may
    // already be gone.
    auto http = http_;
    HttpRequest request;
    request.method = "GET";
    request.url = serviceUrl(QStringLiteral("/geteventsandalbums"));
    request.headers = {{"authorization", "Bearer " + apiKey.toUtf8()}};
    // The request is copied, not moved, because it may be sent again with other headers.
    auto asking = exchange(http, request);
    Result<std::optional<QJsonObject>> answer = co_await std::move(asking);
    // A transport error brings no status, so the comparison is false and no second request
    // follows; a 403 is not retried either. The new headers replace the old ones, so the second
    // try carries no bearer token.
    if (!answer && answer.failure().httpStatus == 401) {
        // Some keys are accepted only in the service's own header; one more try, then the answer stands.
        request.headers = {{"x-api-key", apiKey.toUtf8()}};
        auto again = exchange(http, request);
        answer = co_await std::move(again);
    }
    if (!answer) {
        co_return answer.failure();
    }
    co_return QuillmoraEvent::mapEvents(answer.value());
}

QCoro::Task<Result<UploadUrlResponse>> QuillmoraApiClient::getUploadUrl(QString apiKey, QString linkId,
                                                                        std::optional<QString> albumId,
                                                                        QString fileName, qint64 takenAt) {
    auto http = http_;
    // Members in this order, "albumId" last and only when there is one; QJsonObject would sort them.
    QByteArray json = "{\"apiKey\":" + jsonString(apiKey) + ",\"linkId\":" + jsonString(linkId) +
                      ",\"fileName\":" + jsonString(fileName) + ",\"takenAt\":" + QByteArray::number(takenAt);
    // A missing and an empty album id are treated alike: the member is left out instead of being
    // sent as an empty string.
    if (albumId && !albumId->isEmpty()) {
        json += ",\"albumId\":" + jsonString(*albumId);
    }
    json += '}';

    HttpRequest request;
    request.method = "POST";
    request.url = serviceUrl(QStringLiteral("/getuploadurl"));
    request.headers = {{"authorization", "Bearer " + apiKey.toUtf8()}, {"content-type", "application/json"}};
    request.body = json;
    request.bodyCarriesCredential = true;  // "apiKey" is in it
    auto asking = exchange(http, std::move(request));
    const Result<std::optional<QJsonObject>> answer = co_await std::move(asking);
    if (!answer) {
        co_return answer.failure();
    }
    // exchange() can succeed without an object, and the dereference below needs one.
    if (!answer.value()) {
        co_return Failure{FailureKind::Other, std::nullopt, QStringLiteral("The service sent no upload URL")};
    }
    co_return UploadUrlResponse::fromJson(*answer.value());
}

bool QuillmoraApiClient::isDowngrade(const QUrl& service, const QUrl& upload) {
    // Only the step from https to http counts. An http service may name an http upload URL, and
    // schemes other than these two pass here but are refused by putFile().
    if (service.scheme() != QLatin1StringView("https") || upload.scheme() != QLatin1StringView("http")) {
        return false;
    }
    const QString host = upload.host().toLower();
    static const QRegularExpression ipv4Loopback(QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    const bool loopback = host == QLatin1StringView("localhost") || host == QLatin1StringView("::1") ||
                          ipv4Loopback.match(host).hasMatch();
    return !loopback;
}

QCoro::Task<Result<std::shared_ptr<const OpenedFile>>> QuillmoraApiClient::openFile(QString file) {
    const QByteArray localPath = QFile::encodeName(file);
    // Opening runs on a pool thread, so a slow disk does not hold up the awaiting thread. errno
    // belongs to the thread that failed, which is why the attempt brings its error number back.
    auto opening = QtConcurrent::run(&OpenedFile::attempt, localPath, QByteArray());
    const OpenedFile::Attempt opened = co_await opening;
    if (!opened.file) {
        co_return Failure{
            FailureKind::FileUnreadable, std::nullopt,
            FileSystemError::fromErrno(QStringLiteral("Cannot open file"), file, opened.errorNumber).text(),
            file};
    }
    co_return std::shared_ptr<const OpenedFile>(opened.file);
}

QCoro::Task<Result<void>> QuillmoraApiClient::uploadLocalFile(QString apiKey, QString linkId,
                                                              std::optional<QString> albumId, QString file,
                                                              qint64 takenAt, Progress progress) {
    // Copies: the client may be gone when the exchange resumes.
    const HttpClientOptions options = options_;
    const QUrl service = baseUrl_;
    // getUploadUrl() reads the members only before its first wait, so it too can finish without
    // the client. The service gets just the file's name, not its folder.
    auto asking = getUploadUrl(apiKey, linkId, albumId, lastComponent(file), takenAt);
    const Result<UploadUrlResponse> target = co_await std::move(asking);
    if (!target) {
        co_return target.failure();
    }
    // Checked before the file is opened: a refused URL costs no file access, and no byte is sent.
    if (std::optional<Failure> refused = downgradeRefusal(service, target.value().uploadUrl)) {
        co_return *refused;
    }
    // The file is opened only once there is a URL to send it to, so an unreadable file is reported
    // after the service has been asked.
    auto opening = openFile(file);
    const Result<std::shared_ptr<const OpenedFile>> opened = co_await std::move(opening);
    if (!opened) {
        co_return opened.failure();
    }
    auto putting = putFile(options, opened.value(), file, target.value().uploadUrl, std::move(progress));
    co_return co_await std::move(putting);
}

QCoro::Task<Result<QList<QuillmoraEvent>>> QuillmoraApiClient::events(QString apiKey) {
    // Hands on the task itself instead of awaiting it, so results and failures are those of
    // fetchEventsAndAlbums().
    return fetchEventsAndAlbums(std::move(apiKey));
}

QCoro::Task<Result<UploadUrlResponse>> QuillmoraApiClient::uploadUrl(QString apiKey, QString linkId,
                                                                     std::optional<QString> albumId,
                                                                     QString fileName, qint64 takenAt) {
    return getUploadUrl(std::move(apiKey), std::move(linkId), std::move(albumId), std::move(fileName),
                        takenAt);
}

// For a caller that already holds the open file and the URL. The path serves only to choose the
// content type; the bytes come from the opened file.
QCoro::Task<Result<void>> QuillmoraApiClient::put(std::shared_ptr<const OpenedFile> file, QString path,
                                                  QUrl url, Progress progress,
                                                  std::shared_ptr<ContentDigest> digest,
                                                  std::shared_ptr<const std::atomic<bool>> stop) {
    // The members are read here and in the putFile() call, both before the first wait, so no local
    // copies are needed: putFile() takes its options by value.
    if (std::optional<Failure> refused = downgradeRefusal(baseUrl_, url)) {
        co_return *refused;
    }
    auto putting = putFile(options_, std::move(file), path, std::move(url), std::move(progress),
                           std::move(digest), std::move(stop));
    co_return co_await std::move(putting);
}

QCoro::Task<Result<void>> QuillmoraApiClient::uploadFileToPresignedUrl(QString file, QUrl url,
                                                                       Progress progress) {
    // Copied before the wait for the file, after which the members may be gone.
    const HttpClientOptions options = options_;
    auto opening = openFile(file);
    const Result<std::shared_ptr<const OpenedFile>> opened = co_await std::move(opening);
    if (!opened) {
        co_return opened.failure();
    }
    auto putting = putFile(options, opened.value(), file, std::move(url), std::move(progress));
    co_return co_await std::move(putting);
}

// Works from its arguments alone, so a PUT can outlast the client that started it. The digest and
// the stop flag are handed on to the request unchanged.
QCoro::Task<Result<void>> QuillmoraApiClient::putFile(HttpClientOptions options,
                                                      std::shared_ptr<const OpenedFile> file, QString path,
                                                      QUrl url, Progress progress,
                                                      std::shared_ptr<ContentDigest> digest,
                                                      std::shared_ptr<const std::atomic<bool>> stop) {
    const QString contentType = chooseContentType(path, url);
    // A relative URL has an empty scheme and fails here, before a client is made or anything is
    // sent.
    if (url.scheme() != QLatin1StringView("http") && url.scheme() != QLatin1StringView("https")) {
        co_return ServiceRequestError(ServiceErrorKind::Other, std::nullopt, std::nullopt,
                                      QStringLiteral("The upload URL is not an absolute http or https URL"))
            .failure();
    }

    // A client of its own: the PUT goes to another host and must carry none of the service's state
    // (only the connection cache is shared, so PUTs to one storage reuse their connection).
    auto http = std::make_shared<HttpClient>(options);
    HttpRequest request;
    request.method = "PUT";
    // Resolves "." and ".." in the path only; the query, where a presigned URL carries its
    // signature, stays as it came.
    request.url = url.adjusted(QUrl::NormalizePathSegments);
    request.headers = {{"content-type", contentType.toUtf8()}};
    // The size must be read before the next line moves the file pointer away and leaves it null.
    request.bodyLength = file->identity().sizeBytes;
    request.bodyFile = std::move(file);
    request.bodyDigest = std::move(digest);
    request.discardResponseBody = true;
    request.stop = std::move(stop);
    // The last argument makes a 2xx status enough, in keeping with discardResponseBody above.
    auto sending = sendChecked(http, std::move(request), std::move(progress), true);
    const Result<Answer> answer = co_await std::move(sending);
    if (!answer) {
        co_return answer.failure();
    }
    co_return Result<void>();
}

std::optional<QString> QuillmoraApiClient::contentTypeFromExtension(const QString& path) {
    // The folder part goes first, so that a dot in it does not count: "/a.b/file" has no
    // extension.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Covers a name without a dot (-1) and one that merely starts with a dot (0), such as ".png",
    // which is a hidden file's name and not an extension.
    if (dot <= 0) {
        return std::nullopt;
    }
    const QString extension = name.mid(dot).toLower();
    if (extension == QLatin1StringView(".jpg") || extension == QLatin1StringView(".jpeg")) {
        return QStringLiteral("image/jpeg");
    }
    if (extension == QLatin1StringView(".png")) {
        return QStringLiteral("image/png");
    }
    if (extension == QLatin1StringView(".svg")) {
        return QStringLiteral("image/svg+xml");
    }
    if (extension == QLatin1StringView(".mp4")) {
        return QStringLiteral("video/mp4");
    }
    if (extension == QLatin1StringView(".mov")) {
        return QStringLiteral("video/quicktime");
    }
    return std::nullopt;
}

// Tries the sources in a fixed order: the URL's own Content-Type parameter, the MIME database, the
// short table above and at last the general binary type. The result is never empty.
QString QuillmoraApiClient::chooseContentType(const QString& path, const QUrl& url) {
    std::optional<QString> fromQuery;
    // Split while still encoded, so an escaped "&" or "=" inside a value does not cut it in two.
    // Names and values are decoded afterwards, piece by piece.
    const QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
    for (const QByteArray& pair : query.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        if (formDecoded(name) == QLatin1StringView("Content-Type")) {
            // A repeated parameter overwrites the earlier one, so the last counts. A name without
            // "=" gives an empty text, which isMediaType() refuses, and the choice moves on to the
            // extension.
            fromQuery = equals < 0 ? QString() : formDecoded(pair.mid(equals + 1));
        }
    }
    // The value goes into the PUT's head: only a well-formed media type, never a line break of its own.
    if (fromQuery && isMediaType(*fromQuery)) {
        return *fromQuery;
    }
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        static const QMimeDatabase database;
        // The lookup uses a made-up name with the last extension in lower case, so the rest of the
        // real name has no say: "a.tar.GZ" is looked up as "file.gz".
        const QList<QMimeType> types =
            database.mimeTypesForFileName(QStringLiteral("file.") + path.mid(dot + 1).toLower());
        // An extension the database does not know gives an empty list and leads on to the table;
        // if several types fit, the first is taken.
        if (!types.isEmpty()) {
            return types.first().name();
        }
    }
    return contentTypeFromExtension(path).value_or(QStringLiteral("application/octet-stream"));
}

}  // namespace quillmora
