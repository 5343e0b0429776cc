#include "readiness/FileCompleteness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillmora {

namespace {

bool endsWith(const QByteArray& path, const char* extension) {
    return path.toLower().endsWith(extension);
}

}  // namespace

bool FileCompleteness::tailLooksComplete(const QByteArray& localPath, const QByteArray& tail) {
    if (endsWith(localPath, ".jpg") || endsWith(localPath, ".jpeg")) {
        // Inside the compressed data every 0xFF is stuffed, so FF D9 near the end is the real marker
        // (cameras may pad a little after it).
        return tail.contains(QByteArray("\xFF\xD9", 2));
    }
    if (endsWith(localPath, ".png")) {
        return tail.contains(QByteArray("IEND\xAE\x42\x60\x82", 8));
    }
    return true;
}

bool FileCompleteness::looksComplete(const QByteArray& localPath) {
    if (!endsWith(localPath, ".jpg") && !endsWith(localPath, ".jpeg") && !endsWith(localPath, ".png")) {
        return true;
    }
    const int fd = ::open(localPath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return true;  // the upload's own open reports what is wrong
    }
    struct stat status {};
    QByteArray tail;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const qint64 length = std::min<qint64>(kTailBytes, status.st_size);
        tail.resize(static_cast<qsizetype>(length));
        const ssize_t got = ::pread(fd, tail.data(), static_cast<size_t>(length),
                                    static_cast<off_t>(status.st_size - length));
        tail.resize(got < 0 ? 0 : static_cast<qsizetype>(got));
    }
    ::close(fd);
    return tailLooksComplete(localPath, tail);
}

}  // namespace quillmora
