/*
 * Does the file work below one root folder with calls relative to open descriptors. Methods that
 * act on a single entry open its parent through openFolder and then touch only the last name. An
 * upload takes its descriptor from openPart and ends with finishPart or removePart on the same
 * path; removeStaleParts clears copies left behind. Nothing but the root is kept between calls, so
 * each call looks at the disk afresh.
 */
#include "receiver/ReceiverFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <ctime>

namespace quillmora {

namespace {

constexpr QLatin1StringView kPartSuffix{".quillmora-part"};
constexpr int kMaxNameBytes = 255;

QByteArray local(const QString& name) {
    return QFile::encodeName(name);
}

// Copies the first `bytes` of `from` into the new `to`; 0 or an errno value.
int copyStart(int from, int to, qint64 bytes) {
    off_t offset = 0;
    while (offset < bytes) {
        // sendfile may copy less than asked, so the loop goes on from the offset it advances. The
        // write position of `to` moves along and ends right after the copied bytes, where the
        // upload then continues.
        const ssize_t sent = ::sendfile(to, from, &offset, static_cast<size_t>(bytes - offset));
        if (sent < 0) {
            return errno;
        }
        if (sent == 0) {
            return EIO;  // the file became shorter meanwhile
        }
    }
    return 0;
}

// Closes its descriptor at the end of the scope and leaves a negative one alone, so a failed open
// can be held too. It must not be copied, or both copies would close the same descriptor.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

}  // namespace

// Works on the names alone, without looking at the disk. From ["DCIM"], "../A//b" gives ["A",
// "b"]: the ".." drops DCIM and the empty part between the slashes is skipped.
std::optional<QStringList> ReceiverFolder::resolve(const QStringList& current, const QString& argument) {
    if (argument.contains(QChar(0))) {
        return std::nullopt;
    }
    QStringList path = argument.startsWith(QLatin1Char('/')) ? QStringList() : current;
    for (const QString& part : argument.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1StringView(".")) {
            continue;
        }
        if (part == QLatin1StringView("..")) {
            // Climbing past the top fails instead of staying there: from ["DCIM"], "../../x"
            // empties the list and then gives nothing.
            if (path.isEmpty()) {
                return std::nullopt;
            }
            path.removeLast();
            continue;
        }
        // The limit counts encoded bytes, not characters, since one letter can take several bytes
        // on disk.
        if (local(part).size() > kMaxNameBytes) {
            return std::nullopt;
        }
        path.append(part);
    }
    return path;
}

QString ReceiverFolder::shown(const QStringList& path) {
    return QLatin1Char('/') + path.join(QLatin1Char('/'));
}

bool ReceiverFolder::writableName(const QString& name) {
    const QByteArray bytes = local(name);
    // Room is left for what partName adds, one dot and a suffix of 15 bytes, so a name may have at
    // most 239 bytes. The ban on a leading dot also covers "." and "..".
    return !bytes.isEmpty() && !bytes.startsWith('.') && !bytes.contains('/') && !bytes.contains('\0') &&
           bytes.size() + kPartSuffix.size() + 1 <= kMaxNameBytes;
}

QString ReceiverFolder::partName(const QString& name) {
    return QLatin1Char('.') + name + kPartSuffix;
}

int ReceiverFolder::openFolder(const QStringList& path) const {
    // The root is opened without O_NOFOLLOW, so it may itself be a link; the names below it may
    // not.
    int folder = ::open(root_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QString& part : path) {
        if (folder < 0) {
            return -1;
        }
        const int next =
            ::openat(folder, local(part).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // close may overwrite errno, and callers report the errno of the failed openat.
        const int error = errno;
        ::close(folder);
        errno = error;
        folder = next;
    }
    return folder;
}

bool ReceiverFolder::isFolder(const QStringList& path) const {
    const Descriptor folder{openFolder(path)};
    return folder.fd >= 0;
}

int ReceiverFolder::makeFolder(const QStringList& path) const {
    if (path.isEmpty() || !writableName(path.last())) {
        return EINVAL;
    }
    // Only the last folder is made; a missing parent is an error.
    const Descriptor parent{openFolder(path.mid(0, path.size() - 1))};
    if (parent.fd < 0) {
        return errno;
    }
    return ::mkdirat(parent.fd, local(path.last()).constData(), 0755) == 0 ? 0 : errno;
}

std::optional<struct stat> ReceiverFolder::fileStatus(const QStringList& path) const {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    const Descriptor parent{openFolder(path.mid(0, path.size() - 1))};
    struct stat result {};
    if (parent.fd < 0 ||
        ::fstatat(parent.fd, local(path.last()).constData(), &result, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(result.st_mode)) {
        return std::nullopt;
    }
    return result;
}

std::optional<qint64> ReceiverFolder::partSize(const QStringList& path) const {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // fileStatus does not ask for a writable name, so the hidden copy can be looked up through it.
    QStringList part = path;
    part.last() = partName(path.last());
    const std::optional<struct stat> status = fileStatus(part);
    return status ? std::optional<qint64>(status->st_size) : std::nullopt;
}

int ReceiverFolder::openPart(const QStringList& path, qint64 offset, bool append) const {
    if (path.isEmpty() || !writableName(path.last())) {
        return -EINVAL;
    }
    const Descriptor parent{openFolder(path.mid(0, path.size() - 1))};
    if (parent.fd < 0) {
        return -errno;
    }
    const QByteArray name = local(path.last());
    const QByteArray part = local(partName(path.last()));
    struct stat partStatus {};
    const bool partThere = ::fstatat(parent.fd, part.constData(), &partStatus, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISREG(partStatus.st_mode);
    const bool resuming = append || offset > 0;
    // With an unfinished copy of 800 bytes, offset 500 keeps its first 500, and append keeps all
    // 800. Offset 900 reaches past its end, so the finished file is tried below instead.
    if (resuming && partThere && (append || partStatus.st_size >= offset)) {
        const int fd = ::openat(parent.fd, part.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return -errno;
        }
        const off_t at = append ? partStatus.st_size : offset;
        // Bytes past the resume point are cut off, so a shorter rest leaves no old tail. The seek
        // is needed because a newly opened descriptor writes from position 0.
        if (::ftruncate(fd, at) != 0 || ::lseek(fd, at, SEEK_SET) < 0) {
            const int error = errno;
            ::close(fd);
            return -error;
        }
        return fd;
    }
    // O_TRUNC empties a leftover copy, so a fresh upload never mixes with an earlier one.
    const int fd =
        ::openat(parent.fd, part.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 || !resuming) {
        return fd < 0 ? -errno : fd;
    }
    // Carrying on a finished file: its bytes first (up to the offset), then what comes.
    struct stat finished {};
    const Descriptor source{::openat(parent.fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    int error = 0;
    // Without a regular finished file, an append starts with an empty copy, while an offset fails
    // because the bytes before it do not exist.
    if (source.fd < 0 || ::fstat(source.fd, &finished) != 0 || !S_ISREG(finished.st_mode)) {
        error = offset > 0 ? ESPIPE : 0;  // nothing to append to: a plain write
    } else if (!append && finished.st_size < offset) {
        error = ESPIPE;
    } else {
        // The start is copied, not moved, so the finished file stays whole and visible until
        // finishPart replaces it.
        error = copyStart(source.fd, fd, append ? finished.st_size : offset);
    }
    // A half-copied start must not stay behind, or a later resume would take it for received data.
    if (error != 0) {
        ::close(fd);
        ::unlinkat(parent.fd, part.constData(), 0);
        return -error;
    }
    return fd;
}

// Takes the non-empty path given to openPart. Both names are in one folder, so the rename replaces
// an older file in a single step and readers see either the old or the new one.
int ReceiverFolder::finishPart(const QStringList& path) const {
    const Descriptor parent{openFolder(path.mid(0, path.size() - 1))};
    if (parent.fd < 0) {
        return errno;
    }
    return ::renameat(parent.fd, local(partName(path.last())).constData(), parent.fd,
                      local(path.last()).constData()) == 0
               ? 0
               : errno;
}

int ReceiverFolder::removePart(const QStringList& path) const {
    const Descriptor parent{openFolder(path.mid(0, path.size() - 1))};
    if (parent.fd < 0) {
        return errno;
    }
    return ::unlinkat(parent.fd, local(partName(path.last())).constData(), 0) == 0 ? 0 : errno;
}

int ReceiverFolder::removeFile(const QStringList& path) const {
    // Turns away folders, links and the empty path, all answered as ENOENT.
    if (!fileStatus(path)) {
        return ENOENT;
    }
    const Descriptor parent{openFolder(path.mid(0, path.size() - 1))};
    if (parent.fd < 0) {
        return errno;
    }
    return ::unlinkat(parent.fd, local(path.last()).constData(), 0) == 0 ? 0 : errno;
}

int ReceiverFolder::rename(const QStringList& from, const QStringList& to) const {
    if (from.isEmpty() || to.isEmpty() || !writableName(to.last())) {
        return EINVAL;
    }
    const Descriptor source{openFolder(from.mid(0, from.size() - 1))};
    const Descriptor target{openFolder(to.mid(0, to.size() - 1))};
    if (source.fd < 0 || target.fd < 0) {
        return ENOENT;
    }
    // Only regular files and folders are moved; links and special files count as not there.
    struct stat status {};
    if (::fstatat(source.fd, local(from.last()).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))) {
        return ENOENT;
    }
    // RENAME_NOREPLACE lets the kernel check and rename in one step, so a target that appears
    // meanwhile gives EEXIST and is not overwritten.
    return ::renameat2(source.fd, local(from.last()).constData(), target.fd, local(to.last()).constData(),
                       RENAME_NOREPLACE) == 0
               ? 0
               : errno;
}

std::optional<QList<ReceiverFolder::Entry>> ReceiverFolder::list(const QStringList& path) const {
    const int folder = openFolder(path);
    if (folder < 0) {
        return std::nullopt;
    }
    // On success the stream owns the descriptor and closedir closes it; after a failure it still
    // has to be closed here. It stays usable for fstatat while the stream is open.
    DIR* dir = ::fdopendir(folder);
    if (dir == nullptr) {
        ::close(folder);
        return std::nullopt;
    }
    QList<Entry> entries;
    while (const dirent* entry = ::readdir(dir)) {
        // Skips "." and ".." together with unfinished copies and other hidden entries.
        if (entry->d_name[0] == '.') {
            continue;
        }
        struct stat status {};
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))) {
            continue;
        }
        entries.append({QFile::decodeName(entry->d_name), S_ISDIR(status.st_mode), status.st_size,
                        QDateTime::fromSecsSinceEpoch(status.st_mtim.tv_sec, Qt::UTC)});
    }
    ::closedir(dir);
    return entries;
}

void ReceiverFolder::removeStaleParts(qint64 ageSeconds) const {
    // With an age of 3600, a copy last written 3601 seconds ago is removed and one of exactly 3600
    // stays. Writing renews the time, so an upload still receiving data is not stale.
    const qint64 before = static_cast<qint64>(std::time(nullptr)) - ageSeconds;
    // Folders still to visit, beginning with the root as the empty path. Each is opened only when
    // its turn comes, so a deep tree does not hold many descriptors.
    QList<QStringList> pending{QStringList()};
    const QByteArray suffix = local(kPartSuffix);
    while (!pending.isEmpty()) {
        const QStringList path = pending.takeLast();
        const int folder = openFolder(path);
        DIR* dir = folder < 0 ? nullptr : ::fdopendir(folder);
        if (dir == nullptr) {
            if (folder >= 0) {
                ::close(folder);
            }
            // A folder that cannot be opened is passed over and the others are still cleaned.
            continue;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            struct stat status {};
            if (name == "." || name == ".." ||
                ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            // Hidden folders are not entered. Links match neither branch, as their own status is
            // read and not their target's.
            if (S_ISDIR(status.st_mode) && !name.startsWith('.')) {
                pending.append(path + QStringList{QFile::decodeName(name)});
            } else if (S_ISREG(status.st_mode) && name.startsWith('.') && name.endsWith(suffix) &&
                       status.st_mtim.tv_sec < before) {
                ::unlinkat(folder, entry->d_name, 0);
            }
        }
        ::closedir(dir);
    }
}

}  // namespace quillmora
