#pragma once

#include <qcoro/qcorotask.h>
#include <QFuture>
#include <QPromise>
#include <atomic>
#include <memory>
#include <optional>

#include "readiness/FileReadinessChecker.h"

namespace quillmora {

// One readiness wait for one queued item. Started ahead of the item's turn, it runs while the upload
// in front of it goes on; when the turn comes the loop takes its answer, waiting for it if need be.
class ReadinessWatch {
public:
    ReadinessWatch(const FileReadinessChecker& checker, QByteArray localPath, MediaType type, bool ahead);
    ~ReadinessWatch();
    ReadinessWatch(const ReadinessWatch&) = delete;
    ReadinessWatch& operator=(const ReadinessWatch&) = delete;

    // Ends the wait at its next observation, with no answer.
    void cancel() { state_->cancelled = true; }
    bool cancelled() const { return state_->cancelled; }
    bool startedAhead() const { return ahead_; }
    // The version found ready; nothing when the file vanished, the time ran out or it was cancelled.
    // Resumes from the event loop, never from inside the wait itself.
    QCoro::Task<std::optional<FileObservation>> answer();

private:
    struct State {
        std::atomic<bool> cancelled{false};
        QPromise<void> done;
        std::optional<FileObservation> result;
    };

    // Free-standing: it runs to its end (soon, once cancelled) whoever drops the watch.
    static QCoro::Task<void> run(std::shared_ptr<State> state, FileReadinessChecker checker,
                                 QByteArray localPath, MediaType type);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    QFuture<void> done_;
    bool ahead_;
};

}  // namespace quillmora
