/*
 * Gives each error kind a short fixed phrase, which ServiceRequestError puts in brackets in its
 * text; a value outside the enumeration gives an empty string.
 */
#include "uploader/ServiceErrorKind.h"

namespace quillmora {

QString label(ServiceErrorKind kind) {
    switch (kind) {
        case ServiceErrorKind::ConnectFailed:
            return QStringLiteral("connection error");
        case ServiceErrorKind::ConnectTimedOut:
            return QStringLiteral("connection timeout");
        case ServiceErrorKind::BadStatus:
            return QStringLiteral("bad response");
        case ServiceErrorKind::Other:
            return QStringLiteral("unknown");
    }
    return {};
}

}  // namespace quillmora
