#pragma once

#include "common/Clock.h"

namespace quillmora::test {

// A clock that moves only when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(TimePoint start = TimePoint(std::chrono::seconds(1'700'000'000))) : now_(start) {}

    TimePoint now() const override { return now_; }
    void set(TimePoint now) { now_ = now; }
    void advance(std::chrono::microseconds step) { now_ += step; }

private:
    TimePoint now_;
};

}  // namespace quillmora::test
