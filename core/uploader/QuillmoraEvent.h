#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "common/Result.h"
#include "uploader/QuillmoraAlbum.h"

namespace quillmora {

struct QuillmoraEvent {
    QString title;   // trimmed title, or the link id when that is empty
    QString linkId;  // trimmed
    QList<QuillmoraAlbum> albums;

    // Fails when the album list is present but not an array.
    static Result<QuillmoraEvent> fromJson(const QJsonObject& object);
    // The events of an events answer (absent when it had no body), without those lacking a link id;
    // fails when a list in it is not one.
    static Result<QList<QuillmoraEvent>> mapEvents(const std::optional<QJsonObject>& answer);
};

}  // namespace quillmora
