#pragma once

#include <QByteArray>

namespace quillmora {

// Size and modification time of a file, from one status query (size -1 when it cannot be read).
struct FileObservation {
    bool exists = false;
    qint64 sizeBytes = -1;
    qint64 modifiedMs = 0;

    bool operator==(const FileObservation&) const = default;

    // Blocking; call it on a worker thread. No link is followed: not the file's, nor below `root` (the
    // watch folder) any on the way; a link is no file.
    static FileObservation observe(const QByteArray& localPath, const QByteArray& root = {});
};

}  // namespace quillmora
