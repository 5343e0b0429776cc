#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "common/Clock.h"
#include "common/Sleeper.h"
#include "queue/MediaType.h"
#include "readiness/FileObservation.h"

namespace quillmora {

// Decides when a file has stopped changing: its size and modification time must stay the same for a
// number of observations 400 ms apart. Stateless: each call keeps its own state.
class FileReadinessChecker {
public:
    struct Parameters {
        int equalObservationsNeeded;
        std::chrono::microseconds minimumStableTime;
        std::chrono::microseconds timeLimit;
    };

    static constexpr std::chrono::milliseconds kPause{400};

    FileReadinessChecker(std::shared_ptr<const Clock> clock, std::shared_ptr<Sleeper> sleeper);

    static Parameters parametersFor(MediaType type);

    // True once the file is ready; false when it vanished or the time limit ran out. A stable file
    // that does not look whole yet (FileCompleteness) is waited for up to the time limit, and then
    // counts as ready all the same.
    QCoro::Task<bool> waitUntilReady(QByteArray localPath, MediaType type) const;

    // The same wait, answering with the version (size, modification time) that was found ready, so a
    // caller can tell whether it is still the version it queued. Nothing when the file vanished, the
    // time limit ran out or `cancelled` was set (checked before every observation: a wait for an item
    // that a newer version replaced need not run on).
    QCoro::Task<std::optional<FileObservation>> waitUntilStable(
        QByteArray localPath, MediaType type, std::shared_ptr<const std::atomic<bool>> cancelled = {}) const;

private:
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<Sleeper> sleeper_;
};

}  // namespace quillmora
