/*
 * Keeps one record per address: failures inside the window raise the delay that failed() answers,
 * and enough of them set the lockout time that lockedOut() compares with the caller's clock.
 */
#include "receiver/LoginThrottle.h"

#include <algorithm>

namespace quillmora {

bool LoginThrottle::lockedOut(const QString& address, SteadyPoint now) const {
    const auto found = records_.constFind(address);
    return found != records_.constEnd() && now < found->lockedUntil;
}

std::chrono::milliseconds LoginThrottle::failed(const QString& address, SteadyPoint now) {
    // Forgotten addresses keep the table small when many try once.
    if (records_.size() > 4096) {
        records_.removeIf([now](const auto& entry) { return entry.value().lockedUntil < now; });
    }
    Record& record = records_[address];
    if (record.failures == 0 || now - record.first > limits_.window) {
        // The lockout time is carried over, so starting a new window does not lift a lockout still
        // running.
        record = Record{0, now, record.lockedUntil};
    }
    ++record.failures;
    if (record.failures >= limits_.failuresBeforeLockout) {
        record.lockedUntil = now + limits_.lockout;
        record.failures = 0;
    }
    return std::min(limits_.longestDelay, limits_.delayPerFailure * std::max(1, record.failures));
}

}  // namespace quillmora
