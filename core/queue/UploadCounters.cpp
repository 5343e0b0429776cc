/*
 * Formats the five counts as one line of text, with alreadyUploaded labelled "already".
 */
#include "queue/UploadCounters.h"

namespace quillmora {

QString UploadCounters::toString() const {
    return QStringLiteral("UploadCounters(queued: %1, uploading: %2, done: %3, failed: %4, already: %5)")
        .arg(queued)
        .arg(uploading)
        .arg(done)
        .arg(failed)
        .arg(alreadyUploaded);
}

}  // namespace quillmora
