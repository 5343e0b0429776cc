/*
 * Starts a readiness wait on construction and hands out its result later. run() and the watch
 * share one State, so either may end first. run() stores the result before it finishes the
 * promise, and answer() reads it only after that.
 */
#include "app/ReadinessWatch.h"

#include <qcoro/qcorofuture.h>
#include <QDebug>
#include <QLoggingCategory>

namespace quillmora {

namespace {
Q_LOGGING_CATEGORY(lcReadiness, "quillmora.readiness")
}  // namespace

ReadinessWatch::ReadinessWatch(const FileReadinessChecker& checker, QByteArray localPath, MediaType type,
                               bool ahead)
    : ahead_(ahead) {
    state_->done.start();
    done_ = state_->done.future();
    run(state_, checker, std::move(localPath), type);
}

ReadinessWatch::~ReadinessWatch() {
    cancel();
}

QCoro::Task<void> ReadinessWatch::run(std::shared_ptr<State> state, FileReadinessChecker checker,
                                      QByteArray localPath, MediaType type) {
    std::optional<FileObservation> result;
    try {
        // Points at the flag but shares ownership of the whole State, so the flag lives as long as
        // the checker holds this pointer.
        const std::shared_ptr<const std::atomic<bool>> cancelled(state, &state->cancelled);
        auto waiting = checker.waitUntilStable(std::move(localPath), type, cancelled);
        result = co_await std::move(waiting);
    } catch (const std::exception& error) {
        // The file's folder could not be queried: like a file that is not there.
        qCWarning(lcReadiness) << "Readiness check failed:" << error.what();
    }
    state->result = result;
    state->done.finish();
}

QCoro::Task<std::optional<FileObservation>> ReadinessWatch::answer() {
    // Both are copied into the coroutine, so the watch may be destroyed while a caller still waits
    // for the answer.
    const std::shared_ptr<State> state = state_;
    QFuture<void> done = done_;
    co_await done;
    co_return state->result;
}

}  // namespace quillmora
