/*
 * Derives a candidate's text fields from its path; one without a slash is its own file name, as
 * lastIndexOf gives -1.
 */
#include "scanner/ScanCandidate.h"

namespace quillmora {

QString ScanCandidate::fileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ScanCandidate::signatureOf(const QString& path, qint64 sizeBytes, qint64 modifiedMs) {
    return path + QLatin1Char('|') + QString::number(sizeBytes) + QLatin1Char('|') +
           QString::number(modifiedMs);
}

}  // namespace quillmora
