/*
 * Holds what is known about a failed exchange and turns it into a Failure. The constructor settles
 * the failure kind once, from the caller's choice or else from defaultKind; failure() then joins
 * that kind and the status with the text that textForm builds.
 */
#include "uploader/ServiceRequestError.h"

namespace quillmora {

namespace {

// Kind ConnectTimedOut, message "m" and cause "c" give "ServiceRequestError [connection timeout]:
// m", a line break and "Error: c".
QString textForm(ServiceErrorKind kind, const QString& message, const std::optional<QString>& cause) {
    QString text = QStringLiteral("ServiceRequestError [") + label(kind) + QStringLiteral("]: ") + message;
    if (cause) {
        text += QStringLiteral("\nError: ") + *cause;
    }
    return text;
}

// The status only matters for BadStatus. A BadStatus without a code cannot be mapped and counts as
// a failed upload, as Other does.
FailureKind defaultKind(ServiceErrorKind kind, std::optional<int> statusCode) {
    switch (kind) {
        case ServiceErrorKind::ConnectFailed:
        case ServiceErrorKind::ConnectTimedOut:
            return FailureKind::Unreachable;
        case ServiceErrorKind::BadStatus:
            return statusCode ? Failure::kindForStatus(*statusCode) : FailureKind::UploadFailed;
        case ServiceErrorKind::Other:
            break;
    }
    return FailureKind::UploadFailed;
}

}  // namespace

ServiceRequestError::ServiceRequestError(ServiceErrorKind kind, std::optional<int> statusCode,
                                         std::optional<ResponseBody> responseBody, QString message,
                                         std::optional<QString> cause, std::optional<FailureKind> failureKind)
    : kind_(kind),
      statusCode_(statusCode),
      responseBody_(std::move(responseBody)),
      message_(std::move(message)),
      cause_(std::move(cause)),
      failureKind_(failureKind.value_or(defaultKind(kind, statusCode))) {}

Failure ServiceRequestError::failure() const {
    return Failure{failureKind_, statusCode_, toString()};
}

QString ServiceRequestError::toString() const {
    return textForm(kind_, message_, cause_);
}

}  // namespace quillmora
