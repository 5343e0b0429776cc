/*
 * Shows a label over its window and hides it when a single-shot timer fires. An event filter on
 * the window places it again on resize.
 */
#include "ui/TransientMessage.h"

#include <QEvent>
#include <QTimer>

namespace quillmora {

TransientMessage::TransientMessage(QWidget* window) : QLabel(window), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("transientMessage"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
    hide();
}

void TransientMessage::showMessage(const QString& text, int milliseconds) {
    setText(text);
    // Size comes before place(), which centres by the label's own width.
    adjustSize();
    place();
    show();
    raise();
    // Restarts a running timer, so a new message gets its full time.
    timer_->start(milliseconds);
}

// An 800x600 window and a 200x40 label give x = 300, y = 472.
void TransientMessage::place() {
    const QWidget* window = parentWidget();
    // Above the bottom bar of actions (Save, Save and start), never over it.
    move((window->width() - width()) / 2, window->height() - height() - 88);
}

bool TransientMessage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    }
    return QLabel::eventFilter(watched, event);
}

}  // namespace quillmora
