/*
 * Spins an arc by a timer that moves the angle and asks for a repaint. The timer runs between the
 * show and hide events, so a hidden indicator does not keep waking the program.
 */
#include "ui/ProgressIndicator.h"

#include <QPainter>
#include <QTimer>

namespace quillmora {

ProgressIndicator::ProgressIndicator(int diameter, QColor color, QWidget* parent)
    : QWidget(parent), diameter_(diameter), color_(color), timer_(new QTimer(this)) {
    setFixedSize(diameter, diameter);
    timer_->setInterval(16);
    connect(timer_, &QTimer::timeout, this, [this] {
        // 8 degrees every 16 ms make a full turn in 45 ticks, about 720 ms.
        angle_ = (angle_ + 8) % 360;
        update();
    });
}

void ProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A diameter of 40 gives a pen of 4; below 30 it stays at 2.
    const int pen = std::max(2, diameter_ / 10);
    painter.setPen(QPen(color_, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF arc = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // drawArc counts in sixteenths of a degree, anticlockwise, so the negated angle turns the arc
    // clockwise.
    painter.drawArc(arc, -angle_ * 16, 270 * 16);
}

void ProgressIndicator::showEvent(QShowEvent*) {
    timer_->start();
}

void ProgressIndicator::hideEvent(QHideEvent*) {
    timer_->stop();
}

}  // namespace quillmora
