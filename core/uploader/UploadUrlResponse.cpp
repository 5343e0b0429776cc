/*
 * Reads the upload URL out of the service's answer, or fails with a text that says what is wrong
 * with it.
 */
#include "uploader/UploadUrlResponse.h"

namespace quillmora {

Result<UploadUrlResponse> UploadUrlResponse::fromJson(const QJsonObject& object) {
    const QJsonValue value = object.value(QLatin1StringView("uploadUrl"));
    // False for a missing member as well as for null or a number, since none of them is a string.
    if (!value.isString()) {
        return Failure{FailureKind::Other, std::nullopt,
                       QStringLiteral("The answer has no text \"uploadUrl\"")};
    }
    // StrictMode takes the text as it stands, where the default mode would try to repair mistakes
    // in it.
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid()) {
        return Failure{FailureKind::Other, std::nullopt,
                       QStringLiteral("The upload URL is not a valid URI: ") + url.errorString()};
    }
    return UploadUrlResponse{url};
}

}  // namespace quillmora
