#pragma once

#include <QString>

namespace quillmora {

// The app's own folders and files (settings, the queue with its upload URLs, the log) are its user's
// alone, and a link planted where one of its files belongs is not followed to overwrite its target.
class PrivateFiles {
public:
    // Makes the folder with mode 0700 unless it is there; false when it cannot be made.
    static bool ensureFolder(const QString& path);
    // An existing folder of the app's, made by an earlier version with the default modes: it and every
    // folder below become 0700, every file 0600 (links are left as they are, never followed).
    static void tightenFolder(const QString& path);
    // Opens the file with `flags` (O_NOFOLLOW and O_CLOEXEC added; new files 0600) and answers the
    // descriptor, or -1 with errno set: ELOOP when the path is a symbolic link.
    static int openNoFollow(const QString& path, int flags);
    // Whether the path is a symbolic link (false when there is nothing there).
    static bool isLink(const QString& path);
};

}  // namespace quillmora
