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
    // Also scan as soon as the system reports a change in the folder (the poll goes on regardless).
    bool wakeOnChanges = false;
};

}  // namespace quillmora
