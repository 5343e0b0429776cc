#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <initializer_list>

namespace quillmora {

// Reading service JSON as text, tolerant of numbers where strings were expected.
class JsonText {
public:
    // Strings unchanged, integers in decimal, booleans as "true"/"false", null and missing as "",
    // fractions in the shortest exact form, objects and arrays as compact JSON.
    static QString of(const QJsonValue& value);
    // The first of the members whose text is not empty, untrimmed; "" when none is.
    static QString readFirstString(const QJsonObject& object, std::initializer_list<const char*> names);

    // The longest title or id read from the service: a title past it is cut (ending in "…"); an id past
    // it cannot be cut (it would name something else), so its entry is left out.
    static constexpr qsizetype kLongest = 256;
    // A text from the service as the app shows it: without C0 and C1 controls and without the bidi
    // embeddings, overrides and isolates (U+202E would show "gpj.exe" as "exe.jpg"), line and paragraph
    // separators as blanks, trimmed, and cut to kLongest characters.
    static QString shown(const QString& text);
};

}  // namespace quillmora
