#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <memory>

namespace quillmora {

// Identity and state of a regular file, from one status query.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 sizeBytes = -1;
    qint64 modifiedMs = 0;

    bool operator==(const FileIdentity&) const = default;
};

// A regular file opened for reading without following a symbolic link in its last component, and
// what it was when it was opened. Uploads read through this descriptor only, so the bytes sent are
// those of the file that was checked, whatever happens to the path meanwhile. Blocking calls: use
// them on a worker thread.
class OpenedFile {
public:
    ~OpenedFile();
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    // Null with errorNumber set when the path cannot be opened or is not a regular file (ELOOP for a
    // symbolic link, EISDIR for a folder, EINVAL for anything else). Below `root` (the watch folder),
    // no link is followed anywhere on the way (NoLinkPath).
    static std::shared_ptr<OpenedFile> open(const QByteArray& localPath, int* errorNumber,
                                            const QByteArray& root = {});
    // open() as a value, for a worker thread to hand back.
    struct Attempt {
        std::shared_ptr<OpenedFile> file;
        int errorNumber = 0;
    };
    static Attempt attempt(const QByteArray& localPath, const QByteArray& root = {});
    // The status of the path now, without following a link; errno-style code when it fails.
    static int statPath(const QByteArray& localPath, FileIdentity* identity, const QByteArray& root = {});

    int descriptor() const { return fd_; }
    const QByteArray& localPath() const { return localPath_; }
    const QByteArray& root() const { return root_; }
    // As at open.
    const FileIdentity& identity() const { return identity_; }
    // The descriptor's status now (a rewrite in place changes size or time, not the inode).
    FileIdentity current() const;
    // Reads up to length bytes at offset; -1 with errno on failure.
    qint64 readAt(char* buffer, qint64 length, qint64 offset) const;
    // Its first `bytes` (all of it when it is smaller); fewer when a read fails.
    QByteArray readFirst(qint64 bytes) const;

private:
    OpenedFile(int fd, QByteArray localPath, QByteArray root, FileIdentity identity);

    int fd_;
    QByteArray localPath_;
    QByteArray root_;
    FileIdentity identity_;
};

}  // namespace quillmora
