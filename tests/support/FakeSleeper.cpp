/*
 * Advances the clock before running the hook, so the hook already sees the time at which the sleep
 * ends.
 */
#include "support/FakeSleeper.h"

#include <qcoro/qcorotimer.h>
#include <QTimer>

namespace quillmora::test {

QCoro::Task<void> FakeSleeper::sleep(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
    ++sleeps;
    clock_->advance(duration);
    if (onSleep) {
        onSleep();
    }
}

}  // namespace quillmora::test
