/*
 * A proxy over Fusion that steps in for two requests, the tool bar extension icon and the check
 * box and radio button indicators, and hands the rest to the base class unchanged.
 */
#include "ui/AppStyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOption>

#include "ui/Symbols.h"

namespace quillmora {

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QIcon AppStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                             const QWidget* widget) const {
    if (standardIcon == SP_ToolBarHorizontalExtensionButton) {
        // The option may be null; the application's palette for the widget then supplies the
        // colour.
        const QPalette palette = option ? option->palette : QApplication::palette(widget);
        return Symbols::icon(Symbols::kChevronRight, palette.color(QPalette::WindowText), 16);
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    if ((element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton) && option) {
        // Fusion draws the border in the window colour darkened by 1.4: these give a border of at least
        // 3:1 against the page and the cards, light (#757575) and dark (#8F8F8F).
        const bool dark = option->palette.color(QPalette::Window).lightness() < 128;
        // The caller's option is const, so the palette is changed in a local copy. A button option
        // is copied as its full type, since a plain QStyleOption would lose its button fields.
        QStyleOptionButton button;
        QStyleOption plain;
        QStyleOption* adjusted = &plain;
        if (const auto* asButton = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            button = *asButton;
            adjusted = &button;
        } else {
            plain = *option;
        }
        // Divided by 1.4, 0xA4 (164) gives about 117, which is 0x75, and 0xC8 (200) gives about
        // 143, which is 0x8F.
        adjusted->palette.setColor(QPalette::Window,
                                   dark ? QColor(0xC8, 0xC8, 0xC8) : QColor(0xA4, 0xA4, 0xA4));
        QProxyStyle::drawPrimitive(element, adjusted, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

}  // namespace quillmora
