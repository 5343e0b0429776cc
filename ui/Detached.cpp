/*
 * Runs a task that no caller awaits and logs an exception from it as a warning.
 */
#include "ui/Detached.h"

#include <QDebug>
#include <exception>

namespace quillmora {

void Detached::run(QCoro::Task<void> task, const char* what) {
    guard(std::move(task), what);
}

// The coroutine keeps only the pointer, so the text of what must outlive the task.
QCoro::Task<void> Detached::guard(QCoro::Task<void> task, const char* what) {
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        qWarning() << what << "failed:" << error.what();
    } catch (...) {
        qWarning() << what << "failed";
    }
}

}  // namespace quillmora
