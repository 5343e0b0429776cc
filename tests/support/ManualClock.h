#pragma once

#include "common/Clock.h"

namespace quillmora::test {

// A clock that moves only when told to. Time passing (advance, set) moves its wall and its steady
// reading alike; stepWall moves the wall clock alone, as an NTP step or a hand-set clock does.
class ManualClock final : public Clock {
public:
    explicit ManualClock(TimePoint start = TimePoint(std::chrono::seconds(1'700'000'000))) : now_(start) {}

    TimePoint now() const override { return now_; }
    SteadyPoint steadyNow() const override { return steady_; }
    void set(TimePoint now) { advance(now - now_); }
    void advance(std::chrono::microseconds step) {
        now_ += step;
        steady_ += step;
    }
    void stepWall(std::chrono::microseconds step) { now_ += step; }

private:
    TimePoint now_;
    SteadyPoint steady_{std::chrono::hours(1000)};
};

}  // namespace quillmora::test
