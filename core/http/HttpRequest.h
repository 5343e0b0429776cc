#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

#include "common/OpenedFile.h"

namespace quillmora {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;  // names in lower case

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;  // sent as is, unless bodyFile is set
    // Streamed from this descriptor (from its start, again on a re-sent redirect) with its length
    // announced up front; never reopened by path.
    std::shared_ptr<const OpenedFile> bodyFile;
    qint64 bodyLength = 0;  // length of bodyFile
    // The body holds a credential: a redirect may not take it to another origin.
    bool bodyCarriesCredential = false;
    // The answer's body is read and dropped (a PUT's success is its status alone).
    bool discardResponseBody = false;
};

}  // namespace quillmora
