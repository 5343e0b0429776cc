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
};

}  // namespace quillmora
