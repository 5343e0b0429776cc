/*
 * Turns values of a parsed service answer into text and makes such text fit for display. of()
 * converts one value, readFirstString() applies it to alternative member names until one gives
 * text, and shown() filters and shortens what came out. No state is kept between calls.
 */
#include "uploader/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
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
            const qint64 exact = value.toInteger(kNotIntegral);
            // The marker -2^63 is itself a valid integer, so the second test tells the two cases
            // apart: 1.5 yields the marker without being equal to it and goes on to the fraction
            // format, while a real -2^63 is printed as an integer.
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

QString JsonText::shown(const QString& text) {
    QString kept;
    kept.reserve(std::min(text.size(), kLongest + 1));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F);
        const bool bidi = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (u == 0x2028 || u == 0x2029 || u == u'\t' || u == u'\n' || u == u'\r') {
            kept.append(QLatin1Char(' '));
        } else if (!control && !bidi) {
            kept.append(c);
        }
        if (kept.size() > 4 * kLongest) {
            break;  // a huge text is never copied whole
        }
    }
    kept = kept.simplified();
    if (kept.size() > kLongest) {
        // One place is kept for the "…": 300 characters are cut to 255 and end up as 256. If the
        // last one kept is the first half of a surrogate pair, 254 stay and the result has 255.
        qsizetype cut = kLongest - 1;
        if (kept.at(cut - 1).isHighSurrogate()) {
            --cut;  // never half a character
        }
        kept = kept.left(cut) + QChar(0x2026);
    }
    return kept;
}

}  // namespace quillmora
