/*
 * Turns the service's JSON answer into a checked upload URL, or throws ServiceReadError with the
 * reason.
 */
#include "uploader/UploadUrlResponse.h"

#include "uploader/ServiceReadError.h"

namespace quillmora {

UploadUrlResponse UploadUrlResponse::fromJson(const QJsonObject& object) {
    const QJsonValue value = object.value(QLatin1StringView("uploadUrl"));
    if (!value.isString()) {
        throw ServiceReadError(QStringLiteral("The answer has no text \"uploadUrl\""));
    }
    // StrictMode reports malformed text as an error, where the default mode would quietly repair
    // it.
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid()) {
        throw ServiceReadError(QStringLiteral("The upload URL is not a valid URI: ") + url.errorString());
    }
    return UploadUrlResponse{url};
}

}  // namespace quillmora
