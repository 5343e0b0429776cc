#pragma once

#include <QString>

namespace quillmora {

// The running upload, for the status screen.
struct UploadProgress {
    QString itemId;
    qint64 sentBytes = 0;
    qint64 totalBytes = 0;
    double bytesPerSecond = 0;  // over the last few seconds
    bool stalled = false;       // no byte moved for a few seconds
};

}  // namespace quillmora
