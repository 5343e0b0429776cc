#pragma once

#include <optional>

#include "common/Clock.h"
#include "queue/MediaType.h"
#include "readiness/FileObservation.h"

namespace quillmora {

// The readiness rule for one file, fed one observation at a time, 400 ms apart: its size and
// modification time must stay the same for a number of observations (and, for videos, a minimum time),
// and a file that stopped changing but does not look whole yet is waited for up to the time limit,
// then counts as ready all the same. Pure: the caller observes, checks and sleeps.
class ReadinessRun {
public:
    enum class Step {
        Observe,            // observe again after the pause
        CheckCompleteness,  // stable long enough: does it look whole?
        Ready,              // version() is the version found ready
        Gone,               // the file is not there (or is no regular file)
        TimedOut,           // the time limit ran out first
    };

    ReadinessRun(MediaType type, SteadyPoint start);

    // Before each observation: whether the time ran out.
    Step beforeObservation(SteadyPoint now) const;
    Step observed(const FileObservation& observation, SteadyPoint now);
    Step checked(bool looksComplete);
    const std::optional<FileObservation>& version() const { return last_; }

private:
    int equalNeeded_;
    std::chrono::microseconds minimumStableTime_;
    std::chrono::microseconds timeLimit_;
    SteadyPoint start_;
    SteadyPoint runStart_;
    std::optional<FileObservation> last_;
    int count_ = 0;
    bool stableButIncomplete_ = false;
};

}  // namespace quillmora
