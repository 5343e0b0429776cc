#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>

namespace quillmora {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;  // names in lower case

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;                  // sent as is, unless bodyFile is set
    std::optional<QString> bodyFile;  // streamed from disk with its length announced up front
    qint64 bodyLength = 0;            // length of bodyFile
};

}  // namespace quillmora
