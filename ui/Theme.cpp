/*
 * Picks the light or dark scheme and puts it on the whole application. apply() settles scheme_
 * first, because the palette, the choice of style sheets and the class's colour getters depend on
 * it. It then sets the style, palette and sheets, recolours the widgets marked through
 * onSurface(widget), and last signals ThemeNotifier.
 */
#include "ui/Theme.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QPalette>

#include "ui/AppStyle.h"
#include "ui/ProgressIndicator.h"
#include "ui/Symbols.h"
#include "ui/ThemeNotifier.h"

namespace quillmora {

namespace {

Theme::Scheme detectScheme(const QApplication& application) {
    // Case and outer spaces do not matter, so " Dark " counts as dark; any other value falls
    // through to the palette.
    const QByteArray chosen = qgetenv("QUILLMORA_COLOR_SCHEME").trimmed().toLower();
    if (chosen == "dark") {
        return Theme::Scheme::Dark;
    }
    if (chosen == "light") {
        return Theme::Scheme::Light;
    }
    // Qt 6.4 has no colour scheme hint yet; a platform theme that follows a dark desktop gives a dark
    // window colour.
    const QColor window = application.palette().color(QPalette::Window);
    // The palettes set by apply() would only confirm themselves here: the dark window (0x12, 18 of
    // 255) has a lightness of about 0.07, the light one (0xF5) about 0.96. That is why
    // SchemeFollower resets the palette before it calls apply().
    return window.lightnessF() < 0.5 ? Theme::Scheme::Dark : Theme::Scheme::Light;
}

constexpr const char* kOnSurface = "quillmoraOnSurface";

// A file that cannot be opened counts as an empty sheet.
QString sheet(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

QImage Theme::png(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

void Theme::apply(QApplication& application, std::optional<Scheme> scheme) {
    scheme_ = scheme.value_or(detectScheme(application));
    application.setStyle(new AppStyle());
    const bool dark = isDark();
    const QColor text = dark ? QColor(0xE6, 0xE1, 0xE5) : QColor(0x1C, 0x1B, 0x1F);
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(0x12, 0x12, 0x12) : QColor(0xF5, 0xF5, 0xF5));
    palette.setColor(QPalette::Base, dark ? QColor(0x2A, 0x2A, 0x2A) : QColor(Qt::white));
    palette.setColor(QPalette::AlternateBase, dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Button, dark ? QColor(0x3A, 0x3A, 0x3A) : QColor(Qt::black));
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, dark ? QColor(0x4A, 0x4A, 0x4A) : QColor(Qt::black));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ToolTipBase, dark ? QColor(0x2A, 0x2A, 0x2A) : QColor(Qt::white));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dark ? QColor(0xB0, 0xB0, 0xB0) : QColor(0x5C, 0x5C, 0x5C));
    application.setPalette(palette);
    QString styles = sheet(QStringLiteral(":/ui/theme.qss"));
    if (dark) {
        // Appended after the common sheet, so that at equal specificity the dark rules win.
        styles += sheet(QStringLiteral(":/ui/theme-dark.qss"));
    }
    application.setStyleSheet(styles);
    Symbols::load();
    // What is coloured in code: the symbols on the page's surfaces, and whatever listens.
    for (QWidget* widget : QApplication::allWidgets()) {
        // A widget without the mark answers an invalid variant, which reads as false.
        if (!widget->property(kOnSurface).toBool()) {
            continue;
        }
        // The indicator holds its colour in a field, whereas a label takes it from its own style
        // sheet.
        if (auto* indicator = qobject_cast<ProgressIndicator*>(widget)) {
            indicator->setColor(onSurface());
        } else {
            Symbols::setColor(widget, onSurface());
        }
    }
    // Comes last, so that listeners already read the new scheme's colours; it is sent on every
    // apply, even if the scheme stayed the same.
    Q_EMIT ThemeNotifier::instance().schemeChanged();
}

void Theme::restyle(QWidget* widget, const QString& styleSheet) {
    if (widget->styleSheet() != styleSheet) {
        widget->setStyleSheet(styleSheet);
    }
}

// Only sets the mark: the widget keeps its present colour until the next apply().
QWidget* Theme::onSurface(QWidget* widget) {
    widget->setProperty(kOnSurface, true);
    return widget;
}

}  // namespace quillmora
