#pragma once

#include <QJsonObject>
#include <QUrl>

namespace quillmora {

struct UploadUrlResponse {
    QUrl uploadUrl;

    // Throws ServiceReadError when "uploadUrl" is missing, not a string or not a URI reference.
    static UploadUrlResponse fromJson(const QJsonObject& object);
};

}  // namespace quillmora
