#pragma once

#include <QString>

namespace quillmora {

struct UploadCounters {
    int queued = 0;
    int uploading = 0;
    int done = 0;
    int failed = 0;
    int alreadyUploaded = 0;  // copies of content sent before: nothing went
    int notPicked = 0;        // rated below the photos to send
    int notSent = 0;          // taken back by the user while held
    int held = 0;             // among the queued: new files held back a moment

    bool operator==(const UploadCounters&) const = default;
    QString toString() const;
};

}  // namespace quillmora
