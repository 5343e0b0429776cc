#pragma once

#include <chrono>

namespace quillmora {

// Wall-clock reading at microsecond resolution; every "now" of the app goes through a Clock so that
// retry schedules and time limits can be tested exactly.
using TimePoint = std::chrono::sys_time<std::chrono::microseconds>;

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

}  // namespace quillmora
