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
};

}  // namespace quillmora
