/*
 * Follows the settling items in rounds until each is queued, replaced by its newer version, or
 * failed. wake() starts run(), which repeats round() with a pause between until nothing settles or
 * the tracker is disposed. A round takes each item's ReadinessRun through a check before
 * observing, an observation on a worker and, for files that held still, a completeness check on a
 * worker. The event loop runs during each wait, so afterwards the code makes sure that the tracker
 * still lives and that the item is still settling.
 */
#include "app/ReadinessTracker.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QtConcurrent>
#include <cerrno>
#include <vector>

#include "common/Detached.h"
#include "common/OpenedFile.h"
#include "queue/MediaType.h"
#include "queue/UploadQueueRepository.h"
#include "readiness/FileCompleteness.h"
#include "readiness/FileReadinessChecker.h"
#include "scanner/ScanCandidate.h"

namespace quillmora {

namespace {

Q_LOGGING_CATEGORY(lcReadiness, "quillmora.readiness")

// Why a file could not be observed.
enum class Absence : char {
    // Also stands for a file that is there and for a failure with another cause, such as a denied
    // permission.
    None,
    Gone,      // not there at all
    NotAFile,  // there as something else: a folder, a link (also a link on the way)
};

struct Probe {
    FileObservation observation;
    Absence absence = Absence::None;
};

// Runs on a worker. Probe i belongs to path i, which round() relies on to match the answers to its
// items. Only a file that was not observed is looked at a second time, to learn why; if it has
// appeared by then, its absence stays None.
std::vector<Probe> observeAll(const std::vector<QByteArray>& paths, const QByteArray& root) {
    std::vector<Probe> probes(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        probes[i].observation = FileObservation::observe(paths[i], root);
        if (!probes[i].observation.exists) {
            FileIdentity identity;
            const int errorNumber = OpenedFile::statPath(paths[i], &identity, root);
            // ENOTDIR means that a part of the way to the file is not a folder, so the file cannot
            // be there either.
            if (errorNumber == ENOENT || errorNumber == ENOTDIR) {
                probes[i].absence = Absence::Gone;
            } else if (errorNumber == ELOOP || errorNumber == EINVAL || errorNumber == EISDIR) {
                probes[i].absence = Absence::NotAFile;
            }
        }
    }
    return probes;
}

// Runs on a worker, with answer i for path i again. It holds char rather than bool because
// std::vector<bool> packs its elements into bits.
std::vector<char> checkAll(const std::vector<QByteArray>& paths, const QByteArray& root) {
    std::vector<char> complete(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        complete[i] = FileCompleteness::looksComplete(paths[i], root) ? 1 : 0;
    }
    return complete;
}

}  // namespace

ReadinessTracker::ReadinessTracker(UploadQueueRepository& queue, std::shared_ptr<const Clock> clock,
                                   std::shared_ptr<Sleeper> sleeper, RootSource root, QObject* parent)
    : QObject(parent),
      queue_(queue),
      clock_(std::move(clock)),
      sleeper_(std::move(sleeper)),
      root_(std::move(root)) {}

ReadinessTracker::~ReadinessTracker() {
    dispose();
}

void ReadinessTracker::dispose() {
    // The destructor calls this too, so the flag keeps an earlier dispose() from being signalled
    // twice.
    if (!disposed_) {
        disposed_ = true;
        Q_EMIT roundEnded();  // whoever waits for a round waits no longer
    }
}

void ReadinessTracker::wake() {
    // May be called at any time: while rounds run, they pick up newly settling items by
    // themselves.
    if (!running_ && !disposed_ && queue_.settlingCount() > 0) {
        Detached::run(run(), "The readiness check");
    }
}

QCoro::Task<void> ReadinessTracker::run() {
    // Set before the first wait, so that a wake() during a round starts no second loop over the
    // same runs_.
    running_ = true;
    // Becomes null when the tracker is destroyed during a wait. This coroutine may outlive it, so
    // no member may be touched before `self` is checked.
    QPointer<ReadinessTracker> self(this);
    try {
        while (!disposed_ && queue_.settlingCount() > 0) {
            auto rounding = round();
            co_await std::move(rounding);
            if (!self) {
                co_return;
            }
            Q_EMIT roundEnded();
            // Asked again because the round or a slot of roundEnded() may have ended the work; the
            // last pause is then skipped.
            if (disposed_ || queue_.settlingCount() == 0) {
                break;
            }
            auto pause = sleeper_->sleep(FileReadinessChecker::kPause);
            co_await std::move(pause);
            if (!self) {
                co_return;
            }
        }
    } catch (const std::exception& error) {
        // The rounds stop here although items may still be settling; the next wake() starts them
        // again.
        qCWarning(lcReadiness, "Readiness check failed: %s", error.what());
    }
    if (self) {
        running_ = false;
        // The next start gives each item a new run with a new starting time, so the time in which
        // nobody looked does not count against it.
        runs_.clear();
        Q_EMIT roundEnded();
    }
}

QCoro::Task<void> ReadinessTracker::round() {
    QPointer<ReadinessTracker> self(this);
    const SteadyPoint now = clock_->steadyNow();
    const QList<UploadQueueItem> window = queue_.settlingItems(kWindow);
    QSet<QString> inWindow;
    inWindow.reserve(window.size());
    for (const UploadQueueItem& item : window) {
        inWindow.insert(item.id);
    }
    // Items replaced or retried meanwhile start afresh when they settle again.
    for (auto it = runs_.begin(); it != runs_.end();) {
        it = inWindow.contains(it.key()) ? std::next(it) : runs_.erase(it);
    }

    // While a worker runs or the loop pauses, an item may be removed or given another status; the
    // copy in `window` would not show it.
    const auto stillSettling = [this](const UploadQueueItem& item) {
        const std::optional<UploadQueueItem> current = queue_.item(item.id);
        return current && current->status == UploadStatus::Settling;
    };
    // Ends an item's wait: drops its run and passes the outcome to the queue. Ready with a version
    // on disk queues it. Otherwise the absence picks the failure, and None, as when the time ran
    // out, becomes FileNotReady.
    const auto finish = [this](const UploadQueueItem& item, ReadinessRun::Step step, Absence absence) {
        FileObservation version;  // plain, not optional: g++ 12 misreads the optional's state here
        if (const auto run = runs_.constFind(item.id); run != runs_.constEnd() && run->version()) {
            // Copied out first, because the version belongs to the run that is removed below.
            version = *run->version();
        }
        runs_.remove(item.id);
        if (step == ReadinessRun::Step::Ready && version.exists) {
            // An item found at 1000 bytes that settled at 5000 takes the other branch and is
            // enqueued under a signature made from 5000; with size and time unchanged, the item
            // itself is queued.
            if (version.sizeBytes == item.sizeBytes && version.modifiedMs == item.modifiedMs) {
                queue_.markQueued(item.id);
            } else {
                // The file changed after it was found and then settled: the version found ready takes
                // the item's place, ready to go.
                queue_.enqueue(ScanCandidate::signatureOf(item.path, version.sizeBytes, version.modifiedMs),
                               item.path, item.fileName, version.sizeBytes, version.modifiedMs,
                               item.localPath, item.destination, UploadStatus::Queued);
            }
        } else if (absence == Absence::Gone) {
            queue_.markGone(item.id, Failure::plain(FailureKind::FileGone));
        } else if (absence == Absence::NotAFile) {
            queue_.markFailed(item.id, Failure::plain(FailureKind::NotARegularFile), false);
        } else {
            queue_.markFailed(item.id, Failure::plain(FailureKind::FileNotReady));
        }
    };

    std::vector<UploadQueueItem> observed;
    std::vector<QByteArray> paths;
    for (const UploadQueueItem& item : window) {
        auto run = runs_.find(item.id);
        if (run == runs_.end()) {
            // The run's time starts when the item enters the window, not when it was found: of 600
            // items, the last 88 get their run only once earlier ones have made room.
            run = runs_.insert(item.id, ReadinessRun(mediaTypeForFileName(item.fileName), now));
        }
        // The run may end the wait before any look at the file; such an item is finished here and
        // costs the worker nothing.
        const ReadinessRun::Step step = run->beforeObservation(now);
        if (step != ReadinessRun::Step::Observe) {
            finish(item, step, Absence::None);
        } else {
            observed.push_back(item);
            paths.push_back(item.localPath);
        }
    }
    if (observed.empty()) {
        co_return;
    }
    // Fetched here rather than on the worker, and used for both passes, so that one round keeps to
    // one root.
    const QByteArray root = root_ ? root_() : QByteArray();
    auto observing = QtConcurrent::run(&observeAll, paths, root);
    const std::vector<Probe> probes = co_await observing;
    if (!self || disposed_) {
        co_return;
    }
    // The observations are judged by the time they came back; `now` dates from before the worker
    // ran.
    const SteadyPoint seen = clock_->steadyNow();
    std::vector<UploadQueueItem> stable;
    std::vector<QByteArray> stablePaths;
    for (std::size_t i = 0; i < observed.size(); ++i) {
        // With 100 observed items the loop pauses before items 32, 64 and 96, counted from 0, so
        // that the window stays responsive.
        if (i > 0 && i % kFinishedPerTurn == 0) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self || disposed_) {
                co_return;
            }
        }
        const UploadQueueItem& item = observed[i];
        // Looked up anew for each item, since inserting into or removing from a QHash can
        // invalidate its iterators.
        auto run = runs_.find(item.id);
        // An item that stopped settling meanwhile is left as the queue has it; only its run is
        // dropped.
        if (run == runs_.end() || !stillSettling(item)) {
            runs_.remove(item.id);
            continue;
        }
        // After a step that is neither of the two below, the run stays in runs_ and the next round
        // observes the file again.
        const ReadinessRun::Step step = run->observed(probes[i].observation, seen);
        if (step == ReadinessRun::Step::Gone) {
            finish(item, step, probes[i].absence);
        } else if (step == ReadinessRun::Step::CheckCompleteness) {
            stable.push_back(item);
            stablePaths.push_back(item.localPath);
        }
    }
    if (stable.empty()) {
        co_return;
    }
    // Only the files that held still get this second pass, so files still being written are not
    // checked for completeness.
    auto checking = QtConcurrent::run(&checkAll, stablePaths, root);
    const std::vector<char> complete = co_await checking;
    if (!self || disposed_) {
        co_return;
    }
    for (std::size_t i = 0; i < stable.size(); ++i) {
        if (i > 0 && i % kFinishedPerTurn == 0) {
            // Each one found ready is a write and a screen update: hundreds at once would hold the
            // window, so the rest waits for the next turn of the event loop.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self || disposed_) {
                co_return;
            }
        }
        const UploadQueueItem& item = stable[i];
        auto run = runs_.find(item.id);
        if (run == runs_.end() || !stillSettling(item)) {
            runs_.remove(item.id);
            continue;
        }
        // A file that does not look complete keeps its run and is looked at again in a later
        // round, until it is ready or its wait ends.
        if (run->checked(complete[i] != 0) == ReadinessRun::Step::Ready) {
            finish(item, ReadinessRun::Step::Ready, Absence::None);
        }
    }
    co_return;
}

}  // namespace quillmora
