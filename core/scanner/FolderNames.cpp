#include "scanner/FolderNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cstring>
#include <string>

#include "scanner/FolderListing.h"

namespace quillmora {

namespace {

// The names' digest does not depend on the order a directory returns them in, which may change after
// any change to it: the sum of its names' hashes.
quint64 nameHash(const char* name, std::size_t length) {
    return qHashBits(name, length, 0x51a7e5eedULL) * 2 + 1;
}

// A folder that could not be read: it reads as changed once it can be (its subfolders then come as new
// folders, so a whole pass lists them).
constexpr quint64 kUnreadable = 0;

// One folder (an open descriptor it takes over) and, when recursive, its visible subfolders. False
// when the folder itself cannot be read; a subfolder that cannot be is noted as such.
bool readFolder(int folderFd, const std::string& folderPath, bool recursive,
                QHash<QString, quint64>& digests) {
    const QString key = QFile::decodeName(QByteArray::fromStdString(folderPath.empty() ? "/" : folderPath));
    DIR* dir = fdopendir(folderFd);
    if (!dir) {
        close(folderFd);
        digests.insert(key, kUnreadable);
        return false;
    }
    quint64 digest = 1;
    errno = 0;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            errno = 0;
            continue;
        }
        const std::size_t length = std::strlen(name);
        digest += nameHash(name, length);
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat status {};
            type = fstatat(dirfd(dir), name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)
                       ? DT_DIR
                       : DT_REG;
        }
        if (type == DT_DIR && recursive && name[0] != '.') {
            const std::string childPath = folderPath + '/' + name;
            const int childFd = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0) {
                digests.insert(QFile::decodeName(QByteArray::fromStdString(childPath)), kUnreadable);
            } else {
                readFolder(childFd, childPath, recursive, digests);
            }
        }
        errno = 0;
    }
    const bool ok = errno == 0;
    closedir(dir);
    digests.insert(key, ok ? digest : kUnreadable);
    return ok;
}

}  // namespace

std::optional<FolderNames> FolderNames::read(const ScanConfig& config) {
    const QByteArray root = FolderListing::rootBytes(config.folderPath);
    const int fd = open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    FolderNames names;
    if (!readFolder(fd, root == "/" ? std::string() : root.toStdString(), config.recursive, names.digests_)) {
        return std::nullopt;
    }
    return names;
}

std::optional<QStringList> FolderNames::changedSince(const FolderNames& before) const {
    if (digests_.size() != before.digests_.size()) {
        return std::nullopt;
    }
    QStringList changed;
    for (auto it = digests_.begin(); it != digests_.end(); ++it) {
        const auto was = before.digests_.find(it.key());
        if (was == before.digests_.end()) {
            return std::nullopt;
        }
        if (*was != *it) {
            changed << it.key();
        }
    }
    return changed;
}

}  // namespace quillmora
