#pragma once

#include <functional>
#include <memory>

#include "common/Sleeper.h"
#include "support/ManualClock.h"

namespace quillmora::test {

// Sleeping moves the manual clock by the duration at once (after one trip through the event loop)
// and runs the hook, so long time limits are tested without waiting.
class FakeSleeper final : public Sleeper {
public:
    explicit FakeSleeper(std::shared_ptr<ManualClock> clock) : clock_(std::move(clock)) {}

    std::function<void()> onSleep;
    int sleeps = 0;

    QCoro::Task<void> sleep(std::chrono::milliseconds duration) override;

private:
    std::shared_ptr<ManualClock> clock_;
};

}  // namespace quillmora::test
