/*
 * Counts equal observations in a row and remembers when that row began. Each round the caller asks
 * beforeObservation(), then passes a result to observed(), and calls checked() only when told to
 * check completeness.
 */
#include "readiness/ReadinessRun.h"

#include "readiness/FileReadinessChecker.h"

namespace quillmora {

ReadinessRun::ReadinessRun(MediaType type, SteadyPoint start) : start_(start), runStart_(start) {
    const FileReadinessChecker::Parameters parameters = FileReadinessChecker::parametersFor(type);
    equalNeeded_ = parameters.equalObservationsNeeded;
    minimumStableTime_ = parameters.minimumStableTime;
    timeLimit_ = parameters.timeLimit;
}

ReadinessRun::Step ReadinessRun::beforeObservation(SteadyPoint now) const {
    if (now - start_ >= timeLimit_) {
        return stableButIncomplete_ ? Step::Ready : Step::TimedOut;
    }
    return Step::Observe;
}

ReadinessRun::Step ReadinessRun::observed(const FileObservation& observation, SteadyPoint now) {
    if (!observation.exists) {
        return Step::Gone;
    }
    if (last_ && *last_ == observation) {
        ++count_;
    } else {
        // The first sight of a version counts as one, so a need of three means two unchanged
        // repeats.
        count_ = 1;
        runStart_ = now;
    }
    last_ = observation;
    // Cleared on each observation, so a file that grows again after an incomplete check times out
    // instead of counting as ready.
    stableButIncomplete_ = false;
    if (count_ >= equalNeeded_ && now - runStart_ >= minimumStableTime_) {
        return Step::CheckCompleteness;
    }
    return Step::Observe;
}

ReadinessRun::Step ReadinessRun::checked(bool looksComplete) {
    if (looksComplete) {
        return Step::Ready;
    }
    stableButIncomplete_ = true;  // paused mid-write, most likely: give the writer time
    return Step::Observe;
}

}  // namespace quillmora
