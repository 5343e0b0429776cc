/*
 * Joins the settings, the upload queue, the folder watch, the upload pipeline, the camera receiver
 * and the activity log, and keeps the state the screens read. A file found by the watch is queued
 * with the current destination and the pipeline is asked to process it; the queue's outcomes flow
 * back to the log and to the pace used for the time left. A start waits for the stored queue, and
 * a pause holds the pipeline before the watch is wound down. Many methods are coroutines: the
 * controller may be gone after a co_await, so a QPointer is checked before members are used again.
 */
#include "app/AppController.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/ActivityLog.h"
#include "app/QueueStorage.h"
#include "app/TransferMeter.h"
#include "app/UploadPipeline.h"
#include "app/WatchSession.h"
#include "common/Detached.h"
#include "common/SystemClock.h"
#include "common/TimerSleeper.h"
#include "ports/NetworkConditions.h"
#include "ports/SleepInhibitor.h"
#include "queue/UploadQueueRepository.h"
#include "scanner/FolderListing.h"
#include "scanner/ScanCandidate.h"
#include "uploader/QuillmoraApiClient.h"

namespace quillmora {

namespace {

Q_LOGGING_CATEGORY(lcController, "quillmora.controller")

bool hasText(const std::optional<QString>& value) {
    // Text made of blanks alone counts as absent.
    return value && !value->trimmed().isEmpty();
}

std::shared_ptr<const Clock> orSystemClock(std::shared_ptr<const Clock> clock) {
    return clock ? std::move(clock) : std::make_shared<SystemClock>();
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here. The
// pipeline takes the queue and the client, so both must stay declared before it. settings_ is
// declared after it, so the callback that returns the settings must not be called while the
// pipeline is being constructed.
AppController::AppController(AppControllerServices services, QObject* parent)
    : QObject(parent),
      settingsRepository_(std::move(services.preferences), services.credentials),
      apiClient_(std::make_unique<QuillmoraApiClient>(
          services.apiBaseUrl.value_or(QuillmoraApiClient::defaultBaseUrl()), services.httpOptions)),
      queueClock_(orSystemClock(services.clock)),
      queue_(new UploadQueueRepository(queueClock_, this)),
      watch_(new WatchSession(services.pollInterval, services.watchRecordPath,
                              services.watchRecordPath ? services.queueDatabasePath : std::nullopt, this)),
      pipeline_(new UploadPipeline(
          *queue_, *apiClient_, orSystemClock(services.readinessClock),
          services.readinessSleeper ? services.readinessSleeper : std::make_shared<TimerSleeper>(),
          [this] { return settings_; }, this)),
      apiBaseUrl_(services.apiBaseUrl.value_or(QuillmoraApiClient::defaultBaseUrl())),
      httpOptions_(services.httpOptions),
      processInterval_(services.processInterval),
      storage_(services.queueDatabasePath, queueClock_),
      activityLog_(services.activityLogPath ? std::make_shared<ActivityLog>(*services.activityLogPath)
                                            : nullptr) {
    pipeline_->setProbeInterval(services.probeInterval);
    pipeline_->setCopyFolder(services.uploadCopyFolder.value_or(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/upload-copies")));
    cameras_ = new CameraReceiver(services.credentials, services.cameraIdentityPath, this);
    connect(cameras_, &CameraReceiver::changed, this, &AppController::notify);
    connect(cameras_, &CameraReceiver::logLine, this, &AppController::log);
    resumeTimer_ = new QTimer(this);
    resumeTimer_->setSingleShot(true);
    connect(resumeTimer_, &QTimer::timeout, this,
            [this] { Detached::run(resumeAfterPause(), "Resuming after a timed pause"); });
    connect(queue_, &UploadQueueRepository::changed, this, &AppController::notify);
    connect(queue_, &UploadQueueRepository::changed, this, &AppController::updateSleepInhibitor);
    // Only files that were really uploaded count for the pace; one found at the service already
    // adds no bytes here.
    connect(queue_, &UploadQueueRepository::outcome, this,
            [this](const UploadQueueItem& item, const std::optional<UploadTarget>&) {
                if (item.status != UploadStatus::Done) {
                    return;
                }
                const SteadyPoint now = queueClock_->steadyNow();
                recentlyDone_.emplace_back(now, item.sizeBytes);
                // Entries are in order of time, so the oldest is at the front: one 61 s old goes,
                // one exactly 60 s old stays. This trims only when another upload ends, which is
                // why timeLeft() checks the ages again.
                while (!recentlyDone_.empty() && now - recentlyDone_.front().first > kPaceWindow) {
                    recentlyDone_.pop_front();
                }
            });
    if (activityLog_) {
        connect(queue_, &UploadQueueRepository::outcome, this,
                [this](const UploadQueueItem& item, const std::optional<UploadTarget>& target) {
                    // The key is read at each outcome, so it is the current one that gets blotted
                    // out, also after a change of settings.
                    activityLog_->recordOutcome(item, target, settings_.apiKey.value_or(QString()));
                });
    }
    connect(watch_, &WatchSession::baselineRecorded, this, &AppController::onBaselineRecorded);
    connect(watch_, &WatchSession::candidateFound, this, &AppController::onCandidateFound);
    connect(watch_, &WatchSession::scanFailed, this, &AppController::onScannerError);
    connect(watch_, &WatchSession::scanSucceeded, this, &AppController::onScanSucceeded);
    connect(watch_, &WatchSession::folderPresenceChanged, this, &AppController::onFolderPresenceChanged);
    connect(watch_, &WatchSession::otherKindsChanged, this, &AppController::notify);
    connect(&pipeline_->meter(), &TransferMeter::changed, this, &AppController::uploadProgressChanged);
    connect(pipeline_, &UploadPipeline::uploadFailed, this, &AppController::onUploadFailed);
}

AppController::~AppController() {
    dispose();
}

QCoro::Task<Result<QList<QuillmoraEvent>>> AppController::fetchEventsAndAlbums(QString apiKey) {
    // Made at the first lookup and kept for later ones.
    if (!lookupClient_) {
        lookupClient_ = std::make_unique<QuillmoraApiClient>(apiBaseUrl_, httpOptions_);
    }
    return lookupClient_->events(std::move(apiKey));
}

bool AppController::isSetupComplete() const {
    // The album is optional, so it does not hold up a start.
    return hasText(settings_.watchFolder) && hasText(settings_.apiKey) && hasText(settings_.linkId);
}

void AppController::networkCameBack() {
    if (isWatching_) {
        log(QStringLiteral("the network is back: waiting uploads are tried now"));
        pipeline_->wayIsClear();
    }
}

std::optional<QString> AppController::queueStorageProblem() const {
    // A problem with opening or restoring the file is reported ahead of one the queue met itself.
    return storage_.problem() ? storage_.problem() : queue_->storageProblem();
}

QCoro::Task<Result<void>> AppController::initialize() {
    QPointer<AppController> self(this);
    // The queue's file is read on a worker while the settings are read here. The screens show the
    // settings at once; a long queue fills in after them.
    auto restoring = storage_.restoreInto(*queue_, [self] { return !self || self->disposed_; });
    // QCoro tasks run as soon as they are created, so the restore is already under way while the
    // settings are awaited.
    auto loading = settingsRepository_.load();
    Result<AppSettings> loaded = co_await std::move(loading);
    if (!loaded) {
        co_return loaded.failure();
    }
    if (!self) {
        co_return Result<void>();
    }
    settings_ = std::move(loaded.value());
    pipeline_->applyUploadOptions(settings_);
    // Detached, so that a slow start of the receiver delays neither the settings nor the queue.
    Detached::run(cameras_->apply(settings_), "Starting the camera receiver");
    Q_EMIT settingsLoaded();
    co_await std::move(restoring);
    if (!self) {
        co_return Result<void>();
    }
    // Set only once the stored queue is in as well, later than settingsLoaded().
    initialized_ = true;
    notify();
    // After a crash, a kill or a power cut while watching, an unattended laptop goes on by itself.
    const bool resume = settings_.resumeAfterInterruption && watch_->wasInterrupted();
    // With an incomplete setup the start is left out altogether, so the launch shows no refusal.
    if ((settings_.startWatchingAtLaunch || resume) && isSetupComplete()) {
        // A refusal (folder gone, say) shows on the status screen like one of a click on Start.
        co_await startWatching();
    }
    co_return Result<void>();
}

QCoro::Task<Result<void>> AppController::reloadKey() {
    QPointer<AppController> self(this);
    auto loading = settingsRepository_.load();
    const Result<AppSettings> loaded = co_await std::move(loading);
    if (!loaded || !self) {
        co_return loaded ? Result<void>() : Result<void>(loaded.failure());
    }
    // Only the key is taken from the fresh load, and only where none is held: a key entered
    // meanwhile and other settings changed in memory stay as they are.
    if (loaded.value().apiKey && (!settings_.apiKey || settings_.apiKey->isEmpty())) {
        settings_.apiKey = loaded.value().apiKey;
    }
    notify();
    co_return Result<void>();
}

// The new settings count from here on, before they are stored. When storing fails they remain in
// force for this run and the failure goes back to the caller.
QCoro::Task<Result<void>> AppController::saveSettings(AppSettings settings) {
    QPointer<AppController> self(this);
    // Taken before settings_ is overwritten, for the comparison below.
    const int pickedBefore = settings_.minRating;
    settings_ = settings;
    pipeline_->applyUploadOptions(settings_);
    // The metered policy is one of the settings, so a change of it can hold or release uploads at
    // once.
    applyNetworkConditions();
    if (settings_.minRating < pickedBefore) {
        // A lower mark: the photos not picked are looked at again, and those it lets through go.
        if (!queue_->settleNotPicked().isEmpty() && isWatching_) {
            pipeline_->processDetached();
        }
    }
    Detached::run(cameras_->apply(settings_), "Applying the camera receiver's settings");
    auto saving = settingsRepository_.save(std::move(settings));
    const Result<void> saved = co_await std::move(saving);
    // A successful save clears whatever problem was shown, and this call is also what notifies the
    // listeners.
    if (saved && self) {
        showProblem(std::nullopt);
    }
    co_return saved;
}

std::optional<QString> AppController::lastError() const {
    return problem_ ? std::optional<QString>(problem_->text()) : std::nullopt;
}

void AppController::showProblem(std::optional<ControllerProblem> problem) {
    problem_ = std::move(problem);
    notify();
}

void AppController::log(const QString& line) {
    // Callers may pass an empty text when there is nothing to tell; no line is written for it.
    if (activityLog_ && !line.isEmpty()) {
        activityLog_->record(line, settings_.apiKey.value_or(QString()));
    }
}

void AppController::refuse(StartRefusal refusal) {
    log(QStringLiteral("start refused: %1").arg(ControllerProblem::codeOf(refusal)));
    showProblem(ControllerProblem::refused(refusal));
}

// Returns whether the app is watching at the end, so a call made while watching gives true. State
// is checked again after each wait, since a pause, a second start or the end of the app can come
// in between.
QCoro::Task<bool> AppController::startWatching() {
    QPointer<AppController> self(this);
    // The stored queue has to be in first: the count of files delivered before this watch is taken
    // from its counters below.
    auto restored = storage_.untilRestored();
    co_await std::move(restored);
    if (!self) {
        co_return false;
    }
    if (isWatching_ || disposed_) {
        co_return isWatching_;
    }
    // A copy, so that the watch and the log line describe the same settings even if a save comes
    // in while the start is awaited.
    const AppSettings settings = settings_;
    if (!isSetupComplete()) {
        refuse(StartRefusal::MissingSetup);
        co_return false;
    }
    auto starting = watch_->start(settings);
    const std::optional<StartRefusal> refusal = co_await std::move(starting);
    if (!self || disposed_) {
        co_return false;
    }
    if (refusal) {
        refuse(*refusal);
        co_return false;
    }
    // A second start that overlapped this one may have finished meanwhile: one watch only.
    if (isWatching_) {
        co_return true;
    }
    problem_.reset();
    pipeline_->setPaused(false);
    pipeline_->startTicking(processInterval_);
    isWatching_ = true;
    // A start by hand during a timed pause cancels the wait, or the timer would fire later for
    // nothing.
    endTimedPause();
    // The mark that deliveredThisWatch() subtracts. With 40 done and 2 already there it is 42; at
    // 45 and 3 later, this watch has delivered 6.
    deliveredBeforeWatch_ = counters().done + counters().alreadyUploaded;
    watchStarted_ = queueClock_->steadyNow();
    recentlyDone_.clear();
    if (activityLog_) {
        activityLog_->recordWatching(settings);
    }
    notify();
    co_return true;
}

QCoro::Task<void> AppController::pauseWatching() {
    // Done even when not watching, so that a pause during a timed pause makes it an open-ended
    // one.
    endTimedPause();
    if (!isWatching_) {
        notify();
        co_return;
    }
    stopWatchingServices();
    isWatching_ = false;
    log(QStringLiteral("paused"));
    notify();
}

QCoro::Task<void> AppController::pauseNow() {
    pipeline_->stopUploadsNow();
    auto pausing = pauseWatching();
    co_await std::move(pausing);
}

QCoro::Task<void> AppController::pauseFor(std::chrono::milliseconds duration) {
    QPointer<AppController> self(this);
    // The pause has to come before the timer is set: it calls endTimedPause(), which would stop
    // the timer and clear the time shown.
    auto pausing = pauseWatching();
    co_await std::move(pausing);
    if (!self || disposed_) {
        co_return;
    }
    // The wait runs on the steady clock; the wall-clock time is only what the card shows.
    resumeTimer_->start(duration);
    resumesAt_ = QDateTime::currentDateTime().addMSecs(duration.count());
    notify();
}

QCoro::Task<void> AppController::resumeAfterPause() {
    auto starting = startWatching();
    co_await std::move(starting);
}

void AppController::endTimedPause() {
    resumeTimer_->stop();
    resumesAt_.reset();
}

void AppController::stopWatchingServices() {
    // Held first, because the files delivered next pass through onCandidateFound(), which asks the
    // pipeline to process; they should wait in the queue for the next start.
    pipeline_->setPaused(true);
    // Files found and not queued yet are queued, and committed, before the record counts them as seen.
    watch_->deliverFound();
    queue_->commitDeferred();
    watch_->stop();
    pipeline_->stopTicking();
}

void AppController::onCandidateFound(const ScanCandidate& candidate) {
    // The destination is fixed at this moment. After a switch of event the file keeps its old
    // target until settleWaiting() decides otherwise.
    queue_->enqueue(candidate.signature, candidate.path, candidate.fileName, candidate.sizeBytes,
                    candidate.modifiedMs, candidate.localPath, destination());
    pipeline_->processDetached();
}

void AppController::onScannerError(const Failure& failure) {
    const QString text = QStringLiteral("Scanner error: ") + failure.detail;
    // Compares with the problem shown now, so the same error is logged again once another problem
    // or a good scan has come between.
    if (lastError() != text) {
        log(text);  // once, not at every poll
    }
    showProblem(ControllerProblem::failed(failure, text));
}

void AppController::onScanSucceeded() {
    // A folder that could not be read and now can: the screens must not go on saying otherwise.
    const std::optional<Failure> failure = problem_ ? problem_->failure() : std::nullopt;
    // Only the two folder failures are cleared; the failure of an upload stays on the screens
    // after a good scan.
    if (failure && (failure->kind == FailureKind::FolderUnreadable ||
                    failure->kind == FailureKind::FolderListingFailed)) {
        showProblem(std::nullopt);
    }
}

void AppController::onUploadFailed(const Failure& failure) {
    showProblem(ControllerProblem::failed(failure));
}

void AppController::onFolderPresenceChanged() {
    const bool present = !watch_->folderGone();
    if (!present) {
        qCWarning(lcController, "The watch folder is gone; watching goes on and picks it up when it is back");
    }
    log(present ? QStringLiteral("the watch folder is back") : QStringLiteral("the watch folder is gone"));
    notify();
}

void AppController::onBaselineRecorded(const std::shared_ptr<const std::vector<ListedFile>>& files) {
    Detached::run(recordSkipped(files), "Looking at the files there before watching");
}

// The list is passed by value, so the coroutine shares its ownership and the list outlives the
// signal that brought it.
QCoro::Task<void> AppController::recordSkipped(std::shared_ptr<const std::vector<ListedFile>> files) {
    QPointer<AppController> self(this);
    // Each run takes the next number. A newer baseline or uploadSkippedFiles() raises it, and an
    // older run sees the difference after its next wait and stops before adding to skipped_.
    const quint64 generation = ++skippedGeneration_;
    const std::optional<UploadDestination> target = destination();
    skipped_.clear();
    for (std::size_t from = 0; from < files->size(); from += SkippedFiles::kPerTurn) {
        if (from > 0) {
            // A sleep of zero returns to the event loop between slices, so a long list does not
            // freeze the window. A list of two and a half slices waits twice and does three
            // rounds.
            auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await std::move(turn);
            if (!self || generation != skippedGeneration_) {
                co_return;  // gone, or a newer list is being looked at
            }
        }
        skipped_.record(*files, from, SkippedFiles::kPerTurn, *queue_,
                        target ? target->target : UploadTarget{});
    }
    notify();
}

QCoro::Task<void> AppController::uploadSkippedFiles() {
    QPointer<AppController> self(this);
    ++skippedGeneration_;  // a check still under way keeps nothing more
    const std::vector<ListedFile> files = skipped_.take();
    // Read once, so that the whole list goes to one event even if the settings change between
    // slices.
    const std::optional<UploadDestination> target = destination();
    notify();
    for (std::size_t from = 0; from < files.size(); from += SkippedFiles::kPerTurn) {
        if (from > 0) {
            auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await std::move(turn);
            if (!self) {
                co_return;
            }
        }
        // Each slice is let through the pause as soon as it is queued; the pipeline is asked to
        // process after the last one.
        pipeline_->allowWhilePaused(
            SkippedFiles::enqueue(files, from, SkippedFiles::kPerTurn, *queue_, target));
    }
    co_await pipeline_->process();
}

QCoro::Task<void> AppController::retryFailedNow() {
    pipeline_->allowWhilePaused(queue_->retryFailedNow());
    co_await pipeline_->process();
}

QCoro::Task<void> AppController::sendOriginal(QString itemId) {
    // False means that the item was not put back into the queue, so there is nothing to let
    // through or process.
    if (!queue_->sendOriginal(itemId)) {
        co_return;
    }
    pipeline_->allowWhilePaused({itemId});
    co_await pipeline_->process();
}

void AppController::setNetworkConditions(std::shared_ptr<NetworkConditions> network) {
    // The old source is disconnected before it is replaced, so its later changes no longer have a
    // say. Null is allowed and lifts the hold.
    if (network_) {
        disconnect(network_.get(), nullptr, this, nullptr);
    }
    network_ = std::move(network);
    if (network_) {
        connect(network_.get(), &NetworkConditions::changed, this, &AppController::applyNetworkConditions);
    }
    applyNetworkConditions();
}

void AppController::applyNetworkConditions() {
    NetworkWait wait = NetworkWait::None;
    // A captive portal goes before the metered policy. On a metered network the policy Photos
    // gives MeteredVideos, so videos wait and photos go, and a policy other than Pause or Photos
    // holds nothing.
    if (network_ && network_->isBehindCaptivePortal()) {
        wait = NetworkWait::CaptivePortal;
    } else if (network_ && network_->isMetered()) {
        wait = settings_.meteredPolicy == MeteredPolicy::Pause    ? NetworkWait::MeteredAll
               : settings_.meteredPolicy == MeteredPolicy::Photos ? NetworkWait::MeteredVideos
                                                                  : NetworkWait::None;
    }
    // Many changes of the network or the settings leave the answer as it was; they end here
    // without a log line or a notification.
    if (wait == networkWait_) {
        return;
    }
    if (networkWait_ != NetworkWait::None || wait != NetworkWait::None) {
        log(QStringLiteral("network: %1")
                .arg(wait == NetworkWait::CaptivePortal   ? QStringLiteral("captive portal")
                     : wait == NetworkWait::MeteredAll    ? QStringLiteral("metered, uploads wait")
                     : wait == NetworkWait::MeteredVideos ? QStringLiteral("metered, videos wait")
                                                          : QStringLiteral("uploads go")));
    }
    networkWait_ = wait;
    // A captive portal and the policy Pause hold uploads alike; only the reason kept in
    // networkWait_ differs.
    pipeline_->setNetworkHold(wait == NetworkWait::None            ? UploadPipeline::NetworkHold::None
                              : wait == NetworkWait::MeteredVideos ? UploadPipeline::NetworkHold::Videos
                                                                   : UploadPipeline::NetworkHold::All);
    notify();
}

void AppController::dontSend(const QString& itemId) {
    queue_->markNotSent(itemId);
}

void AppController::dontSendHeld() {
    if (const int taken = queue_->takeBackHeld(); taken > 0) {
        log(QStringLiteral("%1 held files taken back").arg(taken));
    }
}

QCoro::Task<void> AppController::sendAnyway(QString itemId) {
    if (!queue_->sendAnyway(itemId)) {
        co_return;
    }
    pipeline_->allowWhilePaused({itemId});
    co_await pipeline_->process();
}

std::optional<QString> AppController::waitingTargetName(const AppSettings& next) const {
    const std::optional<UploadDestination> now = TargetSwitch::destinationOf(next);
    if (!now) {
        return std::nullopt;
    }
    // The waiting files may belong to several targets; the first one's name stands for them all.
    const QStringList ids = queue_->waitingNotFor(now->target);
    const std::optional<UploadQueueItem> first = ids.isEmpty() ? std::nullopt : queue_->item(ids.first());
    if (!first || !first->destination) {
        return std::nullopt;
    }
    return first->destination->shownName();
}

int AppController::deliveredThisWatch() const {
    const UploadCounters now = counters();
    // Kept at zero or above in case the queue's counters fall below the mark taken at the start.
    return std::max(0, now.done + now.alreadyUploaded - deliveredBeforeWatch_);
}

std::optional<std::chrono::seconds> AppController::timeLeft() const {
    const SteadyPoint now = queueClock_->steadyNow();
    qint64 bytes = 0;
    // Old entries linger while no upload ends, so each age is checked here again.
    for (const auto& [at, size] : recentlyDone_) {
        bytes += now - at <= kPaceWindow ? size : 0;
    }
    // Over the last minute, or the time since the watch began when that is shorter.
    const double seconds =
        std::chrono::duration<double>(std::min<SteadyPoint::duration>(now - watchStarted_, kPaceWindow))
            .count();
    // For a watch 20 s old with 40 MB done the pace is 2 MB/s, and 100 MB left take 50 s. If the
    // running file moves at 4 MB/s, that higher speed counts and gives 25 s.
    double pace = bytes > 0 && seconds > 0 ? static_cast<double>(bytes) / seconds : 0;
    // A large file under way has finished nothing yet: its own speed of the last seconds tells more
    // than the small ones done before it.
    if (const std::optional<UploadProgress> running = currentUpload()) {
        pace = std::max(pace, running->bytesPerSecond);
    }
    // No pace means no estimate, and it keeps the division below from dividing by zero.
    if (pace <= 0) {
        return std::nullopt;
    }
    // Rounded up, so 10.2 s is given as 11.
    return std::chrono::seconds(static_cast<qint64>(std::ceil(static_cast<double>(bytesLeft()) / pace)));
}

void AppController::userQuit() {
    watch_->userQuit();
    log(QStringLiteral("quit"));
}

void AppController::endedBySystem(const QString& what) {
    log(QStringLiteral("ended by %1%2")
            .arg(what, isWatching() ? QStringLiteral(": watching resumes at the next start") : QString()));
}

void AppController::setSleepInhibitor(std::shared_ptr<SleepInhibitor> inhibitor) {
    // After dispose() an inhibitor set late is not held, whatever the queue still contains.
    sleepLock_.setInhibitor(std::move(inhibitor), !disposed_ && hasUnfinishedWork());
}

void AppController::updateSleepInhibitor() {
    sleepLock_.update(!disposed_ && hasUnfinishedWork());
}

void AppController::dispose() {
    if (disposed_) {
        return;
    }
    // Set before everything else: the steps below and the coroutines still waiting read it, the
    // restore of the queue is told to give up, and a second call, such as the destructor's,
    // returns at once.
    disposed_ = true;
    resumeTimer_->stop();
    cameras_->disconnect(this);  // nobody is told of the receiver's end any more
    cameras_->stop();
    storage_.abandon();
    updateSleepInhibitor();  // released
    pipeline_->dispose();
    // The deliveries below still change the queue, and the screens are not to be told of that any
    // more.
    disconnect(queue_, &UploadQueueRepository::changed, this, &AppController::notify);
    // Files found but not queued yet are still queued and committed, so that a queue kept on disk
    // has them at the next start.
    watch_->deliverFound();
    queue_->commitDeferred();
    watch_->dispose();  // before the stop: the end of the app is no pause
    stopWatchingServices();
    disconnect(this, &AppController::changed, nullptr, nullptr);
    disconnect(this, &AppController::uploadProgressChanged, nullptr, nullptr);
}

}  // namespace quillmora
