#include "uploader/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace quillmora {

QString JsonText::of(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Double: {
            const double number = value.toDouble();
            if (std::trunc(number) == number && std::abs(number) < 9.007199254740992e15) {
                return QString::number(static_cast<qint64>(number));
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
