#pragma once

#include <QString>

namespace quillmora {

enum class ServiceErrorKind { ConnectFailed, ConnectTimedOut, BadStatus, Other };

// "connection error", "connection timeout", "bad response", "unknown".
QString label(ServiceErrorKind kind);

}  // namespace quillmora
