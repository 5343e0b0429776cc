#include "scanner/FolderListing.h"

#include "common/FileSystemError.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

namespace quillmora {

namespace {

struct ListingState {
    const ScanConfig& config;
    FolderListingResult& result;
};

// Extension test on the raw name, so that names of other kinds cost no conversion.
bool hasAcceptedExtension(const char* name, std::size_t length, const QSet<QString>& extensions) {
    const char* dot = static_cast<const char*>(memrchr(name, '.', length));
    if (!dot || dot == name) {
        return false;
    }
    const QString extension = QString::fromUtf8(dot, static_cast<qsizetype>(name + length - dot)).toLower();
    return extensions.contains(extension);
}

// Photos and videos cameras and phones write that the app does not take, as the user would expect
// them to go: said on the status screen rather than passed over without a word. Sidecars and other
// files are no news.
const char* const kOtherMediaExtensions[] = {
    ".nef", ".nrw", ".cr2", ".cr3", ".crw", ".arw",  ".srf",  ".sr2", ".raf",  ".orf",  ".rw2",  ".dng",
    ".pef", ".srw", ".x3f", ".3fr", ".iiq", ".heic", ".heif", ".hif", ".avif", ".webp", ".tif",  ".tiff",
    ".gif", ".bmp", ".avi", ".mkv", ".mts", ".m2ts", ".3gp",  ".wmv", ".webm", ".mpg",  ".mpeg", ".insv"};

// The extension (".NEF") when the name is one of those kinds.
std::optional<QString> otherMediaExtension(const char* name, std::size_t length) {
    const char* dot = static_cast<const char*>(memrchr(name, '.', length));
    if (!dot || dot == name) {
        return std::nullopt;
    }
    const std::size_t size = static_cast<std::size_t>(name + length - dot);
    for (const char* known : kOtherMediaExtensions) {
        if (std::strlen(known) == size && strncasecmp(dot, known, size) == 0) {
            return QString::fromLatin1(known).toUpper();
        }
    }
    return std::nullopt;
}

bool endsWithTmp(const char* name, std::size_t length) {
    return length >= 4 && std::memcmp(name + length - 4, ".tmp", 4) == 0;
}

// A failure inside the tree: the watch folder's own cancels the listing; a subfolder's is noted and
// the rest of the tree is listed (a `lost+found` on a card must not stop every upload).
bool fail(const std::string& folderPath, int errorNumber, bool root, ListingState& state) {
    const Failure failure = FolderListing::listingFailure(QFile::decodeName(folderPath.c_str()), errorNumber);
    if (root) {
        state.result.error = failure;
        return false;
    }
    state.result.skippedFolders.push_back(failure);
    state.result.skippedFolderPaths.push_back(QByteArray::fromStdString(folderPath));
    return true;
}

// Lists one folder (an open descriptor it takes over) and, when recursive, its subfolders depth first.
// False when a failure cancelled the listing.
bool listFolder(int folderFd, const std::string& folderPath, ListingState& state, bool root) {
    DIR* dir = fdopendir(folderFd);
    if (!dir) {
        const int error = errno;
        close(folderFd);
        return fail(folderPath, error, root, state);
    }
    bool ok = true;
    errno = 0;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            errno = 0;
            continue;
        }
        const std::size_t length = std::strlen(name);
        unsigned char type = entry->d_type;
        struct stat status {};
        bool haveStatus = false;
        if (type == DT_UNKNOWN) {
            if (fstatat(dirfd(dir), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                errno = 0;
                continue;
            }
            haveStatus = true;
            type = S_ISREG(status.st_mode) ? DT_REG : S_ISDIR(status.st_mode) ? DT_DIR : DT_LNK;
        }
        if (type == DT_DIR) {
            // Hidden folders hold what the user threw away or a program's caches, never new photos.
            if (state.config.recursive && name[0] != '.') {
                const std::string childPath = folderPath + '/' + name;
                const int childFd = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (childFd < 0) {
                    fail(childPath, errno, false, state);
                } else if (!listFolder(childFd, childPath, state, false)) {
                    ok = false;
                    break;
                }
            }
            errno = 0;
            continue;
        }
        if (type != DT_REG || name[0] == '.' || endsWithTmp(name, length)) {
            errno = 0;
            continue;
        }
        if (!hasAcceptedExtension(name, length, state.config.extensions)) {
            if (const std::optional<QString> other = otherMediaExtension(name, length)) {
                ++state.result.otherKindCount;
                state.result.otherKindExtensions.insert(*other);
            }
            errno = 0;
            continue;
        }
        if (!haveStatus && fstatat(dirfd(dir), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            errno = 0;
            continue;  // unreadable status counts as size -1: below any minimum
        }
        if (!S_ISREG(status.st_mode) || status.st_size < state.config.minSizeBytes) {
            errno = 0;
            continue;
        }
        ListedFile file;
        file.localPath = QByteArray::fromStdString(folderPath + '/' + name);
        file.path = QFile::decodeName(file.localPath);
        file.sizeBytes = status.st_size;
        file.modifiedMs = FolderListing::floorMillis(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
        state.result.files.push_back(std::move(file));
        errno = 0;
    }
    if (ok && errno != 0) {
        ok = fail(folderPath, errno, root, state);
    }
    closedir(dir);
    return ok;
}

}  // namespace

qint64 FolderListing::floorMillis(qint64 seconds, qint64 nanoseconds) {
    // tv_nsec is never negative, so this floors for times before 1970 too.
    return seconds * 1000 + nanoseconds / 1'000'000;
}

Failure FolderListing::listingFailure(const QString& path, int errorNumber) {
    const bool denied = errorNumber == EACCES || errorNumber == EPERM;
    return Failure{denied ? FailureKind::FolderUnreadable : FailureKind::FolderListingFailed, std::nullopt,
                   listingErrorText(path, errorNumber), path};
}

QString FolderListing::listingErrorText(const QString& path, int errorNumber) {
    return FileSystemError::fromErrno(QStringLiteral("Directory listing failed"), path, errorNumber).text();
}

FolderProbe FolderListing::probe(const QString& folderPath) {
    FolderProbe probe;
    const QByteArray path = QFile::encodeName(folderPath);
    struct stat status {};
    if (stat(path.constData(), &status) != 0) {
        // Only "does not exist" is missing; anything else (no search right on a parent, say) is a
        // folder the app may not enter.
        if (errno != ENOENT && errno != ENOTDIR) {
            probe.isFolder = true;
            probe.listingError = listingErrorText(folderPath, errno);
        }
        return probe;
    }
    if (!S_ISDIR(status.st_mode)) {
        return probe;
    }
    probe.isFolder = true;
    DIR* dir = opendir(path.constData());
    if (!dir) {
        probe.listingError = listingErrorText(folderPath, errno);
        return probe;
    }
    errno = 0;
    if (!readdir(dir) && errno != 0) {
        probe.listingError = listingErrorText(folderPath, errno);
    }
    closedir(dir);
    return probe;
}

QByteArray FolderListing::rootBytes(const QString& folderPath) {
    QByteArray root = QFile::encodeName(folderPath);
    while (root.size() > 1 && root.endsWith('/')) {
        root.chop(1);
    }
    return root;
}

FolderListingResult FolderListing::list(const ScanConfig& config) {
    FolderListingResult result;
    const QByteArray root = rootBytes(config.folderPath);
    struct stat status {};
    if (stat(root.constData(), &status) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            result.folderMissing = true;
        } else {
            result.error = listingFailure(config.folderPath, errno);
        }
        return result;
    }
    if (!S_ISDIR(status.st_mode)) {
        result.folderMissing = true;
        return result;
    }
    const int fd = open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            result.folderMissing = true;
        } else {
            result.error = listingFailure(config.folderPath, errno);
        }
        return result;
    }
    ListingState state{config, result};
    listFolder(fd, root == "/" ? std::string() : root.toStdString(), state, true);
    return result;
}

}  // namespace quillmora
