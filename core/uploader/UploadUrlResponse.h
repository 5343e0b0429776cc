#pragma once

#include <QJsonObject>
#include <QUrl>

#include "common/Result.h"

namespace quillmora {

struct UploadUrlResponse {
    QUrl uploadUrl;

    // Fails when "uploadUrl" is missing, not a string or not a URI reference.
    static Result<UploadUrlResponse> fromJson(const QJsonObject& object);
};

}  // namespace quillmora
