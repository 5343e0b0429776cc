#include "ui/Symbols.h"

#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "ui/SymbolLabel.h"

namespace quillmora {

namespace {
QString& family() {
    static QString name;
    return name;
}

// The embedded font under a family name of its own. Under its own name, "Material Icons", the system's
// copy of the font (a WOFF2 in Debian's package) wins the match and is decoded at start. The new name
// has as many letters, so the name records change in place and no table moves.
QByteArray renamed(QByteArray font) {
    static const QString from = QStringLiteral("Material Icons");
    static const QString to = QStringLiteral("QuillMora Icns");
    static_assert(sizeof("Material Icons") == sizeof("QuillMora Icns"));
    const auto utf16be = [](const QString& text) {
        QByteArray bytes;
        for (const QChar c : text) {
            bytes.append(static_cast<char>(c.unicode() >> 8)).append(static_cast<char>(c.unicode() & 0xFF));
        }
        return bytes;
    };
    font.replace(utf16be(from), utf16be(to));      // Windows name records
    font.replace(from.toLatin1(), to.toLatin1());  // Macintosh name records
    return font;
}

}  // namespace

void Symbols::load() {
    if (!family().isEmpty()) {
        return;
    }
    SymbolLabel::installAccessibility();
    QFile file(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    const QByteArray font = file.open(QIODevice::ReadOnly) ? renamed(file.readAll()) : QByteArray();
    const int id = QFontDatabase::addApplicationFontFromData(font);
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
    auto* label = new SymbolLabel(symbol, parent);
    label->setFont(font(pixelSize));
    setColor(label, color);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void Symbols::setColor(QWidget* label, const QColor& color) {
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
}

}  // namespace quillmora
