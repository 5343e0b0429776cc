/*
 * Tells photo from video by the end of the file name alone; a name with no extension or an unknown
 * one counts as photo.
 */
#include "queue/MediaType.h"

namespace quillmora {

QString toString(MediaType type) {
    return type == MediaType::Video ? QStringLiteral("MediaType.video") : QStringLiteral("MediaType.photo");
}

MediaType mediaTypeForFileName(const QString& fileName) {
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1StringView(".mp4")) || lower.endsWith(QLatin1StringView(".mov"))) {
        return MediaType::Video;
    }
    return MediaType::Photo;
}

}  // namespace quillmora
