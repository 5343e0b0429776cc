/*
 * Turns each upload state into a fixed text key; the switch has no default, so a compiler that
 * warns about unhandled enum values points here when a state is added.
 */
#include "queue/UploadStatus.h"

namespace quillmora {

QString toString(UploadStatus status) {
    switch (status) {
        case UploadStatus::Queued:
            return QStringLiteral("UploadStatus.queued");
        case UploadStatus::Uploading:
            return QStringLiteral("UploadStatus.uploading");
        case UploadStatus::Done:
            return QStringLiteral("UploadStatus.done");
        case UploadStatus::Failed:
            return QStringLiteral("UploadStatus.failed");
        case UploadStatus::Superseded:
            return QStringLiteral("UploadStatus.superseded");
        case UploadStatus::Settling:
            return QStringLiteral("UploadStatus.settling");
        case UploadStatus::AlreadyUploaded:
            return QStringLiteral("UploadStatus.alreadyUploaded");
        case UploadStatus::NotPicked:
            return QStringLiteral("UploadStatus.notPicked");
        case UploadStatus::Held:
            return QStringLiteral("UploadStatus.held");
        case UploadStatus::NotSent:
            return QStringLiteral("UploadStatus.notSent");
    }
    // Reached only for a number that is no enumerator, such as 10 cast from a stored value; the
    // answer is then a null string.
    return {};
}

}  // namespace quillmora
