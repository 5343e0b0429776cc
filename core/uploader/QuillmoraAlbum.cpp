/*
 * Reads an album from JSON under alternative member names; one without an id comes back with an
 * empty id for the caller to drop.
 */
#include "uploader/QuillmoraAlbum.h"

#include "uploader/JsonText.h"

namespace quillmora {

QuillmoraAlbum QuillmoraAlbum::fromJson(const QJsonObject& object) {
    QuillmoraAlbum album;
    album.id = JsonText::readFirstString(object, {"id", "albumId", "_id"}).trimmed();
    const QString title = JsonText::readFirstString(object, {"title", "name", "albumTitle"}).trimmed();
    album.title = title.isEmpty() ? album.id : title;
    return album;
}

}  // namespace quillmora
