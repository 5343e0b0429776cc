/*
 * Decodes the bytes of an answer by its content type and picks the service's words out of the
 * result. decode asks isJsonMediaType which way to go and fills either json or text, with isJson
 * telling which; serviceMessage relies on that flag to read the right one.
 */
#include "uploader/ResponseBody.h"

#include <QJsonObject>

#include "uploader/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

namespace quillmora {

bool ResponseBody::isJsonMediaType(const QByteArray& contentType) {
    // Parameters and case do not count: "Application/JSON; charset=utf-8" is compared as
    // "application/json".
    const QByteArray mediaType = contentType.split(';').first().trimmed().toLower();
    const qsizetype slash = mediaType.indexOf('/');
    // Exactly one slash with something on both sides is required, so "/json", "application/" and
    // "a/b+json/c" are refused before the suffix test, which would let "application/problem+json"
    // through.
    if (slash <= 0 || slash == mediaType.size() - 1 || mediaType.count('/') != 1) {
        return false;
    }
    return mediaType == "application/json" || mediaType == "text/json" || mediaType.endsWith("+json");
}

Result<std::optional<ResponseBody>> ResponseBody::decode(const QByteArray& contentType,
                                                         const QByteArray& body) {
    if (body.isEmpty()) {
        return std::optional<ResponseBody>();
    }
    ResponseBody decoded;
    if (isJsonMediaType(contentType)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(body);
        // The decoder puts replacement characters for bad bytes and goes on, so the error has to
        // be asked for after decoding.
        if (utf8.hasError()) {
            return Failure{FailureKind::Other, std::nullopt, QStringLiteral("The answer is not valid UTF-8")};
        }
        // Wrapped in an array so that scalars at the top level parse too.
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]", &error);
        // The size check is needed because of the wrapping: a body of 1,2 becomes the valid array
        // [1,2], and one of blanks only becomes an empty array. Neither is a single JSON value.
        if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
            return Failure{FailureKind::Other, std::nullopt,
                           QStringLiteral("The answer is not valid JSON: ") + error.errorString()};
        }
        decoded.isJson = true;
        decoded.json = document.array().first();
        return std::optional(std::move(decoded));
    }
    decoded.text = QString::fromUtf8(body);
    if (decoded.text.isEmpty()) {
        return std::optional<ResponseBody>();
    }
    return std::optional(std::move(decoded));
}

QString ResponseBody::serviceMessage() const {
    if (!isJson) {
        return text;
    }
    if (json.isObject()) {
        const QJsonObject object = json.toObject();
        const QJsonValue error = object.value(QLatin1StringView("error"));
        // Only a missing or null "error" gives way to "message"; an "error" of any other value is
        // taken as it is.
        const QJsonValue chosen =
            (error.isUndefined() || error.isNull()) ? object.value(QLatin1StringView("message")) : error;
        return JsonText::of(chosen);
    }
    return JsonText::of(json);
}

}  // namespace quillmora
