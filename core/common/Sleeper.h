#pragma once

#include <qcoro/qcorotask.h>
#include <chrono>

namespace quillmora {

// Port: an asynchronous pause on the event loop; tests replace it to move a manual clock instead.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual QCoro::Task<void> sleep(std::chrono::milliseconds duration) = 0;
};

}  // namespace quillmora
