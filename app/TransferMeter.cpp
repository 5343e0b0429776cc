/*
 * Turns the byte counts reported for one upload into a speed and a stall flag. Each accepted
 * report adds a timed sample and recomputes at once; the timer recomputes between reports. Ending
 * the upload stops the timer, and the next report starts afresh.
 */
#include "app/TransferMeter.h"

#include <QTimer>
#include <algorithm>

namespace quillmora {

TransferMeter::TransferMeter(QObject* parent) : QObject(parent), tick_(new QTimer(this)) {
    tick_->setInterval(kTick);
    connect(tick_, &QTimer::timeout, this, &TransferMeter::refresh);
}

void TransferMeter::report(const QString& itemId, qint64 sent, qint64 total) {
    if (current_ && current_->itemId != itemId) {
        return;
    }
    if (!current_) {
        current_ = UploadProgress{itemId, 0, total, 0, false};
        clock_.start();
        samples_.clear();
        lastMovedMs_ = 0;
        tick_->start();
    }
    const qint64 now = clock_.elapsed();
    // A report that repeats the last count is no movement, so it can't put off a stall.
    if (sent != current_->sentBytes) {
        lastMovedMs_ = now;
    }
    current_->sentBytes = sent;
    current_->totalBytes = total;
    samples_.emplace_back(now, sent);
    refresh();
}

void TransferMeter::refresh() {
    if (!current_) {
        return;
    }
    const qint64 now = clock_.elapsed();
    // The last sample stays however old, as the base for the speed.
    while (samples_.size() > 1 && now - samples_.front().first > kWindow.count()) {
        samples_.pop_front();
    }
    current_->stalled = now - lastMovedMs_ >= kStalledAfter.count();
    double speed = 0;
    if (!current_->stalled && !samples_.empty()) {
        const auto& [fromMs, fromBytes] = samples_.front();
        // Floored to avoid dividing by zero or a spike: 1000 bytes in 50 ms count as 5000 per
        // second, not 20000.
        const qint64 spanMs = std::max<qint64>(now - fromMs, 200);
        speed = static_cast<double>(current_->sentBytes - fromBytes) * 1000.0 / static_cast<double>(spanMs);
    }
    current_->bytesPerSecond = speed;
    Q_EMIT changed();
}

void TransferMeter::end(const QString& itemId) {
    if (!current_ || current_->itemId != itemId) {
        return;
    }
    current_.reset();
    samples_.clear();
    tick_->stop();
    Q_EMIT changed();
}

}  // namespace quillmora
