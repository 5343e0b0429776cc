#include "ui/WheelGuard.h"

#include <QEvent>
#include <QWidget>

namespace quillmora {

WheelGuard::WheelGuard(QObject* parent) : QObject(parent) {}

void WheelGuard::install(QWidget* control) {
    control->setFocusPolicy(Qt::StrongFocus);  // a wheel turn alone does not give it the focus
    control->installEventFilter(new WheelGuard(control));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && !widget->hasFocus()) {
            event->ignore();  // passed on to the parent: the page scrolls
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillmora
