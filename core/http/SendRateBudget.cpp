#include "http/SendRateBudget.h"

#include <algorithm>
#include <thread>

namespace quillmora {

namespace {

constexpr auto kWaitSlice = std::chrono::milliseconds(50);  // how soon a cancel is seen while waiting
constexpr qint64 kSmallestChunk = 4 * 1024;

}  // namespace

void SendRateBudget::setRate(qint64 bytesPerSecond) {
    const std::lock_guard lock(mutex_);
    rate_ = std::max<qint64>(0, bytesPerSecond);
}

qint64 SendRateBudget::rate() const {
    const std::lock_guard lock(mutex_);
    return rate_;
}

qint64 SendRateBudget::chunk(qint64 wanted) const {
    const qint64 rate = this->rate();
    return rate > 0 ? std::min(wanted, std::max(kSmallestChunk, rate / 10)) : wanted;
}

SendRateBudget::Clock::time_point SendRateBudget::reserve(qint64 bytes) {
    const std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    if (rate_ <= 0) {
        return now;
    }
    // Time not used earlier is not saved up: a cap that bursts after a pause is no cap.
    const Clock::time_point start = std::max(now, next_);
    next_ = start + std::chrono::nanoseconds(bytes * 1'000'000'000 / rate_);
    return start;
}

bool SendRateBudget::wait(qint64 bytes, const std::function<bool()>& cancelled) {
    const Clock::time_point start = reserve(bytes);
    for (;;) {
        if (cancelled && cancelled()) {
            return false;
        }
        const Clock::time_point now = Clock::now();
        if (now >= start) {
            return true;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(start - now, kWaitSlice));
    }
}

}  // namespace quillmora
