#pragma once

#include <qcoro/qcorotask.h>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "scanner/FolderChangeWatcher.h"
#include "scanner/FolderListing.h"
#include "scanner/FolderNames.h"
#include "scanner/ScanCandidate.h"
#include "scanner/ScanConfig.h"

namespace quillmora {

// Finds new and changed files by listing the watch folder every poll interval. The first complete
// scan after each start only records what is there. Candidates and scan errors are delivered through
// the two signals, posted to the event loop after the current step, in order; an event that nobody
// is connected to is lost. The listing runs on a worker; the comparison and emission on this thread.
class PollingScanner : public QObject {
    Q_OBJECT

public:
    explicit PollingScanner(QObject* parent = nullptr);
    ~PollingScanner() override;

    // With `known` (what a recorded pass of an earlier run saw), the first pass is no baseline: it
    // reports what is new or changed since then; else it records what is there and reports nothing.
    void start(const ScanConfig& config, std::optional<SeenFiles> known = std::nullopt);
    void stop();
    // Stops for good and closes the event stream.
    QCoro::Task<void> dispose();

    bool isStarted() const { return config_.has_value(); }
    bool isScanning() const { return isScanning_; }
    bool baselineDone() const { return baselineDone_; }
    // Files a pass found that have not all been reported yet (they go a chunk per turn).
    bool reportingFound() const { return draining_; }
    // Reports at once every file found and not reported yet, those of a pass under way too: the watch
    // ends, and what the record counts as seen must have reached the queue.
    void deliverFound();
    int seenCount() const { return static_cast<int>(seen_.size()); }
    // What the last pass recorded (shared, not copied, until the next pass changes it).
    SeenFiles seen() const { return seen_; }
    // The names whose entry in seen() was added, changed or dropped since the last call.
    QSet<QByteArray> takeChangedNames() { return std::exchange(changedNames_, {}); }
    // Files of kinds the app does not take in the last pass, and their extensions (".NEF").
    int otherKindCount() const { return otherKindCount_; }
    const QSet<QString>& otherKindExtensions() const { return otherKindExtensions_; }

    // One pass; a call while a pass of the same run is under way does nothing. With `only`, a pass
    // over those folders' own files (not their subfolders), where the change watcher saw changes: what
    // is elsewhere stays as the last whole pass found it.
    QCoro::Task<void> scanOnce(QStringList only = {});
    // A pass as soon as possible: at once, or right after the one under way; never closer than
    // kWakeGap (or the last pass's length) after the previous pass, so a burst of changes in a huge
    // folder does not keep the scanner busy.
    void scanSoon();

    // How a whole pass lists the tree: FolderListing::list, unless replaced (a test holds it to stand
    // for a slow mount). Runs on a worker.
    using WholeListing = std::function<FolderListingResult(const ScanConfig&)>;
    void setWholeListing(WholeListing listing) { wholeListing_ = std::move(listing); }

Q_SIGNALS:
    // Photos and videos of kinds the app does not take, as the last pass found them (UI thread).
    void otherKindsChanged();
    // A pass ended (also one of a stopped run); the scanner's own bookkeeping.
    void passEnded();
    void candidateFound(const quillmora::ScanCandidate& candidate);
    void scanFailed(const quillmora::Failure& failure);
    // The files the first complete scan of a run found and recorded without reporting them (with a
    // known record: those it found unchanged since).
    void baselineRecorded(std::shared_ptr<const std::vector<quillmora::ListedFile>> files);
    // A pass recorded files that were not recorded before, or dropped some.
    void listingChanged();
    // The watch folder went away, or came back. A missing folder is no error (scans end quietly),
    // but the user must learn that nothing can arrive.
    void folderPresenceChanged(bool present);
    // A pass listed everything without a failure: an earlier error is over.
    void scanSucceeded();

private:
    void post(std::function<void()> emission);
    // A pass's new files reach the UI thread a chunk per turn of the event loop, so that thousands of
    // them (a card imported at once) never hold the window for long.
    void postCandidates(std::shared_ptr<const std::vector<ScanCandidate>> found, std::size_t from);
    void emitCandidates();
    // Reports the next pending file; false when none is left.
    bool emitNextCandidate();
    static constexpr std::size_t kCandidatesPerTurn = 32;
    // What passes found and the UI thread has not had yet, in the order found.
    std::deque<std::pair<std::shared_ptr<const std::vector<ScanCandidate>>, std::size_t>> pendingCandidates_;
    bool draining_ = false;
    // The files each pass under way found so far (recorded as seen already).
    std::list<std::shared_ptr<std::vector<ScanCandidate>>> passFound_;
    // At quit: a pass still waiting for its listing would never resume and keep its memory; let it end.
    void drainOnQuit();
    void tick();
    // The quick poll, or the safety pass while the change watcher sees every change.
    void applyPollInterval();
    // Where changes are not all reported: polls read the folders' names, whole passes now and then.
    bool pollsByNames() const;
    // There, with a reading of the names from a pass of this run's record to compare the next with.
    bool hasNamesToCompare() const;
    // There, while the last whole pass is recent enough: a poll that reads the names first.
    bool namesWillDo() const;
    // There, while a whole pass runs: a poll that reads the names beside it, so that a photo landing
    // during a pass of seconds on a mount is not held up by it.
    bool canPollBeside() const;
    // With `byNames`, the folders whose names changed since the last reading are listed (`only` is
    // left empty): none, when nothing changed; the whole tree, when a folder came or went.
    // `beside`: a names poll beside the whole pass under way. It records what it finds but drops
    // nothing (the whole pass may have listed a file before it went) and leaves the last reading as
    // it was, so the next poll lists everything that changed since the whole pass began.
    QCoro::Task<void> pass(QStringList only, bool byNames, bool beside = false);
    // A free-standing coroutine, not a lambda: g++ 12 frees lambda coroutine state too early.
    static QCoro::Task<void> scanDetached(QPointer<PollingScanner> self, QStringList only = {},
                                          bool byNames = false, bool beside = false);

    static constexpr int kEntriesPerSlice = 1000;  // keeps the UI responsive on huge folders
    // Short: a burst's first photo often lands just after the 2 s poll and waited out the whole gap
    // (150 ms once) on top of its readiness wait. Huge folders are held back by their pass's length.
    static constexpr std::chrono::milliseconds kWakeGap{20};

    FolderChangeWatcher* changes_ = nullptr;
    QTimer* wakeTimer_ = nullptr;
    bool wakePending_ = false;
    QElapsedTimer sinceLastPass_;
    qint64 lastPassMs_ = 0;

    SeenFiles seen_;
    QSet<QByteArray> changedNames_;
    // The folders' names as read just before the last whole pass or names poll; nothing when the
    // last pass took no reading or failed.
    std::shared_ptr<const FolderNames> names_;
    QElapsedTimer sinceWholePass_;  // started with the last whole pass that listed everything
    QTimer* timer_ = nullptr;
    bool isScanning_ = false;
    bool namesPoll_ = false;   // the pass under way started by reading names
    bool besidePoll_ = false;  // a names poll runs beside the whole pass under way
    WholeListing wholeListing_;
    int passesInFlight_ = 0;
    bool baselineDone_ = false;
    bool resumedPass_ = false;   // the first pass of a run started with a known record
    bool folderPresent_ = true;  // as the last pass of this run found it
    bool disposed_ = false;
    std::optional<ScanConfig> config_;
    quint64 run_ = 0;         // changes with every start and stop
    quint64 generation_ = 0;  // one per scan, to find vanished paths
    int otherKindCount_ = 0;
    QSet<QString> otherKindExtensions_;
};

}  // namespace quillmora
