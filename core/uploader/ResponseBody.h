#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <optional>

#include "common/Result.h"

namespace quillmora {

// A decoded answer body: JSON when the answer said so, text otherwise.
struct ResponseBody {
    bool isJson = false;
    QJsonValue json;
    QString text;

    // Empty bodies decode to absent. Fails for malformed JSON or UTF-8 in a JSON body.
    static Result<std::optional<ResponseBody>> decode(const QByteArray& contentType, const QByteArray& body);
    static bool isJsonMediaType(const QByteArray& contentType);
    // The service's own words in an error answer: its "error" member (else "message") when JSON, the
    // text otherwise; "" when there are none.
    QString serviceMessage() const;
};

}  // namespace quillmora
