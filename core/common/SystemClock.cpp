/*
 * Answers wall-clock and monotonic time from the standard library's clocks, each reading truncated
 * toward zero to whole microseconds.
 */
#include "common/SystemClock.h"

namespace quillmora {

TimePoint SystemClock::now() const {
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

SteadyPoint SystemClock::steadyNow() const {
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::steady_clock::now());
}

}  // namespace quillmora
