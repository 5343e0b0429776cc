/*
 * Builds an album from a service object by trying alternative member names; the id is never
 * shortened, since only the title passes through shown().
 */
#include "uploader/QuillmoraAlbum.h"

#include "uploader/JsonText.h"

namespace quillmora {

QuillmoraAlbum QuillmoraAlbum::fromJson(const QJsonObject& object) {
    QuillmoraAlbum album;
    album.id = JsonText::readFirstString(object, {"id", "albumId", "_id"}).trimmed();
    const QString title = JsonText::shown(JsonText::readFirstString(object, {"title", "name", "albumTitle"}));
    album.title = title.isEmpty() ? JsonText::shown(album.id) : title;
    return album;
}

}  // namespace quillmora
