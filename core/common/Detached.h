#pragma once

#include <qcoro/qcorotask.h>

#include "common/Result.h"

namespace quillmora {

// Lets a started task run on without anyone awaiting it; a failure becomes one log line.
class Detached {
public:
    static void run(QCoro::Task<void> task, const char* what);
    static void run(QCoro::Task<Result<void>> task, const char* what);

private:
    static QCoro::Task<void> guard(QCoro::Task<void> task, const char* what);
    static QCoro::Task<void> logFailure(QCoro::Task<Result<void>> task, const char* what);
};

}  // namespace quillmora
