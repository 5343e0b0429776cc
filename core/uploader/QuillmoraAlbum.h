#pragma once

#include <QJsonObject>
#include <QString>

namespace quillmora {

struct QuillmoraAlbum {
    QString id;     // trimmed; never empty in an event's list
    QString title;  // trimmed title, or the id when that is empty

    static QuillmoraAlbum fromJson(const QJsonObject& object);
};

}  // namespace quillmora
