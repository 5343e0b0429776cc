/*
 * Runs coroutines that nobody awaits and turns their failures into warnings in the quillmora.tasks
 * log. A task with a result passes through logFailure first, then through guard, which also
 * catches what either of them throws.
 */
#include "common/Detached.h"

#include <QDebug>
#include <QLoggingCategory>
#include <exception>

namespace quillmora {

namespace {
Q_LOGGING_CATEGORY(lcTasks, "quillmora.tasks")
}  // namespace

void Detached::run(QCoro::Task<void> task, const char* what) {
    guard(std::move(task), what);
}

void Detached::run(QCoro::Task<Result<void>> task, const char* what) {
    guard(logFailure(std::move(task), what), what);
}

// `what` is a bare pointer read after the await, so its text must outlive the task, as a string
// literal does.
QCoro::Task<void> Detached::logFailure(QCoro::Task<Result<void>> task, const char* what) {
    const Result<void> done = co_await std::move(task);
    if (!done) {
        qCWarning(lcTasks) << what << "failed:" << done.failure().detail;
    }
}

QCoro::Task<void> Detached::guard(QCoro::Task<void> task, const char* what) {
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        qCWarning(lcTasks) << what << "failed:" << error.what();
    } catch (...) {
        qCWarning(lcTasks) << what << "failed";
    }
}

}  // namespace quillmora
