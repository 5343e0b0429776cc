#include "scanner/PollingScanner.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>
#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QtConcurrent>
#include <algorithm>
#include <tuple>

namespace quillmora {

namespace {
Q_LOGGING_CATEGORY(lcScanner, "quillmora.scanner")
}  // namespace

namespace {

QCoro::Task<void> yieldToEventLoop() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

// Freeing a huge listing takes milliseconds: a worker does it, whoever holds the last reference.
void freeOnWorker(std::shared_ptr<const std::vector<ListedFile>> files) {
    QThreadPool::globalInstance()->start([files = std::move(files)]() mutable {
        const bool large = files && files->size() >= 4096;
        files.reset();
#if defined(__GLIBC__)
        if (large) {
            // A big listing leaves its pages in the worker threads' malloc arenas, which glibc keeps
            // for the process; give them back (tens of MiB for a tree of 100,000 files).
            malloc_trim(0);
        }
#endif
    });
}

// The files right in each folder (which lies in the tree), with the tree's filters.
FolderListingResult listFolders(const ScanConfig& config, const QStringList& folders) {
    FolderListingResult all;
    for (const QString& folder : folders) {
        ScanConfig one = config;
        one.folderPath = folder;
        one.recursive = false;
        FolderListingResult result = FolderListing::list(one);
        if (result.folderMissing || result.error || !result.skippedFolders.empty()) {
            return result;
        }
        all.files.insert(all.files.end(), std::make_move_iterator(result.files.begin()),
                         std::make_move_iterator(result.files.end()));
    }
    return all;
}

// What a pass's worker brings back: the listing, whether it covers `folders` alone, and the folders'
// names read just before it (where a poll reads them).
struct PassListing {
    FolderListingResult result;
    bool partial = false;
    QStringList folders;
    std::shared_ptr<const FolderNames> names;
};

// `namesOnly`: a poll beside a whole pass, which never lists the whole tree itself (a partial pass of
// no folders when the names call for it: the whole pass under way, or the next poll, does it).
PassListing listPass(const ScanConfig& config, const QStringList& only, bool readNames,
                     const std::shared_ptr<const FolderNames>& before, bool namesOnly,
                     const PollingScanner::WholeListing& wholeListing) {
    PassListing pass;
    if (readNames) {
        // Read before the listing: a name that comes after a folder was listed shows at the next reading.
        if (std::optional<FolderNames> names = FolderNames::read(config)) {
            pass.names = std::make_shared<const FolderNames>(std::move(*names));
            std::optional<QStringList> changed = before ? pass.names->changedSince(*before) : std::nullopt;
            if (changed) {
                pass.partial = true;
                pass.folders = std::move(*changed);
                pass.result = listFolders(config, pass.folders);
                return pass;
            }
        }
    }
    if (namesOnly) {
        pass.partial = true;
        return pass;
    }
    pass.partial = !only.isEmpty();
    pass.folders = only;
    pass.result = pass.partial ? listFolders(config, only)
                               : (wholeListing ? wholeListing(config) : FolderListing::list(config));
    return pass;
}

}  // namespace

PollingScanner::PollingScanner(QObject* parent) : QObject(parent) {
    qRegisterMetaType<ScanCandidate>();
    changes_ = new FolderChangeWatcher(this);
    connect(changes_, &FolderChangeWatcher::changed, this, &PollingScanner::scanSoon);
    connect(changes_, &FolderChangeWatcher::seeingChanged, this, &PollingScanner::applyPollInterval);
    wakeTimer_ = new QTimer(this);
    wakeTimer_->setSingleShot(true);
    connect(wakeTimer_, &QTimer::timeout, this, &PollingScanner::scanSoon);
    if (QCoreApplication::instance()) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &PollingScanner::drainOnQuit);
    }
}

void PollingScanner::drainOnQuit() {
    stop();
    if (passesInFlight_ == 0) {
        return;
    }
    QEventLoop loop;
    connect(this, &PollingScanner::passEnded, &loop, [this, &loop] {
        if (passesInFlight_ == 0) {
            loop.quit();
        }
    });
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);  // a listing that hangs does not hold up the quit
    loop.exec();
}

PollingScanner::~PollingScanner() = default;

void PollingScanner::start(const ScanConfig& config, std::optional<SeenFiles> known) {
    stop();
    if (disposed_) {
        return;
    }
    config_ = config;
    baselineDone_ = known.has_value();
    resumedPass_ = known.has_value();
    if (known) {
        seen_ = std::move(*known);
    }
    changedNames_.clear();
    folderPresent_ = true;
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("pollTimer"));
    timer_->setInterval(config.pollInterval);
    connect(timer_, &QTimer::timeout, this, &PollingScanner::tick);
    timer_->start();
    if (config.wakeOnChanges) {
        changes_->watch(config.folderPath, config.recursive);
    }
    tick();
}

void PollingScanner::applyPollInterval() {
    if (!timer_ || !config_) {
        return;
    }
    // Where every change is reported, a pass runs on each report and the timer is only the safety net.
    const std::chrono::milliseconds interval =
        config_->wakeOnChanges && changes_->seesEverything()
            ? std::max(config_->pollInterval, config_->safetyPassInterval)
            : config_->pollInterval;
    if (timer_->intervalAsDuration() != interval) {
        timer_->setInterval(interval);
    }
}

void PollingScanner::scanSoon() {
    if (!config_ || disposed_) {
        return;
    }
    if (isScanning_ || besidePoll_) {
        wakePending_ = true;  // taken up when the pass under way ends
        return;
    }
    // Reading names costs little: only whole passes are held back by their length.
    const qint64 gap = namesWillDo() ? kWakeGap.count() : std::max<qint64>(kWakeGap.count(), lastPassMs_);
    const qint64 since = sinceLastPass_.isValid() ? sinceLastPass_.elapsed() : gap;
    if (since < gap) {
        if (!wakeTimer_->isActive()) {
            wakeTimer_->start(static_cast<int>(gap - since));
        }
        return;
    }
    wakePending_ = false;
    // Where every change is seen, the folders that changed are enough.
    const FolderChangeWatcher::Changes changes = changes_->takeChanges();
    const bool partial = !changes.wholeTree && !changes.folders.isEmpty() && baselineDone_ && !resumedPass_;
    scanDetached(this, partial ? changes.folders : QStringList(), !partial && namesWillDo());
}

bool PollingScanner::pollsByNames() const {
    return config_ && config_->wholePassInterval.count() > 0 &&
           !(config_->wakeOnChanges && changes_->seesEverything());
}

bool PollingScanner::hasNamesToCompare() const {
    return pollsByNames() && names_ && baselineDone_ && !resumedPass_;
}

bool PollingScanner::canPollBeside() const {
    return hasNamesToCompare() && isScanning_ && !namesPoll_ && !besidePoll_;
}

bool PollingScanner::namesWillDo() const {
    return hasNamesToCompare() && sinceWholePass_.isValid() &&
           sinceWholePass_.elapsed() < config_->wholePassInterval.count();
}

void PollingScanner::stop() {
    changes_->stop();
    wakeTimer_->stop();
    wakePending_ = false;
    if (timer_) {
        timer_->stop();
        timer_->deleteLater();
        timer_ = nullptr;
    }
    isScanning_ = false;
    besidePoll_ = false;
    baselineDone_ = false;
    resumedPass_ = false;
    names_.reset();
    config_.reset();
    ++run_;
}

QCoro::Task<void> PollingScanner::dispose() {
    stop();
    disposed_ = true;
    co_return;
}

void PollingScanner::post(std::function<void()> emission) {
    QMetaObject::invokeMethod(
        this,
        [this, emission = std::move(emission)] {
            if (!disposed_) {
                emission();
            }
        },
        Qt::QueuedConnection);
}

void PollingScanner::postCandidates(std::shared_ptr<const std::vector<ScanCandidate>> found,
                                    std::size_t from) {
    // Held here at once, not in a posted call: deliverFound() must find them.
    pendingCandidates_.emplace_back(std::move(found), from);
    if (!draining_) {
        draining_ = true;
        post([this] { emitCandidates(); });
    }
}

void PollingScanner::deliverFound() {
    for (const std::shared_ptr<std::vector<ScanCandidate>>& found : passFound_) {
        if (!found->empty()) {
            pendingCandidates_.emplace_back(
                std::make_shared<const std::vector<ScanCandidate>>(std::move(*found)), 0);
            found->clear();
        }
    }
    while (emitNextCandidate()) {
    }
    draining_ = false;
}

bool PollingScanner::emitNextCandidate() {
    while (!pendingCandidates_.empty() &&
           pendingCandidates_.front().second >= pendingCandidates_.front().first->size()) {
        pendingCandidates_.pop_front();
    }
    if (pendingCandidates_.empty()) {
        return false;
    }
    // Counted as reported before it goes: a listener that ends the watch (deliverFound() from inside
    // this emission) carries on after it, never before or twice.
    const std::shared_ptr<const std::vector<ScanCandidate>> found = pendingCandidates_.front().first;
    const std::size_t index = pendingCandidates_.front().second++;
    Q_EMIT candidateFound((*found)[index]);
    return true;
}

void PollingScanner::emitCandidates() {
    // What every pass found goes out in one line, a chunk per turn of the event loop: passes that end
    // together (a card copied in, a pass per folder) would otherwise each send a chunk in the same turn.
    for (std::size_t left = kCandidatesPerTurn; left > 0 && emitNextCandidate(); --left) {
    }
    while (!pendingCandidates_.empty() &&
           pendingCandidates_.front().second >= pendingCandidates_.front().first->size()) {
        pendingCandidates_.pop_front();
    }
    draining_ = !pendingCandidates_.empty();
    if (draining_) {
        // By a timer: a call posted from a posted call runs in the same turn.
        QTimer::singleShot(0, this, [this] {
            if (!disposed_) {
                emitCandidates();
            }
        });
    }
}

void PollingScanner::tick() {
    if (canPollBeside()) {
        scanDetached(this, {}, true, true);
        return;
    }
    if (isScanning_ || besidePoll_) {
        // Taken up right after the pass under way instead of a poll later.
        wakePending_ = true;
        return;
    }
    scanDetached(this, {}, namesWillDo());
}

QCoro::Task<void> PollingScanner::scanDetached(QPointer<PollingScanner> self, QStringList only, bool byNames,
                                               bool beside) {
    // Nobody awaits a tick, so nothing may escape it.
    try {
        co_await self->pass(std::move(only), byNames, beside);
    } catch (const std::exception& error) {
        qCWarning(lcScanner) << "Scan failed:" << error.what();
    }
}

QCoro::Task<void> PollingScanner::scanOnce(QStringList only) {
    return pass(std::move(only), false);
}

QCoro::Task<void> PollingScanner::pass(QStringList only, bool byNames, bool beside) {
    if (!config_ || besidePoll_ || (beside ? !isScanning_ : isScanning_)) {
        co_return;
    }
    if (beside) {
        besidePoll_ = true;
    } else {
        isScanning_ = true;
        namesPoll_ = byNames;
    }
    ++passesInFlight_;
    // Counts the pass as ended on every way out of it.
    struct InFlight {
        QPointer<PollingScanner> scanner;
        ~InFlight() {
            if (scanner) {
                --scanner->passesInFlight_;
                Q_EMIT scanner->passEnded();
            }
        }
    } inFlight{this};
    const quint64 run = run_;
    const quint64 generation = ++generation_;
    const ScanConfig config = *config_;
    QPointer<PollingScanner> self(this);
    // A run that was stopped meanwhile must not touch the state of the run that replaced it.
    QElapsedTimer passClock;
    passClock.start();
    auto finish = [&] {
        if (self && run_ == run) {
            if (beside) {
                besidePoll_ = false;
            } else {
                isScanning_ = false;
                lastPassMs_ = passClock.elapsed();
                sinceLastPass_.start();
            }
            if (wakePending_ && !isScanning_ && !besidePoll_) {
                QMetaObject::invokeMethod(this, &PollingScanner::scanSoon, Qt::QueuedConnection);
            }
        }
    };

    // Where a poll cannot rely on change reports, the names are read before each whole pass, so the
    // next poll can tell which folders changed since.
    const bool readNames = only.isEmpty() && pollsByNames();
    const std::shared_ptr<const FolderNames> before = byNames ? names_ : nullptr;
    PassListing listing;
    try {
        // The future is a named local: g++ 12 mishandles lambda temporaries inside co_await.
        auto listed = QtConcurrent::run(&listPass, config, only, readNames, before, beside, wholeListing_);
        listing = co_await listed;
    } catch (const std::exception& error) {
        listing.result.error =
            Failure{FailureKind::FolderListingFailed, std::nullopt, QString::fromLocal8Bit(error.what())};
    }
    if (!self) {
        co_return;
    }
    const bool partial = listing.partial;
    only = std::move(listing.folders);
    FolderListingResult& result = listing.result;
    if (run_ == run && !beside) {
        names_ = result.error || result.folderMissing ? nullptr : listing.names;
    }
    if (partial && (result.folderMissing || result.error || !result.skippedFolders.empty())) {
        // A folder that changed went away or cannot be read: a whole pass sorts it out (beside one,
        // the one under way).
        freeOnWorker(std::make_shared<const std::vector<ListedFile>>(std::move(result.files)));
        finish();
        if (run_ == run && !beside) {
            names_.reset();
            QMetaObject::invokeMethod(this, &PollingScanner::tick, Qt::QueuedConnection);
        }
        co_return;
    }
    if (partial && only.isEmpty()) {
        finish();  // the names poll found nothing changed
        co_return;
    }
    if (run_ == run && result.folderMissing == folderPresent_) {
        folderPresent_ = !result.folderMissing;
        post([this, present = folderPresent_] { Q_EMIT folderPresenceChanged(present); });
    }
    if (result.folderMissing) {
        finish();
        co_return;
    }
    post([this, run] {
        // The watch folder went away and is back: its changes are watched again.
        if (run_ == run && config_ && config_->wakeOnChanges && changes_->lostFolder()) {
            changes_->watch(config_->folderPath, config_->recursive);
        }
    });
    if (result.error) {
        // A listing that broke off records nothing: what it saw is compared again at the next pass,
        // so no file is ever marked seen without being reported.
        freeOnWorker(std::make_shared<const std::vector<ListedFile>>(std::move(result.files)));
        post([this, failure = *result.error] { Q_EMIT scanFailed(failure); });
        finish();
        co_return;
    }

    const QByteArray root = FolderListing::rootBytes(config.folderPath);
    const qsizetype below = root == "/" ? 1 : root.size() + 1;
    const auto foundHere = std::make_shared<std::vector<ScanCandidate>>();
    std::vector<ScanCandidate>& found = *foundHere;
    passFound_.push_back(foundHere);
    bool recordChanged = !baselineDone_;
    const bool resumed = resumedPass_;
    std::vector<ListedFile> unchanged;  // of a resumed run's first pass
    int inSlice = 0;
    for (const ListedFile& file : result.files) {
        if (++inSlice == kEntriesPerSlice) {
            inSlice = 0;
            co_await yieldToEventLoop();
            if (!self) {
                co_return;
            }
        }
        if (run_ != run) {
            // Stopped, maybe started on another folder meanwhile: a pass of the old run records
            // nothing (the names below two folders can be the same).
            break;
        }
        const qsizetype skip = file.localPath.startsWith(root) ? below : 0;
        // Looked up through a view, without a copy.
        const QByteArray key =
            QByteArray::fromRawData(file.localPath.constData() + skip, file.localPath.size() - skip);
        auto seen = seen_.find(key);
        if (seen != seen_.end() && seen->generation > generation) {
            continue;  // a poll beside this pass saw it later: what it recorded is the newer word
        }
        if (seen != seen_.end() && seen->sizeBytes == file.sizeBytes && seen->modifiedMs == file.modifiedMs) {
            seen->generation = std::max(seen->generation, generation);
            if (resumed) {
                unchanged.push_back(file);
            }
            continue;
        }
        recordChanged = true;
        // A copy of its own: sharing the listing's bytes would pin the listing's pages (its other
        // strings interleave with them) after the listing is freed.
        const QByteArray name(key.constData(), key.size());
        seen_.insert(name, SeenFile{file.sizeBytes, file.modifiedMs, generation});
        changedNames_.insert(name);
        if (baselineDone_ && run_ == run) {
            found.push_back(ScanCandidate{
                file.path, ScanCandidate::fileNameOf(file.path), file.sizeBytes, file.modifiedMs,
                ScanCandidate::signatureOf(file.path, file.sizeBytes, file.modifiedMs), file.localPath});
        }
    }
    // In the order the shots were taken, not the listing's: a burst goes online from its first photo.
    std::sort(found.begin(), found.end(), [](const ScanCandidate& a, const ScanCandidate& b) {
        return std::tie(a.modifiedMs, a.fileName, a.path) < std::tie(b.modifiedMs, b.fileName, b.path);
    });
    passFound_.remove(foundHere);
    if (!found.empty()) {
        postCandidates(std::make_shared<const std::vector<ScanCandidate>>(std::move(found)), 0);
    }

    auto listed = std::make_shared<const std::vector<ListedFile>>(std::move(result.files));
    if (!partial) {  // counts and errors of the whole tree
        post([this, count = result.otherKindCount, extensions = std::move(result.otherKindExtensions)] {
            if (count != otherKindCount_ || extensions != otherKindExtensions_) {
                otherKindCount_ = count;
                otherKindExtensions_ = extensions;
                Q_EMIT otherKindsChanged();
            }
        });
        if (run_ == run) {
            sinceWholePass_ = passClock;
        }
        if (!result.skippedFolders.empty()) {
            // One error per tick; the scan itself counts, so nothing listed goes unreported.
            post([this, failure = result.skippedFolders.front()] { Q_EMIT scanFailed(failure); });
        } else {
            post([this] { Q_EMIT scanSucceeded(); });
        }
    }
    // What a subfolder that could not be listed held stays seen: when it can be listed again, files
    // that were there all along are not new.
    std::vector<QByteArray> unlisted;
    for (const QByteArray& folder : result.skippedFolderPaths) {
        if (folder.startsWith(root) && folder.size() > root.size()) {
            unlisted.push_back(folder.mid(below) + '/');
        }
    }
    const auto isUnlisted = [&unlisted](const QByteArray& key) {
        return std::any_of(unlisted.begin(), unlisted.end(),
                           [&key](const QByteArray& folder) { return key.startsWith(folder); });
    };
    // A partial pass saw only its folders' own files: only those can have gone.
    std::vector<QByteArray> listedFolders;
    for (const QString& folder : std::as_const(only)) {
        const QByteArray bytes = FolderListing::rootBytes(folder);
        listedFolders.push_back(bytes == root ? QByteArray() : bytes.mid(below) + '/');
    }
    const auto wasListed = [&](const QByteArray& key) {
        if (!partial) {
            return true;
        }
        return std::any_of(listedFolders.begin(), listedFolders.end(), [&key](const QByteArray& folder) {
            return key.startsWith(folder) && key.indexOf('/', folder.size()) < 0;
        });
    };
    for (auto it = seen_.begin(); run_ == run && !beside && it != seen_.end();) {
        if (it->generation < generation && !isUnlisted(it.key()) && wasListed(it.key())) {
            changedNames_.insert(it.key());
            it = seen_.erase(it);
            recordChanged = true;
        } else {
            ++it;
        }
    }
    if (run_ == run && resumedPass_) {
        resumedPass_ = false;
        post([this, files = std::make_shared<const std::vector<ListedFile>>(std::move(unchanged))] {
            Q_EMIT baselineRecorded(files);
        });
    }
    if (run_ == run && !baselineDone_) {
        baselineDone_ = true;
        post([this, listed]() mutable {
            Q_EMIT baselineRecorded(listed);
            freeOnWorker(std::move(listed));  // the last holder frees it where the arenas are trimmed
        });
    }
    if (run_ == run && recordChanged) {
        post([this] { Q_EMIT listingChanged(); });
    }
    freeOnWorker(std::move(listed));
    finish();
}

}  // namespace quillmora
