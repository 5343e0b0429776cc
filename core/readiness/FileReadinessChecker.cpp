/*
 * Polls one file until its size and modification time settle, then has its end and structure
 * checked. The loop supplies the time, the observations and the pauses, while ReadinessRun decides
 * what each of them means. File access blocks, so it runs through QtConcurrent on a pool thread
 * while the coroutine is suspended.
 */
#include "readiness/FileReadinessChecker.h"

#include <qcoro/qcorofuture.h>
#include <QtConcurrent>
#include <optional>

#include "readiness/FileCompleteness.h"
#include "readiness/FileObservation.h"
#include "readiness/ReadinessRun.h"

namespace quillmora {

using namespace std::chrono;

FileReadinessChecker::FileReadinessChecker(std::shared_ptr<const Clock> clock,
                                           std::shared_ptr<Sleeper> sleeper)
    : clock_(std::move(clock)), sleeper_(std::move(sleeper)) {}

FileReadinessChecker::Parameters FileReadinessChecker::parametersFor(MediaType type) {
    // Seven equal observations have six pauses of 400 ms between them, about 2.4 s; the 2 s
    // minimum still holds if the pauses turn out shorter. Other files need three, about 0.8 s.
    if (type == MediaType::Video) {
        return {7, seconds(2), seconds(180)};
    }
    return {3, microseconds(0), seconds(45)};
}

QCoro::Task<bool> FileReadinessChecker::waitUntilReady(QByteArray localPath, MediaType type) const {
    auto waiting = waitUntilStable(std::move(localPath), type);
    const std::optional<FileObservation> ready = co_await std::move(waiting);
    co_return ready.has_value();
}

QCoro::Task<std::optional<FileObservation>> FileReadinessChecker::waitUntilStable(
    QByteArray localPath, MediaType type, std::shared_ptr<const std::atomic<bool>> cancelled) const {
    // Copies, so that the wait does not depend on the checker outliving it.
    const auto clock = clock_;
    const auto sleeper = sleeper_;
    ReadinessRun run(type, clock->steadyNow());
    while (true) {
        if (cancelled && *cancelled) {
            co_return std::nullopt;
        }
        // Checked before the file is touched again. Past the limit the step is Ready or TimedOut,
        // and the second call tells which.
        if (run.beforeObservation(clock->steadyNow()) != ReadinessRun::Step::Observe) {
            co_return run.beforeObservation(clock->steadyNow()) == ReadinessRun::Step::Ready ? run.version()
                                                                                       : std::nullopt;
        }
        // The future is a named local: g++ 12 mishandles lambda temporaries inside co_await.
        auto query = QtConcurrent::run(&FileObservation::observe, localPath, QByteArray());
        const FileObservation observation = co_await query;
        ReadinessRun::Step step = run.observed(observation, clock->steadyNow());
        if (step == ReadinessRun::Step::Gone) {
            co_return std::nullopt;
        }
        if (step == ReadinessRun::Step::CheckCompleteness) {
            auto check = QtConcurrent::run(&FileCompleteness::looksComplete, localPath, QByteArray());
            // A file that does not look whole turns the step back to Observe, so the loop pauses
            // and, if nothing changed, checks again next round.
            step = run.checked(co_await check);
            if (step == ReadinessRun::Step::Ready) {
                co_return run.version();
            }
        }
        co_await sleeper->sleep(kPause);
    }
}

}  // namespace quillmora
