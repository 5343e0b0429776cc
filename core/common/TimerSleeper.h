/*
 * Implements Sleeper with a real timer, without blocking the thread.
 */
#pragma once

#include "common/Sleeper.h"

namespace quillmora {

class TimerSleeper final : public Sleeper {
public:
    QCoro::Task<void> sleep(std::chrono::milliseconds duration) override;
};

}  // namespace quillmora
