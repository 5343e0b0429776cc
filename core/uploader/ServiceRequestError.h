#pragma once

#include <QString>
#include <optional>

#include "common/Failure.h"
#include "uploader/ResponseBody.h"
#include "uploader/ServiceErrorKind.h"

namespace quillmora {

// Why an HTTP exchange with the service gave no usable answer: what the client's failure is made from,
// and the text form it leaves on the queue item.
class ServiceRequestError {
public:
    // failureKind: what the failure means to the user; by default derived from kind and status.
    ServiceRequestError(ServiceErrorKind kind, std::optional<int> statusCode,
                        std::optional<ResponseBody> responseBody, QString message,
                        std::optional<QString> cause = std::nullopt,
                        std::optional<FailureKind> failureKind = std::nullopt);

    ServiceErrorKind kind() const { return kind_; }
    std::optional<int> statusCode() const { return statusCode_; }
    const std::optional<ResponseBody>& responseBody() const { return responseBody_; }
    const QString& message() const { return message_; }
    const std::optional<QString>& cause() const { return cause_; }

    // "ServiceRequestError [bad response]: …", then "\nError: " and the cause when there is one.
    QString toString() const;
    // The failure as a value, with toString() as its detail.
    Failure failure() const;

private:
    ServiceErrorKind kind_;
    std::optional<int> statusCode_;
    std::optional<ResponseBody> responseBody_;
    QString message_;
    std::optional<QString> cause_;
    FailureKind failureKind_;
};

}  // namespace quillmora
