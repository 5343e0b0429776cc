/*
 * Turns an errno value into an error whose text names the kind, the operation, the path and the
 * system's message.
 */
#include "common/FileSystemError.h"

#include <cerrno>
#include <cstring>

namespace quillmora {

// The number is passed in because later calls may overwrite errno; ENOENT, for example, gives a
// text starting with PathNotFoundException.
FileSystemError FileSystemError::fromErrno(const QString& operation, const QString& path, int errorNumber) {
    const QString kind = (errorNumber == EACCES || errorNumber == EPERM)
                             ? QStringLiteral("PathAccessException")
                         : (errorNumber == ENOENT) ? QStringLiteral("PathNotFoundException")
                                                   : QStringLiteral("FileSystemException");
    return FileSystemError(QStringLiteral("%1: %2, path = '%3' (OS Error: %4, errno = %5)")
                               .arg(kind, operation, path, QString::fromLocal8Bit(std::strerror(errorNumber)))
                               .arg(errorNumber));
}

}  // namespace quillmora
