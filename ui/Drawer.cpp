/*
 * Covers the whole parent with a translucent layer and puts the panel at its left edge. open fits,
 * shows and raises it, then moves the focus inside; a press beside the panel or Escape leads to
 * close. While it is visible, an event filter on the parent keeps its size in step.
 */
#include "ui/Drawer.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quillmora {

Drawer::Drawer(QWidget* parent)
    : QWidget(parent), panel_(new QWidget(this)), panelLayout_(new QVBoxLayout(panel_)) {
    setObjectName(QStringLiteral("drawer"));
    panel_->setObjectName(QStringLiteral("drawerPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    panelLayout_->setContentsMargins(12, 24, 12, 12);
    panelLayout_->setSpacing(8);
    setFocusPolicy(Qt::StrongFocus);
    // The parent is used unchecked here and in fitParent, so it must not be null.
    parent->installEventFilter(this);
    hide();
}

void Drawer::open() {
    fitParent();
    show();
    raise();
    panel_->setFocus();
    // In an empty panel the next widget in the chain lies outside it; the focus then stays on the
    // panel.
    if (QWidget* first = panel_->nextInFocusChain(); first && panel_->isAncestorOf(first)) {
        first->setFocus();
    }
}

void Drawer::close() {
    // Closing a hidden drawer emits nothing.
    if (!isVisible()) {
        return;
    }
    hide();
    Q_EMIT closed();
}

void Drawer::fitParent() {
    setGeometry(parentWidget()->rect());
    // At a width of 320 the panel gets 264, which leaves 56 of scrim to click; from 360 up it
    // stays at 304.
    panel_->setGeometry(0, 0, std::min(304, width() - 56), height());
}

bool Drawer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        fitParent();
    }
    return QWidget::eventFilter(watched, event);
}

void Drawer::mousePressEvent(QMouseEvent* event) {
    if (!panel_->geometry().contains(event->position().toPoint())) {
        close();
    }
}

void Drawer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Drawer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 110));  // the scrim
}

}  // namespace quillmora
