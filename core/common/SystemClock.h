/*
 * Backs the Clock interface with the machine's real time sources.
 */
#pragma once

#include "common/Clock.h"

namespace quillmora {

class SystemClock final : public Clock {
public:
    TimePoint now() const override;
    SteadyPoint steadyNow() const override;
};

}  // namespace quillmora
