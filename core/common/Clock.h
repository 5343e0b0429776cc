#pragma once

#include <chrono>

namespace quillmora {

// Wall-clock reading at microsecond resolution; every "now" of the app goes through a Clock so that
// retry schedules and time limits can be tested exactly.
using TimePoint = std::chrono::sys_time<std::chrono::microseconds>;
// A reading of a clock that only moves forward, at its own pace: what elapsed times are measured on.
// A laptop's wall clock jumps (an NTP step, a time zone fix by hand); a delay or limit must not.
using SteadyPoint = std::chrono::time_point<std::chrono::steady_clock, std::chrono::microseconds>;

class Clock {
public:
    virtual ~Clock() = default;
    // For what is shown or stored: when something happened, when it is due.
    virtual TimePoint now() const = 0;
    // For what elapses: retry delays, time limits.
    virtual SteadyPoint steadyNow() const = 0;
};

}  // namespace quillmora
