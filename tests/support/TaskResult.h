#pragma once

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>

#include "common/Result.h"

namespace quillmora::test {

// The outcome of a task: its value or the error it raised. Tests wait for tasks through this, since
// QCoro::waitFor never returns for a task that throws.
template <typename T>
struct TaskResult {
    std::optional<T> value;
    std::exception_ptr error;

    bool ok() const { return !error; }
    std::string errorText() const {
        if (!error) {
            return {};
        }
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return e.what();
        } catch (...) {
            return "unknown error";
        }
    }
    template <typename E>
    bool failedWith() const {
        if (!error) {
            return false;
        }
        try {
            std::rethrow_exception(error);
        } catch (const E&) {
            return true;
        } catch (...) {
            return false;
        }
    }
};

struct Done {};

template <typename T>
QCoro::Task<TaskResult<T>> capture(QCoro::Task<T> task) {
    TaskResult<T> result;
    try {
        result.value = co_await std::move(task);
    } catch (...) {
        result.error = std::current_exception();
    }
    co_return result;
}

inline QCoro::Task<TaskResult<Done>> capture(QCoro::Task<void> task) {
    TaskResult<Done> result;
    try {
        co_await std::move(task);
        result.value = Done{};
    } catch (...) {
        result.error = std::current_exception();
    }
    co_return result;
}

// Runs the task to its end on a nested event loop and returns its outcome.
template <typename T>
auto wait(QCoro::Task<T> task) {
    return QCoro::waitFor(capture(std::move(task)));
}

// A call that fails as a value is waited for with outcome(): a TaskResult's ok() says nothing of it.
template <typename T>
void wait(QCoro::Task<Result<T>> call) = delete;

// The outcome of a call that fails as a value, run to its end on a nested event loop.
template <typename T>
Result<T> outcome(QCoro::Task<Result<T>> call) {
    TaskResult<Result<T>> ended = QCoro::waitFor(capture(std::move(call)));
    return std::move(*ended.value);  // it throws nothing
}

// Its failure's detail, empty when it succeeded (for QVERIFY2, which reads it either way).
template <typename T>
QByteArray why(const Result<T>& result) {
    return result ? QByteArray() : result.failure().detail.toUtf8();
}

}  // namespace quillmora::test
