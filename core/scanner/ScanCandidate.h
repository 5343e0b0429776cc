#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace quillmora {

// One new or changed file; signature is "path|size|modifiedMs".
struct ScanCandidate {
    QString path;
    QString fileName;
    qint64 sizeBytes = 0;
    qint64 modifiedMs = 0;
    QString signature;
    QByteArray localPath;  // the path's bytes, for opening: the text form may not round-trip

    static QString signatureOf(const QString& path, qint64 sizeBytes, qint64 modifiedMs);
    // The fileName the scanner reports for a path: its last component.
    static QString fileNameOf(const QString& path);
};

}  // namespace quillmora

Q_DECLARE_METATYPE(quillmora::ScanCandidate)
