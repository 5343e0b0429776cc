#pragma once

#include <QString>
#include <stdexcept>

namespace quillmora {

// An answer that cannot be read: a member of the wrong type, a malformed URL or JSON text.
class ServiceReadError : public std::runtime_error {
public:
    explicit ServiceReadError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace quillmora
