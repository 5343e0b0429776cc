#pragma once

#include <QString>

namespace quillmora {

// Order matters: counters and screens classify items by position.
enum class UploadStatus { Queued = 0, Uploading = 1, Done = 2, Failed = 3 };

// "UploadStatus.queued" and so on; for diagnostics only.
QString toString(UploadStatus status);

}  // namespace quillmora
