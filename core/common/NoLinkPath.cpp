/*
 * Opens or queries a path while keeping symbolic links from leading it out of a given root folder.
 * Both entry points first test whether the path lies below the root; if so, they walk to its
 * parent through directory descriptors and act on the last part relative to that parent. Each step
 * starts from a descriptor already held, so swapping a folder already passed does not redirect the
 * rest of the walk. Other paths go straight to one system call.
 */
#include "common/NoLinkPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quillmora {

namespace {

// The folder that holds the path's last part, walked from `root` one part at a time, each opened
// without following a link; -1 with errno set. `name` is then the last part.
int parentBeneath(const QByteArray& localPath, const QByteArray& root, QByteArray* name) {
    const qsizetype lastSlash = localPath.lastIndexOf('/');
    // Index of the first character after the root and its slash. For root "/a/b" and path
    // "/a/b/c/d" it is 5 and lastSlash is 6, so the walk opens "c" and leaves "d" as the name.
    const qsizetype below = root.endsWith('/') ? root.size() : root.size() + 1;
    int folder = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return -1;
    }
    qsizetype start = below;
    while (start < lastSlash) {
        const qsizetype end = localPath.indexOf('/', start);
        const QByteArray part = localPath.mid(start, end - start);
        start = end + 1;
        if (part.isEmpty() || part == ".") {
            continue;
        }
        if (part == "..") {
            ::close(folder);
            errno = ELOOP;  // never above the folder, whatever the path says
            return -1;
        }
        const int next = ::openat(folder, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved before close(), which may overwrite errno.
        const int error = errno;
        ::close(folder);
        if (next < 0) {
            errno = error;
            return -1;
        }
        folder = next;
    }
    *name = localPath.mid(lastSlash + 1);
    return folder;
}

// The root must end at a slash in the path: "/a/bc" starts with "/a/b" but is not below it.
bool isBelow(const QByteArray& localPath, const QByteArray& root) {
    if (root.isEmpty() || !localPath.startsWith(root)) {
        return false;
    }
    return root.endsWith('/') || (localPath.size() > root.size() && localPath[root.size()] == '/');
}

}  // namespace

int NoLinkPath::open(const QByteArray& localPath, const QByteArray& root, int flags) {
    if (!isBelow(localPath, root)) {
        return ::open(localPath.constData(), flags | O_NOFOLLOW);
    }
    QByteArray name;
    const int folder = parentBeneath(localPath, root, &name);
    if (folder < 0) {
        return -1;
    }
    const int fd = ::openat(folder, name.constData(), flags | O_NOFOLLOW);
    const int error = errno;
    ::close(folder);
    errno = error;
    return fd;
}

int NoLinkPath::status(const QByteArray& localPath, const QByteArray& root, struct stat* result) {
    if (!isBelow(localPath, root)) {
        return ::lstat(localPath.constData(), result) == 0 ? 0 : errno;
    }
    QByteArray name;
    const int folder = parentBeneath(localPath, root, &name);
    if (folder < 0) {
        return errno;
    }
    // Captured as a value, so the close() that follows cannot change the reported code.
    const int outcome = ::fstatat(folder, name.constData(), result, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    ::close(folder);
    return outcome;
}

}  // namespace quillmora
