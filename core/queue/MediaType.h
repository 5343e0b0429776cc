#pragma once

#include <QString>

namespace quillmora {

enum class MediaType { Photo, Video };

// "MediaType.photo" or "MediaType.video"; for diagnostics only.
QString toString(MediaType type);

// Video when the name, lower-cased, ends with ".mp4" or ".mov"; photo otherwise.
MediaType mediaTypeForFileName(const QString& fileName);

}  // namespace quillmora
