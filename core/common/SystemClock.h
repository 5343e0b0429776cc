/*
 * Implements Clock with wall time, which can jump when the system time is set.
 */
#pragma once

#include "common/Clock.h"

namespace quillmora {

class SystemClock final : public Clock {
public:
    TimePoint now() const override;
};

}  // namespace quillmora
