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
        const QPalette palette = option ? option->palette : QApplication::palette(widget);
        return Symbols::icon(Symbols::kChevronRight, palette.color(QPalette::WindowText), 16);
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

}  // namespace quillmora
