#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillmora {

// A login's folder as the camera sees it: paths are lists of names below the folder, resolved by
// hand (never above it, never through a link) and every step is taken from an open descriptor, so a
// link or a "..", planted or sent, cannot lead a write outside. Blocking: the receiver's thread only.
class ReceiverFolder {
public:
    struct Entry {
        QString name;
        bool folder = false;
        qint64 size = 0;
        QDateTime modified;
    };

    explicit ReceiverFolder(QByteArray root) : root_(std::move(root)) {}

    // `argument` taken from `current` ("/" starts at the folder); nothing when it would climb above the
    // folder or names what no file system takes (NUL, an over-long name).
    static std::optional<QStringList> resolve(const QStringList& current, const QString& argument);
    // How the camera is shown the path: "/DCIM/100CANON".
    static QString shown(const QStringList& path);
    // A name this receiver writes: not hidden (its unfinished files are) and not a link's way out.
    static bool writableName(const QString& name);
    // The hidden name a file is written under until its transfer ends.
    static QString partName(const QString& name);

    bool isFolder(const QStringList& path) const;
    // 0 or an errno value.
    int makeFolder(const QStringList& path) const;
    // A regular file's status (a link is not one); nothing when there is none.
    std::optional<struct stat> fileStatus(const QStringList& path) const;
    // Opens the unfinished copy of `path` for writing: from the start, or kept up to `offset` bytes
    // (resuming; an unfinished copy is carried on, else the finished file's first bytes are copied).
    // The descriptor, or -errno.
    int openPart(const QStringList& path, qint64 offset, bool append) const;
    // The unfinished copy becomes the file (replacing one of the name); 0 or an errno value.
    int finishPart(const QStringList& path) const;
    int removePart(const QStringList& path) const;
    // Size of the unfinished copy, when there is one.
    std::optional<qint64> partSize(const QStringList& path) const;
    int removeFile(const QStringList& path) const;
    // Never over an existing entry.
    int rename(const QStringList& from, const QStringList& to) const;
    // The visible entries (hidden ones and links left out); nothing when the folder cannot be read.
    std::optional<QList<Entry>> list(const QStringList& path) const;
    // Unfinished copies older than `age` are removed, everywhere below the folder.
    void removeStaleParts(qint64 ageSeconds) const;

    const QByteArray& root() const { return root_; }

private:
    // The folder holding `path`'s entries, opened without following a link; -1 with errno.
    int openFolder(const QStringList& path) const;

    QByteArray root_;
};

}  // namespace quillmora
