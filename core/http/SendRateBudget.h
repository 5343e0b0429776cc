#pragma once

#include <QtGlobal>
#include <chrono>
#include <functional>
#include <mutex>

namespace quillmora {

// One upload speed cap for every file body at once: transfers side by side draw on the same budget, so
// their total stays at the cap however many run and whenever the cap changes. Thread-safe.
class SendRateBudget {
public:
    using Clock = std::chrono::steady_clock;

    // Bytes per second; 0 lifts the cap.
    void setRate(qint64 bytesPerSecond);
    qint64 rate() const;
    // How many of `wanted` bytes one read may take: about a tenth of a second's worth, so that the
    // transfers side by side take turns and progress moves smoothly.
    qint64 chunk(qint64 wanted) const;
    // Books `bytes` and says when they may go: now, or after what was booked before them.
    Clock::time_point reserve(qint64 bytes);
    // Waits on the calling worker until `bytes` may go. False when `cancelled` said to give up first.
    bool wait(qint64 bytes, const std::function<bool()>& cancelled);

private:
    mutable std::mutex mutex_;
    qint64 rate_ = 0;
    Clock::time_point next_{};
};

}  // namespace quillmora
