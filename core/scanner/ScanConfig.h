#pragma once

#include <QSet>
#include <QString>
#include <chrono>

namespace quillmora {

struct ScanConfig {
    QString folderPath;
    bool recursive = true;
    QSet<QString> extensions;  // lower case, with the leading "."
    qint64 minSizeBytes = 1024;
    std::chrono::milliseconds pollInterval{2000};
    // Also scan as soon as the system reports a change in the folder. While it reports every change
    // (see FolderChangeWatcher::seesEverything), the poll slows to a safety pass at this interval.
    bool wakeOnChanges = false;
    std::chrono::milliseconds safetyPassInterval{30000};
    // Where changes are not all reported (network and FUSE mounts, lost events), a poll reads the
    // folders' names and lists only the folders whose names changed; a whole pass, which also finds a
    // file rewritten under its old name, comes at most this long after the last. Zero: every poll is
    // a whole pass.
    std::chrono::milliseconds wholePassInterval{0};
};

}  // namespace quillmora
