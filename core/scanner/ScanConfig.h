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
};

}  // namespace quillmora
