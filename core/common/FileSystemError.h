#pragma once

#include <QString>
#include <stdexcept>

namespace quillmora {

// A failed file-system query, worded like the platform's own errors
// ("PathNotFoundException: …, path = '…' (OS Error: …, errno = N)").
class FileSystemError : public std::runtime_error {
public:
    explicit FileSystemError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}

    static FileSystemError fromErrno(const QString& operation, const QString& path, int errorNumber);

    const QString& text() const { return text_; }

private:
    QString text_;
};

}  // namespace quillmora
