/*
 * Opens a regular file once and then reads and queries it through its descriptor, so the answers
 * stay about the same file even when its path is renamed or replaced. open() records the file's
 * identity and hands the descriptor to an object that closes it when destroyed. statPath() looks
 * the path up afresh, while current() asks the open descriptor.
 */
#include "common/OpenedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/NoLinkPath.h"

namespace quillmora {

namespace {

// Shared by the path and descriptor queries, so their results compare field by field. Half a
// second before 1970 is tv_sec -1 with tv_nsec 500'000'000: -1000 + 500 gives -500 ms.
FileIdentity identityOf(const struct stat& status) {
    FileIdentity identity;
    identity.device = static_cast<quint64>(status.st_dev);
    identity.inode = static_cast<quint64>(status.st_ino);
    identity.sizeBytes = status.st_size;
    // tv_nsec is never negative, so this floors for times before 1970 too.
    identity.modifiedMs =
        static_cast<qint64>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000;
    return identity;
}

}  // namespace

OpenedFile::OpenedFile(int fd, QByteArray localPath, QByteArray root, FileIdentity identity)
    : fd_(fd), localPath_(std::move(localPath)), root_(std::move(root)), identity_(identity) {}

OpenedFile::~OpenedFile() {
    ::close(fd_);
}

std::shared_ptr<OpenedFile> OpenedFile::open(const QByteArray& localPath, int* errorNumber,
                                             const QByteArray& root) {
    // O_NONBLOCK: a FIFO swapped in for the file must not hang the open.
    const int fd = NoLinkPath::open(localPath, root, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        *errorNumber = errno;
        return nullptr;
    }
    // Checked on the descriptor, not the path: a swap after the open cannot change which file is
    // judged.
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        *errorNumber = errno;
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        *errorNumber = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return nullptr;
    }
    // Non-blocking mode was needed only for the open; the other flags are read first so that they
    // survive.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    *errorNumber = 0;
    return std::shared_ptr<OpenedFile>(new OpenedFile(fd, localPath, root, identityOf(status)));
}

OpenedFile::Attempt OpenedFile::attempt(const QByteArray& localPath, const QByteArray& root) {
    Attempt result;
    result.file = open(localPath, &result.errorNumber, root);
    return result;
}

// `identity` is written only on success; on an error the caller's value stays as it was.
int OpenedFile::statPath(const QByteArray& localPath, FileIdentity* identity, const QByteArray& root) {
    struct stat status {};
    if (const int error = NoLinkPath::status(localPath, root, &status); error != 0) {
        return error;
    }
    if (!S_ISREG(status.st_mode)) {
        return S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    }
    *identity = identityOf(status);
    return 0;
}

FileIdentity OpenedFile::current() const {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        return {};
    }
    return identityOf(status);
}

// pread leaves the descriptor's own position alone, so reads at different offsets do not disturb
// each other. A signal's interruption is retried; otherwise the count may fall short of `length`,
// with 0 at the end and -1 on an error.
qint64 OpenedFile::readAt(char* buffer, qint64 length, qint64 offset) const {
    while (true) {
        const ssize_t got = ::pread(fd_, buffer, static_cast<size_t>(length), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return got;
    }
}

QByteArray OpenedFile::readFirst(qint64 bytes) const {
    // Capped by the size at opening: asking for 1000 bytes of a 600-byte file allocates 600.
    QByteArray data(static_cast<qsizetype>(std::min(bytes, identity_.sizeBytes)), Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < data.size()) {
        const qint64 got = readAt(data.data() + filled, data.size() - filled, filled);
        if (got <= 0) {
            break;
        }
        filled += got;
    }
    // If the file shrank or a read failed, this cuts off the uninitialized tail and keeps the
    // bytes that did arrive.
    data.truncate(static_cast<qsizetype>(filled));
    return data;
}

}  // namespace quillmora
