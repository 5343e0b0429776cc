#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <atomic>
#include <memory>
#include <optional>

#include "common/ContentDigest.h"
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
    // Fed with bodyFile's bytes as they are read for sending.
    std::shared_ptr<ContentDigest> bodyDigest;
    // The body holds a credential: a redirect may not take it to another origin.
    bool bodyCarriesCredential = false;
    // The answer's body is read and dropped (a PUT's success is its status alone).
    bool discardResponseBody = false;
    // Set by the caller to end the exchange at once (HttpTransportError::Kind::Stopped).
    std::shared_ptr<const std::atomic<bool>> stop;
};

}  // namespace quillmora
