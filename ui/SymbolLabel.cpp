#include "ui/SymbolLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace quillmora {

namespace {

QAccessibleInterface* symbolAccessibility(const QString& className, QObject* object) {
    // The most derived class is asked first, before Qt's own interface for any label.
    if (className == QLatin1StringView(SymbolLabel::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    }
    return nullptr;
}

}  // namespace

SymbolLabel::SymbolLabel(QWidget* parent) : QLabel(parent) {}

SymbolLabel::SymbolLabel(char16_t symbol, QWidget* parent) : QLabel(QString(QChar(symbol)), parent) {}

void SymbolLabel::installAccessibility() {
    QAccessible::installFactory(&symbolAccessibility);
}

}  // namespace quillmora
