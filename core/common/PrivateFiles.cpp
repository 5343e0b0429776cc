#include "common/PrivateFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillmora {

namespace {

// Below an open folder, by descriptor: a folder swapped for a link midway is never entered.
void tighten(int folder) {
    DIR* listing = fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        const char* name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0) {
            continue;
        }
        struct stat status {};
        if (fstatat(dirfd(listing), name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(status.st_mode)) {
            const int inner = openat(dirfd(listing), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0) {
                continue;
            }
            if ((status.st_mode & 077) == 0 || fchmod(inner, 0700) == 0) {
                tighten(inner);  // closes it
            } else {
                ::close(inner);  // not ours to change (another owner): left as it is, and what is below
            }
        } else if (S_ISREG(status.st_mode) && (status.st_mode & 077) != 0) {
            if (fchmodat(dirfd(listing), name, status.st_mode & 0700, 0) != 0) {
                continue;  // likewise
            }
        }
    }
    closedir(listing);
}

}  // namespace

bool PrivateFiles::ensureFolder(const QString& path) {
    if (QFileInfo(path).isDir()) {
        return true;
    }
    // 0700 whatever the umask (the app's own umask makes any missing parent so too).
    return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

void PrivateFiles::tightenFolder(const QString& path) {
    const int folder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return;
    }
    struct stat status {};
    if (fstat(folder, &status) == 0 && (status.st_mode & 077) != 0 && fchmod(folder, 0700) != 0) {
        ::close(folder);
        return;
    }
    tighten(folder);
}

int PrivateFiles::openNoFollow(const QString& path, int flags) {
    return ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool PrivateFiles::isLink(const QString& path) {
    struct stat status {};
    return lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

}  // namespace quillmora
