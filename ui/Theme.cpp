#include "ui/Theme.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QStyleFactory>

#include "ui/Symbols.h"

namespace quillmora {

void Theme::apply(QApplication& application) {
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Button, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, Qt::black);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::WindowText, QColor(0x1C, 0x1B, 0x1F));
    palette.setColor(QPalette::Text, QColor(0x1C, 0x1B, 0x1F));
    application.setPalette(palette);
    QFile sheet(QStringLiteral(":/ui/theme.qss"));
    if (sheet.open(QIODevice::ReadOnly)) {
        application.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    }
    Symbols::load();
}

}  // namespace quillmora
