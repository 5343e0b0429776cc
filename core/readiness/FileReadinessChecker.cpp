#include "readiness/FileReadinessChecker.h"

#include <qcoro/qcorofuture.h>
#include <QtConcurrent>
#include <optional>

#include "readiness/FileCompleteness.h"
#include "readiness/FileObservation.h"

namespace quillmora {

using namespace std::chrono;

FileReadinessChecker::FileReadinessChecker(std::shared_ptr<const Clock> clock,
                                           std::shared_ptr<Sleeper> sleeper)
    : clock_(std::move(clock)), sleeper_(std::move(sleeper)) {}

FileReadinessChecker::Parameters FileReadinessChecker::parametersFor(MediaType type) {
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
    const Parameters parameters = parametersFor(type);
    const TimePoint start = clock->now();
    std::optional<FileObservation> previous;
    int count = 0;
    TimePoint runStart = start;
    bool stableButIncomplete = false;
    while (true) {
        if (cancelled && *cancelled) {
            co_return std::nullopt;
        }
        if (clock->now() - start >= parameters.timeLimit) {
            if (stableButIncomplete) {
                co_return previous;
            }
            co_return std::nullopt;
        }
        // The future is a named local: g++ 12 mishandles lambda temporaries inside co_await.
        auto query = QtConcurrent::run(&FileObservation::observe, localPath);
        const FileObservation observation = co_await query;
        if (!observation.exists) {
            co_return std::nullopt;
        }
        if (previous && *previous == observation) {
            ++count;
        } else {
            count = 1;
            runStart = clock->now();
        }
        stableButIncomplete = false;
        if (count >= parameters.equalObservationsNeeded &&
            clock->now() - runStart >= parameters.minimumStableTime) {
            auto check = QtConcurrent::run(&FileCompleteness::looksComplete, localPath);
            if (co_await check) {
                co_return observation;
            }
            stableButIncomplete = true;  // paused mid-write, most likely: give the writer time
        }
        co_await sleeper->sleep(kPause);
        previous = observation;
    }
}

}  // namespace quillmora
