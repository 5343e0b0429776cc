#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <optional>

#include "common/Failure.h"
#include "common/OpenedFile.h"
#include "queue/UploadTarget.h"

namespace quillmora {

// How one upload job ended, for the pipeline to record in the queue.
struct UploadOutcome {
    enum class Kind {
        Done,             // the file is at the service: sent now, or this very version went before
        AlreadyUploaded,  // its content went before under another name or time: not sent again
        Superseded,       // the file changed: the version on disk (if any) takes the item's place
        Failed,           // the failure says why
        Stopped,          // the user stopped it, or the app goes away: it waits in the queue again
        NotPicked,        // rated below the photos to send: it waits until its rating says so
        Dropped,          // the item was no longer queued when its turn came: nothing to record
    };

    Kind kind = Kind::Dropped;
    std::optional<Failure> failure;          // Failed
    std::optional<UploadTarget> target;      // Done when sent now; AlreadyUploaded
    QByteArray digest;                       // of the bytes sent (Done), of the content (AlreadyUploaded)
    std::optional<FileIdentity> versionNow;  // Superseded: the version now at the path
    QString uploadUrl;                       // Superseded during its PUT: where the new version goes
    // Done as a smaller copy: the long side it was made for and its bytes; 0 when the original went.
    int sentLongSide = 0;
    qint64 sentBytes = 0;

    static UploadOutcome of(Kind kind) {
        UploadOutcome outcome;
        outcome.kind = kind;
        return outcome;
    }
    static UploadOutcome failed(Failure failure) {
        UploadOutcome outcome = of(Kind::Failed);
        outcome.failure = std::move(failure);
        return outcome;
    }
};

}  // namespace quillmora

Q_DECLARE_METATYPE(quillmora::UploadOutcome)
