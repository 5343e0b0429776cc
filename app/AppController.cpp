#include "app/AppController.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <QDateTime>
#include <QDebug>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>
#include <cerrno>

#include "app/ActivityLog.h"
#include "app/ControllerErrors.h"
#include "app/ReadinessWatch.h"
#include "app/SleepInhibitor.h"
#include "app/TransferMeter.h"
#include "common/Detached.h"
#include "common/FileSystemError.h"
#include "common/SystemClock.h"
#include "common/TimerSleeper.h"
#include "queue/MediaType.h"
#include "queue/UploadQueueRepository.h"
#include "scanner/FolderListing.h"
#include "scanner/PollingScanner.h"
#include "uploader/QuillmoraApiClient.h"
#include "uploader/ServiceRequestError.h"

namespace quillmora {

namespace {
Q_LOGGING_CATEGORY(lcPipeline, "quillmora.pipeline")
}  // namespace

namespace errors = controller_errors;

namespace {

bool hasText(const std::optional<QString>& value) {
    return value && !value->trimmed().isEmpty();
}

bool isEmpty(const std::optional<QString>& value) {
    return !value || value->isEmpty();
}

std::shared_ptr<const Clock> orSystemClock(std::shared_ptr<const Clock> clock) {
    return clock ? std::move(clock) : std::make_shared<SystemClock>();
}

bool isGone(int errorNumber) {
    return errorNumber == ENOENT || errorNumber == ENOTDIR;
}

struct PathStatus {
    int errorNumber = 0;
    FileIdentity identity;
};

PathStatus statusOf(const QByteArray& localPath) {
    PathStatus status;
    status.errorNumber = OpenedFile::statPath(localPath, &status.identity);
    return status;
}

// After the PUT: the descriptor's file and the path must both still be the version that was opened;
// else the bytes sent may be a mix, or not what the folder now holds.
struct AfterUpload {
    bool unchanged = false;
    std::optional<FileIdentity> pathNow;
};

AfterUpload checkAfterUpload(std::shared_ptr<const OpenedFile> file) {
    AfterUpload after;
    const PathStatus path = statusOf(file->localPath());
    if (path.errorNumber == 0) {
        after.pathNow = path.identity;
    }
    after.unchanged = file->current() == file->identity() && after.pathNow == file->identity();
    return after;
}

struct RestoredQueue {
    std::shared_ptr<UploadQueueRepository> queue;
    std::optional<QString> problem;
    std::optional<QString> setAside;
    bool usable = false;
};

// On a worker: reads the file and builds the indexes there, so the UI thread only swaps them in.
RestoredQueue loadQueue(QString path, std::shared_ptr<const Clock> clock, QThread* home) {
    UploadQueueDatabase::Contents contents = UploadQueueDatabase::load(path, clock->now());
    RestoredQueue restored;
    restored.problem = contents.problem;
    restored.setAside = contents.setAside;
    restored.usable = contents.usable;
    restored.queue = std::make_shared<UploadQueueRepository>(clock);
    restored.queue->restore(std::move(contents.items), std::move(contents.ledger));
    restored.queue->moveToThread(home);
    return restored;
}

}  // namespace

AppController::AppController(AppControllerServices services, QObject* parent)
    : QObject(parent),
      settingsRepository_(std::move(services.preferences), std::move(services.credentials)),
      apiClient_(std::make_unique<QuillmoraApiClient>(
          services.apiBaseUrl.value_or(QuillmoraApiClient::defaultBaseUrl()), services.httpOptions)),
      queueClock_(orSystemClock(services.clock)),
      queue_(new UploadQueueRepository(queueClock_, this)),
      scanner_(new PollingScanner(this)),
      readinessChecker_(orSystemClock(services.readinessClock), services.readinessSleeper
                                                                    ? services.readinessSleeper
                                                                    : std::make_shared<TimerSleeper>()),
      apiBaseUrl_(services.apiBaseUrl.value_or(QuillmoraApiClient::defaultBaseUrl())),
      httpOptions_(services.httpOptions),
      pollInterval_(services.pollInterval),
      processInterval_(services.processInterval),
      queueDatabasePath_(services.queueDatabasePath),
      transferMeter_(new TransferMeter(this)),
      activityLog_(services.activityLogPath ? std::make_shared<ActivityLog>(*services.activityLogPath)
                                            : nullptr) {
    connect(queue_, &UploadQueueRepository::changed, this, &AppController::notify);
    connect(queue_, &UploadQueueRepository::changed, this, &AppController::updateSleepInhibitor);
    connect(queue_, &UploadQueueRepository::outcome, this, &AppController::logOutcome);
    connect(scanner_, &PollingScanner::baselineRecorded, this, &AppController::onBaselineRecorded);
    connect(transferMeter_, &TransferMeter::changed, this, &AppController::uploadProgressChanged);
}

std::optional<UploadProgress> AppController::currentUpload() const {
    return transferMeter_->current();
}

AppController::~AppController() {
    dispose();
}

std::unique_ptr<QuillmoraApiClient> AppController::createServiceClient() const {
    return std::make_unique<QuillmoraApiClient>(apiBaseUrl_, httpOptions_);
}

bool AppController::isSetupComplete() const {
    return hasText(settings_.watchFolder) && hasText(settings_.apiKey) && hasText(settings_.linkId);
}

UploadCounters AppController::counters() const {
    return queue_->counters();
}

qint64 AppController::bytesLeft() const {
    return queue_->bytesLeft();
}

QList<UploadQueueItem> AppController::recentItems() const {
    return queue_->recentItems();
}

std::optional<UploadQueueItem> AppController::latestOutcome() const {
    for (const UploadQueueItem& item : queue_->recentItems()) {
        if (item.status == UploadStatus::Done || item.status == UploadStatus::Failed) {
            return item;
        }
    }
    return std::nullopt;
}

bool AppController::latestUploadFailed() const {
    const std::optional<UploadQueueItem> latest = latestOutcome();
    return latest && latest->status == UploadStatus::Failed;
}

bool AppController::hasFailedUploads() const {
    return queue_->hasFailedItems();
}

std::optional<QString> AppController::queueStorageProblem() const {
    return queueStorageProblem_ ? queueStorageProblem_ : queue_->storageProblem();
}

bool AppController::queueStorageUsable() const {
    return queue_->isStored() && !queue_->storageProblem();
}

bool AppController::hasUnfinishedWork() const {
    const UploadCounters counters = queue_->counters();
    return counters.queued > 0 || counters.uploading > 0;
}

QCoro::Task<void> AppController::restoreQueue() {
    if (queueRestored_ || !queueDatabasePath_) {
        co_return;
    }
    queueRestored_ = true;
    QPointer<AppController> self(this);
    auto loading = QtConcurrent::run(&loadQueue, *queueDatabasePath_, queueClock_, thread());
    RestoredQueue restored = co_await loading;
    if (!self || disposed_) {
        co_return;
    }
    if (queue_->size() == 0) {
        queue_->adoptContents(*restored.queue);
    }
    if (restored.usable) {
        auto store = std::make_unique<UploadQueueDatabase>(*queueDatabasePath_);
        if (store->isOpen()) {
            queue_->attachStore(std::move(store));
        } else {
            restored.problem = store->lastError();
            restored.usable = false;
        }
    }
    if (restored.problem) {
        qCWarning(lcPipeline, "Upload queue file %s: %s%s", qPrintable(*queueDatabasePath_),
                  qPrintable(*restored.problem),
                  restored.setAside ? qPrintable(QStringLiteral(" (set aside as ") + *restored.setAside +
                                                 QStringLiteral(")"))
                                    : "");
        queueStorageProblem_ = restored.problem;
        queueSetAside_ = restored.setAside.has_value();
    }
}

QCoro::Task<void> AppController::initialize() {
    QPointer<AppController> self(this);
    // The stored queue comes with the settings: the screen shows both at once. The queue's file is read
    // on a worker while the settings are read here.
    auto restoring = restoreQueue();
    AppSettings loaded = co_await settingsRepository_.load();
    if (!self) {
        co_return;
    }
    co_await std::move(restoring);
    if (!self) {
        co_return;
    }
    settings_ = std::move(loaded);
    applyUploadOptions();
    initialized_ = true;
    notify();
    if (settings_.startWatchingAtLaunch && isSetupComplete()) {
        // A refusal (folder gone, say) shows on the status screen like one of a click on Start.
        co_await startWatching();
    }
}

void AppController::applyUploadOptions() {
    queue_->setPhotosFirst(settings_.photosFirst);
    // The cap is for the app as a whole: uploads side by side share it.
    apiClient_->setUploadRateLimit(qint64{settings_.uploadLimitMbitPerSecond} * 1'000'000 / 8 /
                                   std::max(1, settings_.parallelUploads));
}

QCoro::Task<void> AppController::reloadKey() {
    QPointer<AppController> self(this);
    AppSettings loaded = co_await settingsRepository_.load();
    if (!self) {
        co_return;
    }
    if (loaded.apiKey && (!settings_.apiKey || settings_.apiKey->isEmpty())) {
        settings_.apiKey = loaded.apiKey;
    }
    notify();
}

QCoro::Task<void> AppController::saveSettings(AppSettings settings) {
    QPointer<AppController> self(this);
    settings_ = settings;
    applyUploadOptions();
    co_await settingsRepository_.save(std::move(settings));
    if (!self) {
        co_return;
    }
    lastError_.reset();
    lastFailure_.reset();
    notify();
}

std::optional<QString> AppController::activityLogPath() const {
    return activityLog_ ? std::optional<QString>(activityLog_->path()) : std::nullopt;
}

void AppController::log(const QString& line) {
    if (activityLog_) {
        activityLog_->record(line, settings_.apiKey.value_or(QString()));
    }
}

void AppController::logOutcome(const UploadQueueItem& item, const std::optional<UploadTarget>& target) {
    const QString size = QString::number(static_cast<double>(item.sizeBytes) / 1e6, 'f', 1);
    if (item.status == UploadStatus::Done) {
        QString where;
        if (target) {
            where = QStringLiteral(" to event %1").arg(target->linkId);
            if (target->albumId) {
                where += QStringLiteral(", album %1").arg(*target->albumId);
            }
        }
        log(QStringLiteral("uploaded %1 (%2 MB)%3").arg(item.path, size, where));
        return;
    }
    const QString next = item.nextRetryAt
                             ? QStringLiteral("next try %1")
                                   .arg(QDateTime::fromMSecsSinceEpoch(
                                            std::chrono::floor<std::chrono::milliseconds>(*item.nextRetryAt)
                                                .time_since_epoch()
                                                .count())
                                            .toString(Qt::ISODate))
                             : QStringLiteral("no automatic retry");
    log(QStringLiteral("failed %1 (%2 MB; attempt %3, %4): %5")
            .arg(item.path, size)
            .arg(item.attempts)
            .arg(next, item.lastError.value_or(QString())));
}

void AppController::refuse(QLatin1StringView code) {
    log(QStringLiteral("start refused: %1").arg(code));
    lastError_ = QString(code);
    lastFailure_.reset();
    notify();
}

QCoro::Task<bool> AppController::startWatching() {
    if (isWatching_ || disposed_) {
        co_return isWatching_;
    }
    const AppSettings settings = settings_;
    if (isEmpty(settings.watchFolder) || isEmpty(settings.apiKey) || isEmpty(settings.linkId)) {
        refuse(errors::kMissingSetup);
        co_return false;
    }
    QPointer<AppController> self(this);
    auto probing = QtConcurrent::run(&FolderListing::probe, *settings.watchFolder);
    const FolderProbe probe = co_await probing;
    if (!self || disposed_) {
        co_return false;
    }
    if (!probe.isFolder) {
        refuse(errors::kWatchFolderMissing);
        co_return false;
    }
    if (probe.listingError) {
        refuse(errors::kWatchFolderNoAccess);
        co_return false;
    }
    ScanConfig config;
    config.folderPath = *settings.watchFolder;
    config.recursive = settings.includeSubfolders;
    if (settings.includePhotos) {
        config.extensions << QStringLiteral(".jpg") << QStringLiteral(".jpeg") << QStringLiteral(".png")
                          << QStringLiteral(".svg");
    }
    if (settings.includeVideos) {
        config.extensions << QStringLiteral(".mp4") << QStringLiteral(".mov");
    }
    if (config.extensions.isEmpty()) {
        refuse(errors::kNoFileTypesSelected);
        co_return false;
    }
    // A second start that overlapped this one may have finished meanwhile: one watch only.
    if (isWatching_) {
        co_return true;
    }
    lastError_.reset();
    lastFailure_.reset();
    candidateSubscription_
        << connect(scanner_, &PollingScanner::candidateFound, this, &AppController::onCandidateFound)
        << connect(scanner_, &PollingScanner::scanFailed, this, &AppController::onScannerError)
        << connect(scanner_, &PollingScanner::scanSucceeded, this, &AppController::onScanSucceeded)
        << connect(scanner_, &PollingScanner::folderPresenceChanged, this,
                   &AppController::onFolderPresenceChanged);
    config.minSizeBytes = 1024;
    config.pollInterval = pollInterval_;
    config.wakeOnChanges = true;
    scanner_->start(config);
    processTimer_ = new QTimer(this);
    processTimer_->setObjectName(QStringLiteral("processTimer"));
    processTimer_->setInterval(processInterval_);
    connect(processTimer_, &QTimer::timeout, this, &AppController::triggerProcessingDetached);
    processTimer_->start();
    isWatching_ = true;
    log(QStringLiteral("watching %1 (subfolders %2) for event %3%4")
            .arg(config.folderPath, settings.includeSubfolders ? QStringLiteral("on") : QStringLiteral("off"),
                 *settings.linkId,
                 hasText(settings.albumId) ? QStringLiteral(", album ") + *settings.albumId : QString()));
    notify();
    co_return true;
}

QCoro::Task<void> AppController::pauseWatching() {
    if (!isWatching_) {
        co_return;
    }
    stopWatchingServices();
    isWatching_ = false;
    watchFolderGone_ = false;
    log(QStringLiteral("paused"));
    notify();
}

void AppController::stopWatchingServices() {
    scanner_->stop();
    if (processTimer_) {
        processTimer_->stop();
        processTimer_->deleteLater();
        processTimer_ = nullptr;
    }
    for (const auto& connection : std::as_const(candidateSubscription_)) {
        disconnect(connection);
    }
    candidateSubscription_.clear();
}

void AppController::onCandidateFound(const ScanCandidate& candidate) {
    queue_->enqueue(candidate.signature, candidate.path, candidate.fileName, candidate.sizeBytes,
                    candidate.modifiedMs, candidate.localPath);
    watchAhead();
    triggerProcessingDetached();
}

std::shared_ptr<ReadinessWatch> AppController::startReadinessWatch(const UploadQueueItem& item, bool ahead) {
    auto watch = std::make_shared<ReadinessWatch>(readinessChecker_, item.localPath,
                                                  mediaTypeForFileName(item.fileName), ahead);
    readinessWatches_.insert(item.id, watch);
    return watch;
}

void AppController::watchAhead() {
    for (auto it = readinessWatches_.begin(); it != readinessWatches_.end();) {
        const std::optional<UploadQueueItem> item = queue_->item(it.key());
        if (!item || (item->status != UploadStatus::Queued && item->status != UploadStatus::Failed)) {
            it.value()->cancel();
            it = readinessWatches_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = readyVersions_.begin(); it != readyVersions_.end();) {
        const std::optional<UploadQueueItem> item = queue_->item(*it);
        it = !item || item->status != UploadStatus::Queued ? readyVersions_.erase(it) : std::next(it);
    }
    if (!isProcessing_ || disposed_) {
        return;  // an idle loop waits for each item at its turn
    }
    for (const UploadQueueItem& item : queue_->nextQueuedItems(kReadinessLookahead + 1)) {
        if (!readinessWatches_.contains(item.id) && !readyVersions_.contains(item.id)) {
            startReadinessWatch(item, true);
        }
    }
}

void AppController::onScannerError(const Failure& failure) {
    const QString text = errors::kScannerErrorPrefix + failure.detail;
    if (lastError_ != text) {
        log(text);  // once, not at every poll
    }
    lastError_ = text;
    lastFailure_ = failure;
    notify();
}

void AppController::onScanSucceeded() {
    // A folder that could not be read and now can: the screens must not go on saying otherwise.
    if (lastFailure_ && (lastFailure_->kind == FailureKind::FolderUnreadable ||
                         lastFailure_->kind == FailureKind::FolderListingFailed)) {
        lastError_.reset();
        lastFailure_.reset();
        notify();
    }
}

void AppController::onFolderPresenceChanged(bool present) {
    if (watchFolderGone_ == !present) {
        return;
    }
    watchFolderGone_ = !present;
    if (!present) {
        qCWarning(lcPipeline, "The watch folder is gone; watching goes on and picks it up when it is back");
    }
    log(present ? QStringLiteral("the watch folder is back") : QStringLiteral("the watch folder is gone"));
    notify();
}

void AppController::triggerProcessingDetached() {
    // Started by a timer tick or a candidate: nobody awaits it.
    Detached::run(triggerProcessing(), "The upload loop");
}

QCoro::Task<void> AppController::triggerProcessing() {
    if (disposed_) {
        co_return;
    }
    if (isProcessing_) {
        addLanes();
        co_return;
    }
    isProcessing_ = true;
    QPointer<AppController> self(this);
    try {
        co_await processPendingUploads();
    } catch (...) {
        if (self) {
            isProcessing_ = false;
        }
        throw;
    }
    if (self) {
        isProcessing_ = false;
    }
}

QCoro::Task<void> AppController::processPendingUploads() {
    QPointer<AppController> self(this);
    std::optional<UploadQueueItem> first = claimNext(std::nullopt);
    if (!first) {
        co_return;
    }
    ++lanes_;
    addLanes();
    auto running = runLane(std::move(*first));
    co_await std::move(running);
    // Whoever waits for processing waits for the uploads beside this one too: the last lane to end, or
    // dispose(), signals.
    if (self && !disposed_ && lanes_ > 0) {
        co_await qCoro(this, &AppController::lanesIdle);
    }
}

void AppController::laneEnded() {
    if (--lanes_ == 0) {
        Q_EMIT lanesIdle();
    }
}

QCoro::Task<void> AppController::runLane(UploadQueueItem item) {
    QPointer<AppController> self(this);
    for (;;) {
        watchAhead();
        std::optional<QString> follow;
        try {
            auto uploading = uploadItem(item);
            follow = co_await std::move(uploading);
        } catch (...) {
            if (self) {
                release(item);
                laneEnded();
            }
            throw;
        }
        if (!self) {
            co_return;
        }
        release(item);
        std::optional<UploadQueueItem> next = disposed_ ? std::nullopt : claimNext(follow);
        if (!next) {
            break;
        }
        item = std::move(*next);
    }
    laneEnded();
}

void AppController::addLanes() {
    while (!disposed_ && lanes_ < settings_.parallelUploads) {
        std::optional<UploadQueueItem> next = claimNext(std::nullopt);
        if (!next) {
            return;
        }
        ++lanes_;
        Detached::run(runLane(std::move(*next)), "An upload loop");
    }
}

bool AppController::isTaken(const UploadQueueItem& item) const {
    // One version of a file at a time, so versions reach the event in the order they were written.
    return takenIds_.contains(item.id) || takenPaths_.contains(item.localPath);
}

std::optional<UploadQueueItem> AppController::claimNext(const std::optional<QString>& follow) {
    std::optional<UploadQueueItem> next = follow ? queue_->item(*follow) : std::nullopt;
    if (!next || next->status != UploadStatus::Queued || isTaken(*next)) {
        next = queue_->nextProcessableItem([this](const UploadQueueItem& item) { return isTaken(item); });
    }
    if (next) {
        takenIds_.insert(next->id);
        takenPaths_.insert(next->localPath);
    }
    return next;
}

void AppController::release(const UploadQueueItem& item) {
    takenIds_.remove(item.id);
    takenPaths_.remove(item.localPath);
}

std::optional<QString> AppController::supersede(const UploadQueueItem& item,
                                                const std::optional<FileIdentity>& now) {
    queue_->markSuperseded(item.id);
    if (!now) {
        return std::nullopt;
    }
    // The scanner would report it at its next pass, unless watching stopped meanwhile.
    const QString id = ScanCandidate::signatureOf(item.path, now->sizeBytes, now->modifiedMs);
    queue_->enqueue(id, item.path, item.fileName, now->sizeBytes, now->modifiedMs, item.localPath);
    return id;
}

QCoro::Task<std::optional<QString>> AppController::uploadItem(UploadQueueItem item) {
    QPointer<AppController> self(this);
    std::optional<FileObservation> ready;
    if (readyVersions_.remove(item.id)) {
        ready = FileObservation{true, item.sizeBytes, item.modifiedMs};
    } else {
        std::shared_ptr<ReadinessWatch> watch = readinessWatches_.value(item.id);
        if (!watch) {
            watch = startReadinessWatch(item, false);
        }
        auto answering = watch->answer();
        ready = co_await std::move(answering);
        if (!self || disposed_) {
            co_return std::nullopt;
        }
        if (!ready && watch->startedAhead() && !watch->cancelled()) {
            // A wait begun ahead of the item's turn may have used up its time limit early: the
            // item gets a wait of its own before it can fail.
            const std::shared_ptr<ReadinessWatch> fresh = startReadinessWatch(item, false);
            auto again = fresh->answer();
            ready = co_await std::move(again);
            if (!self || disposed_) {
                co_return std::nullopt;
            }
        }
        readinessWatches_.remove(item.id);
    }
    // A newer version of the file may have replaced the item while it was waited for.
    const std::optional<UploadQueueItem> current = queue_->item(item.id);
    if (!current || (current->status != UploadStatus::Queued && current->status != UploadStatus::Failed)) {
        co_return std::nullopt;
    }
    if (ready && (ready->sizeBytes != item.sizeBytes || ready->modifiedMs != item.modifiedMs)) {
        // The file grew after the scan and then settled: the version found ready replaces the item
        // and goes next, without a second wait.
        const std::optional<QString> replacement =
            supersede(item, FileIdentity{0, 0, ready->sizeBytes, ready->modifiedMs});
        if (replacement) {
            readyVersions_.insert(*replacement);
        }
        co_return replacement;
    }
    if (ready && queue_->photosFirst() && mediaTypeForFileName(item.fileName) == MediaType::Video) {
        // Photos that arrived while the video was waited for go first; the video keeps its place
        // and what its wait found.
        const std::optional<UploadQueueItem> first =
            queue_->nextQueuedItem([this](const UploadQueueItem& other) { return isTaken(other); });
        if (current->status == UploadStatus::Queued && first && first->id != item.id &&
            mediaTypeForFileName(first->fileName) == MediaType::Photo) {
            readyVersions_.insert(item.id);
            co_return first->id;
        }
    }
    if (!ready) {
        auto probing = QtConcurrent::run(&statusOf, item.localPath);
        const PathStatus status = co_await probing;
        if (!self || disposed_) {
            co_return std::nullopt;
        }
        if (isGone(status.errorNumber)) {
            queue_->markFailed(
                item.id, Failure{FailureKind::FileGone, std::nullopt, QString(errors::kFileGone)}, false);
        } else {
            queue_->markFailed(
                item.id, Failure{FailureKind::FileNotReady, std::nullopt, QString(errors::kFileNotReady)});
        }
        co_return std::nullopt;
    }

    // From here on the bytes come from this descriptor only, checked against the item's version.
    auto opening = QtConcurrent::run(&OpenedFile::attempt, item.localPath);
    const OpenedFile::Attempt opened = co_await opening;
    if (!self || disposed_) {
        co_return std::nullopt;
    }
    if (!opened.file) {
        if (isGone(opened.errorNumber)) {
            queue_->markFailed(
                item.id, Failure{FailureKind::FileGone, std::nullopt, QString(errors::kFileGone)}, false);
            co_return std::nullopt;
        }
        if (opened.errorNumber == ELOOP || opened.errorNumber == EINVAL || opened.errorNumber == EISDIR) {
            queue_->markFailed(
                item.id,
                Failure{FailureKind::NotARegularFile, std::nullopt, QString(errors::kNotARegularFile)},
                false);
            co_return std::nullopt;
        }
    } else if (opened.file->identity().sizeBytes != item.sizeBytes ||
               opened.file->identity().modifiedMs != item.modifiedMs) {
        co_return supersede(item, opened.file->identity());
    }

    const AppSettings settings = settings_;  // the targets as they are now
    std::optional<UploadTarget> target;
    if (!isEmpty(settings.apiKey) && !isEmpty(settings.linkId)) {
        target =
            UploadTarget{*settings.linkId,
                         settings.albumId && !settings.albumId->isEmpty() ? settings.albumId : std::nullopt};
    }
    if (target && queue_->wasUploaded(item.localPath, *target, item.sizeBytes, item.modifiedMs)) {
        queue_->markDone(item.id);  // this very version is on the event already
        co_return std::nullopt;
    }
    queue_->markUploading(item.id);

    std::optional<Failure> failure;
    bool changedMeanwhile = false;
    std::optional<FileIdentity> versionNow;
    if (!opened.file) {
        const bool denied = opened.errorNumber == EACCES || opened.errorNumber == EPERM;
        failure = Failure{
            denied ? FailureKind::FileUnreadable : FailureKind::Other, std::nullopt,
            FileSystemError::fromErrno(QStringLiteral("Cannot open file"), item.path, opened.errorNumber)
                .text()};
    } else if (!target) {
        failure =
            Failure{FailureKind::MissingUploadTarget, std::nullopt, QString(errors::kMissingUploadTarget)};
    } else {
        setProgress(item.id, 0, item.sizeBytes);
        // Named locals, never temporaries, inside co_await: g++ 12 destroys such temporaries twice.
        QuillmoraApiClient::Progress progress = [self, id = item.id](qint64 sent, qint64 total) {
            if (self) {
                self->setProgress(id, sent, total);
            }
        };
        try {
            auto upload =
                apiClient_->uploadOpenedFile(*settings.apiKey, target->linkId, target->albumId, opened.file,
                                             item.path, item.modifiedMs, std::move(progress));
            co_await std::move(upload);
        } catch (const ServiceRequestError& error) {
            failure = error.failure();
        } catch (const std::exception& error) {
            failure = Failure{FailureKind::Other, std::nullopt, QString::fromUtf8(error.what())};
        } catch (...) {
            failure = Failure{FailureKind::Other, std::nullopt, QStringLiteral("Unexpected failure")};
        }
        if (!self) {
            co_return std::nullopt;
        }
        transferMeter_->end(item.id);
        if (!failure) {
            auto checking = QtConcurrent::run(&checkAfterUpload, opened.file);
            const AfterUpload after = co_await checking;
            if (!self) {
                co_return std::nullopt;
            }
            changedMeanwhile = !after.unchanged;
            versionNow = after.pathNow;
        }
    }
    // Also after dispose(): the item's outcome is recorded (unheard), so a restart neither loses nor
    // repeats it.
    if (!failure && changedMeanwhile) {
        // What was sent may mix two versions: it does not count; the version on disk goes instead.
        supersede(item, versionNow);
        co_return std::nullopt;
    }
    if (!failure) {
        queue_->markDone(item.id, target);
        co_return std::nullopt;
    }
    // The technical form goes to the log; the screens show it in the user's words.
    qCWarning(lcPipeline, "Upload of %s failed: %s", qPrintable(item.fileName), qPrintable(failure->detail));
    queue_->markFailed(item.id, *failure);
    lastError_ = failure->detail;
    lastFailure_ = *failure;
    notify();
    co_return std::nullopt;
}

void AppController::onBaselineRecorded(const std::shared_ptr<const std::vector<ListedFile>>& files) {
    skipped_.clear();
    const AppSettings settings = settings_;
    const UploadTarget target{
        settings.linkId.value_or(QString()),
        settings.albumId && !settings.albumId->isEmpty() ? settings.albumId : std::nullopt};
    for (const ListedFile& file : *files) {
        if (queue_->item(ScanCandidate::signatureOf(file.path, file.sizeBytes, file.modifiedMs)) ||
            queue_->wasUploaded(file.localPath, target, file.sizeBytes, file.modifiedMs)) {
            continue;
        }
        skipped_.push_back(file);
    }
    notify();
}

QCoro::Task<void> AppController::uploadSkippedFiles() {
    std::vector<ListedFile> files;
    files.swap(skipped_);
    for (const ListedFile& file : files) {
        queue_->enqueue(ScanCandidate::signatureOf(file.path, file.sizeBytes, file.modifiedMs), file.path,
                        file.path.mid(file.path.lastIndexOf(QLatin1Char('/')) + 1), file.sizeBytes,
                        file.modifiedMs, file.localPath);
    }
    notify();
    co_await triggerProcessing();
}

void AppController::setProgress(const QString& itemId, qint64 sent, qint64 total) {
    if (takenIds_.contains(itemId)) {  // a late report of an upload that is over is dropped
        transferMeter_->report(itemId, sent, total);
    }
}

QCoro::Task<void> AppController::retryFailedNow() {
    queue_->retryFailedNow();
    co_await triggerProcessing();
}

void AppController::setSleepInhibitor(std::shared_ptr<SleepInhibitor> inhibitor) {
    if (sleepInhibitor_) {
        sleepInhibitor_->release();
    }
    sleepInhibitor_ = std::move(inhibitor);
    updateSleepInhibitor();
}

void AppController::updateSleepInhibitor() {
    if (!sleepInhibitor_) {
        return;
    }
    const UploadCounters counters = queue_->counters();
    if (!disposed_ && counters.queued + counters.uploading > 0) {
        sleepInhibitor_->hold();
    } else {
        sleepInhibitor_->release();
    }
}

void AppController::dispose() {
    if (disposed_) {
        return;
    }
    disposed_ = true;
    updateSleepInhibitor();  // released
    for (const auto& watch : std::as_const(readinessWatches_)) {
        watch->cancel();
    }
    readinessWatches_.clear();
    readyVersions_.clear();
    disconnect(queue_, &UploadQueueRepository::changed, this, &AppController::notify);
    stopWatchingServices();
    scanner_->dispose();
    disconnect(this, &AppController::changed, nullptr, nullptr);
    disconnect(this, &AppController::uploadProgressChanged, nullptr, nullptr);
    Q_EMIT lanesIdle();  // no one waits on uploads that go on unheard
}

}  // namespace quillmora
