#pragma once

#include <QString>

namespace quillmora {

// Order matters: counters and screens classify items by position.
// Superseded: a newer version of the same file took the item's place before it was sent; it ends
// without an upload and counts as neither done nor failed.
// Settling: found, and waited for until its file stops changing; users see it as queued. Queued items
// are ready to go. AlreadyUploaded: the same content (a copy under another name, or the same file
// touched) went to the target before; nothing was sent. The numbers are stored: new states go at the end.
enum class UploadStatus : quint8 {
    Queued = 0,
    Uploading = 1,
    Done = 2,
    Failed = 3,
    Superseded = 4,
    Settling = 5,
    AlreadyUploaded = 6,
    // Rated below the photos to send (only the picks go): it goes once its rating says so.
    NotPicked = 7,
    // Ready, and held back a moment so the user can still take it back; then queued.
    Held = 8,
    // Taken back by the user while it was held: it goes only when asked ("Send anyway").
    NotSent = 9
};

// "UploadStatus.queued" and so on; for diagnostics only.
QString toString(UploadStatus status);

}  // namespace quillmora
