#include "ui/ReturnPressesButtons.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>

namespace quillmora {

ReturnPressesButtons::ReturnPressesButtons(QObject* parent) : QObject(parent) {}

bool ReturnPressesButtons::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    // Dialogs have their own rule (the default button); a check box keeps Return for the window.
    if (!button || !button->hasFocus() || !button->isEnabled() || button->isCheckable() ||
        qobject_cast<QDialog*>(button->window())) {
        return false;
    }
    button->animateClick();
    return true;
}

}  // namespace quillmora
