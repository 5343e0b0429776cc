#pragma once

#include <QString>
#include <stdexcept>

namespace quillmora {

// An exchange that produced no answer: what went wrong, in words fit for a user.
class HttpTransportError : public std::runtime_error {
public:
    enum class Kind {
        ConnectFailed,    // resolving or connecting failed
        ConnectTimedOut,  // no connection within the connect timeout
        Stalled,          // connected, then no data moved for too long
        BodyFileFailed,   // the file being sent could not be read
        RedirectRefused,  // a redirect this client does not follow safely
        Certificate,      // the server's certificate could not be verified
        ConnectionBroke,  // the connection closed before the answer came
        BadRequest,       // the request itself was unfit to send (a header with a line break); nothing went
        Stopped,          // the caller stopped it (HttpRequest::stop)
        Other
    };

    HttpTransportError(Kind kind, const QString& message, const QString& cause = {})
        : std::runtime_error(message.toStdString()), kind_(kind), message_(message), cause_(cause) {}

    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }
    // The underlying error's own text (a file error, a socket error), when there is one.
    const QString& cause() const { return cause_; }

private:
    Kind kind_;
    QString message_;
    QString cause_;
};

}  // namespace quillmora
