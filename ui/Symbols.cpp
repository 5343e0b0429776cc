#include "ui/Symbols.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace quillmora {

namespace {
QString& family() {
    static QString name;
    return name;
}
}  // namespace

void Symbols::load() {
    if (!family().isEmpty()) {
        return;
    }
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    family() = families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
}

QFont Symbols::font(int pixelSize) {
    load();
    QFont symbolFont(family());
    symbolFont.setPixelSize(pixelSize);
    return symbolFont;
}

QIcon Symbols::icon(char16_t symbol, const QColor& color, int pixelSize) {
    QPixmap pixmap(pixelSize * 2, pixelSize * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font(pixelSize));
    painter.setPen(color);
    painter.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, QString(QChar(symbol)));
    return QIcon(pixmap);
}

QLabel* Symbols::label(char16_t symbol, const QColor& color, int pixelSize, QWidget* parent) {
    auto* label = new QLabel(QString(QChar(symbol)), parent);
    label->setFont(font(pixelSize));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(QString());
    return label;
}

}  // namespace quillmora
