/*
 * Turns the JSON of an events answer into events with their albums. mapEvents walks the outer list
 * and hands each object in it to fromJson, which reads one event. A value that should be a list
 * but is not fails the whole answer, while a single entry that cannot be used is left out and the
 * rest kept.
 */
#include "uploader/QuillmoraEvent.h"

#include <QJsonArray>

#include "uploader/JsonText.h"

namespace quillmora {

namespace {

// QJsonObject::value gives Undefined for a missing key, so this treats a key set to null the same
// as one that is not there.
bool present(const QJsonValue& value) {
    return !value.isUndefined() && !value.isNull();
}

}  // namespace

Result<QuillmoraEvent> QuillmoraEvent::fromJson(const QJsonObject& object) {
    QJsonValue albumList;
    // The first name that is present wins, even with an empty list: {"albums": null, "subAlbums":
    // [x]} takes x, {"albums": [], "subAlbums": [x]} takes nothing.
    for (const char* name : {"albums", "subAlbums", "subalbums"}) {
        const QJsonValue candidate = object.value(QLatin1StringView(name));
        if (present(candidate)) {
            if (!candidate.isArray()) {
                return Failure{FailureKind::Other, std::nullopt,
                               QStringLiteral("The member \"%1\" of an event is not a list")
                                   .arg(QLatin1StringView(name))};
            }
            albumList = candidate;
            break;
        }
    }
    QuillmoraEvent event;
    event.linkId = JsonText::of(object.value(QLatin1StringView("linkId"))).trimmed();
    const QString title = JsonText::shown(JsonText::of(object.value(QLatin1StringView("title"))));
    // When no name matched, albumList is still null and toArray gives an empty array, so the event
    // simply has no albums.
    const QJsonArray entries = albumList.toArray();
    for (const QJsonValue& entry : entries) {
        if (!entry.isObject()) {
            continue;
        }
        QuillmoraAlbum album = QuillmoraAlbum::fromJson(entry.toObject());
        if (!album.id.isEmpty() && album.id.size() <= JsonText::kLongest) {
            event.albums.append(std::move(album));
        }
    }
    event.title = title.isEmpty() ? JsonText::shown(event.linkId) : title;
    return event;
}

Result<QList<QuillmoraEvent>> QuillmoraEvent::mapEvents(const std::optional<QJsonObject>& answer) {
    QList<QuillmoraEvent> events;
    if (!answer) {
        return events;
    }
    const QJsonValue list = answer->value(QLatin1StringView("events"));
    if (!present(list)) {
        return events;
    }
    if (!list.isArray()) {
        return Failure{FailureKind::Other, std::nullopt,
                       QStringLiteral("The member \"events\" of the answer is not a list")};
    }
    const QJsonArray entries = list.toArray();
    for (const QJsonValue& entry : entries) {
        if (!entry.isObject()) {
            continue;
        }
        Result<QuillmoraEvent> event = fromJson(entry.toObject());
        // One event with a broken album list fails the whole answer; the events read before it are
        // dropped with it.
        if (!event) {
            return event.failure();
        }
        if (!event.value().linkId.isEmpty() && event.value().linkId.size() <= JsonText::kLongest) {
            events.append(std::move(event.value()));
        }
    }
    return events;
}

}  // namespace quillmora
