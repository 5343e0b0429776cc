/*
 * Turns a JSON value of whatever type into text, so that an id or title can be read whether the
 * service sent a string or a number. The lookup by several member names builds on that conversion,
 * and so treats a missing, null or empty member alike and moves on to the next name.
 */
#include "uploader/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>

namespace quillmora {

QString JsonText::of(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double: {
            const double number = value.toDouble();
            // Integers are read exactly (the parser keeps 64 bits); a double would lose digits past 2^53.
            constexpr qint64 kNotIntegral = std::numeric_limits<qint64>::min();
            // The smallest qint64 marks "no exact integer": 12 gives 12, while 1.5 gives the
            // marker and is printed as a fraction.
            const qint64 exact = value.toInteger(kNotIntegral);
            // The marker is also a real value, so a genuine -2^63 is recognised by its double.
            if (exact != kNotIntegral || number == static_cast<double>(kNotIntegral)) {
                return QString::number(exact);
            }
            return QString::number(number, 'g', QLocale::FloatingPointShortest);
        }
        case QJsonValue::Object:
            return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        case QJsonValue::Array:
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            return {};
    }
    return {};
}

QString JsonText::readFirstString(const QJsonObject& object, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const QString text = of(object.value(QLatin1StringView(name)));
        if (!text.isEmpty()) {
            return text;
        }
    }
    return {};
}

}  // namespace quillmora
