/*
 * Builds files, folders and links inside a temporary folder for tests that need a real file
 * system. Paths are given relative to that folder, and most operations throw when the system
 * refuses, so a broken setup stops the test early. File contents are predictable: contentFor
 * yields the same bytes that write puts on disk, so a test can compare against them without
 * reading the file.
 */
#include "support/TempTree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace quillmora::test {

TempTree::TempTree() {
    if (!dir_.isValid()) {
        throw std::runtime_error("cannot create a temporary folder");
    }
}

QString TempTree::write(const QString& relative, qint64 size, char fill) const {
    const QString full = filePath(relative);
    // Missing parent folders are created first, because opening a file doesn't create them.
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("cannot write test file");
    }
    file.write(contentFor(relative, size, fill));
    return full;
}

QByteArray TempTree::contentFor(const QString& name, qint64 size, char fill) {
    QByteArray bytes(size, fill);
    // Photos end the way whole ones do, so that the readiness check's format test passes them.
    const QString lower = name.toLower();
    QByteArray end;
    if (lower.endsWith(QLatin1StringView(".jpg")) || lower.endsWith(QLatin1StringView(".jpeg"))) {
        end = QByteArray("\xFF\xD9", 2);
    } else if (lower.endsWith(QLatin1StringView(".png"))) {
        // The explicit length is needed because the bytes start with zeros, where a plain C string
        // would end.
        end = QByteArray("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    }
    // The ending replaces the last fill bytes, so the size stays exact: a 10-byte .jpg is 8 fill
    // bytes and the 2-byte marker. A file too small for its ending is fill only.
    if (!end.isEmpty() && size >= end.size()) {
        bytes.replace(size - end.size(), end.size(), end);
    }
    return bytes;
}

QString TempTree::append(const QString& relative, qint64 bytes) const {
    const QString full = filePath(relative);
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw std::runtime_error("cannot append to test file");
    }
    // Growing a photo this way leaves its end marker no longer at the end.
    file.write(QByteArray(bytes, 'y'));
    return full;
}

void TempTree::setModified(const QString& relative, qint64 secondsSinceEpoch, qint64 nanoseconds) const {
    timespec times[2];
    times[0].tv_sec = secondsSinceEpoch;
    times[0].tv_nsec = nanoseconds;
    // The call takes access and modification time together, so both get the same value. A symlink
    // is changed itself, not its target.
    times[1] = times[0];
    if (utimensat(AT_FDCWD, QFile::encodeName(filePath(relative)).constData(), times, AT_SYMLINK_NOFOLLOW) !=
        0) {
        throw std::runtime_error("cannot set the modification time");
    }
}

void TempTree::mkdir(const QString& relative) const {
    QDir().mkpath(filePath(relative));
}

void TempTree::symlink(const QString& target, const QString& linkRelative) const {
    // The target is stored as given, not placed under the temporary folder, so a link can point
    // outside it or at nothing.
    if (::symlink(QFile::encodeName(target).constData(),
                  QFile::encodeName(filePath(linkRelative)).constData()) != 0) {
        throw std::runtime_error("cannot create symlink");
    }
}

// Folders go with all their contents; a path that doesn't exist gives false rather than an
// exception.
bool TempTree::remove(const QString& relative) const {
    const QString full = filePath(relative);
    if (QFileInfo(full).isDir()) {
        return QDir(full).removeRecursively();
    }
    return QFile::remove(full);
}

}  // namespace quillmora::test
