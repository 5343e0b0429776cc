/*
 * Pauses a coroutine on a one-shot Qt timer that lives in the coroutine's frame until it fires.
 */
#include "common/TimerSleeper.h"

#include <qcoro/qcorotimer.h>
#include <QTimer>

namespace quillmora {

QCoro::Task<void> TimerSleeper::sleep(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(duration);
    co_await timer;
}

}  // namespace quillmora
