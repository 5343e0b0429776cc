#pragma once

#include <sys/stat.h>

#include <QByteArray>

namespace quillmora {

// Opens and queries a file below the watch folder without following a symbolic link anywhere below
// that folder: a subfolder swapped for a link to elsewhere must not bring an outside file in. The
// folder itself is taken as it is (the user chose it, links and all). For a path that is not below
// `root` (or an empty root), only its last part is taken without following a link. Blocking.
class NoLinkPath {
public:
    // A descriptor opened with `flags` (O_NOFOLLOW added), or -1 with errno set; ELOOP for a link on
    // the way.
    static int open(const QByteArray& localPath, const QByteArray& root, int flags);
    // The path's own status (a link is not followed); 0, or an errno-style code.
    static int status(const QByteArray& localPath, const QByteArray& root, struct stat* result);
};

}  // namespace quillmora
