#include "app/AppController.h"

#include <qcoro/qcorofuture.h>
#include <QDebug>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include "app/ControllerErrors.h"
#include "common/SystemClock.h"
#include "common/TimerSleeper.h"
#include "queue/MediaType.h"
#include "queue/UploadQueueRepository.h"
#include "scanner/FolderListing.h"
#include "scanner/PollingScanner.h"
#include "uploader/QuillmoraApiClient.h"

namespace quillmora {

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

}  // namespace

AppController::AppController(AppControllerServices services, QObject* parent)
    : QObject(parent),
      settingsRepository_(std::move(services.preferences), std::move(services.credentials)),
      apiClient_(std::make_unique<QuillmoraApiClient>(
          services.apiBaseUrl.value_or(QuillmoraApiClient::defaultBaseUrl()), services.httpOptions)),
      queue_(new UploadQueueRepository(orSystemClock(services.clock), this)),
      scanner_(new PollingScanner(this)),
      readinessChecker_(orSystemClock(services.readinessClock), services.readinessSleeper
                                                                    ? services.readinessSleeper
                                                                    : std::make_shared<TimerSleeper>()),
      apiBaseUrl_(services.apiBaseUrl.value_or(QuillmoraApiClient::defaultBaseUrl())),
      httpOptions_(services.httpOptions),
      pollInterval_(services.pollInterval),
      processInterval_(services.processInterval) {
    connect(queue_, &UploadQueueRepository::changed, this, &AppController::notify);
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

QList<UploadQueueItem> AppController::recentItems() const {
    return queue_->recentItems();
}

bool AppController::hasFailedUploads() const {
    return queue_->hasFailedItems();
}

QCoro::Task<void> AppController::initialize() {
    QPointer<AppController> self(this);
    AppSettings loaded = co_await settingsRepository_.load();
    if (!self) {
        co_return;
    }
    settings_ = std::move(loaded);
    initialized_ = true;
    notify();
}

QCoro::Task<void> AppController::saveSettings(AppSettings settings) {
    QPointer<AppController> self(this);
    settings_ = settings;
    co_await settingsRepository_.save(std::move(settings));
    if (!self) {
        co_return;
    }
    lastError_.reset();
    notify();
}

void AppController::refuse(QLatin1StringView code) {
    lastError_ = QString(code);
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
    candidateSubscription_ << connect(scanner_, &PollingScanner::candidateFound, this,
                                      &AppController::onCandidateFound)
                           << connect(scanner_, &PollingScanner::scanFailed, this,
                                      &AppController::onScannerError);
    config.minSizeBytes = 1024;
    config.pollInterval = pollInterval_;
    scanner_->start(config);
    processTimer_ = new QTimer(this);
    processTimer_->setInterval(processInterval_);
    connect(processTimer_, &QTimer::timeout, this, &AppController::triggerProcessingDetached);
    processTimer_->start();
    isWatching_ = true;
    notify();
    co_return true;
}

QCoro::Task<void> AppController::pauseWatching() {
    if (!isWatching_) {
        co_return;
    }
    stopWatchingServices();
    isWatching_ = false;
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
                    candidate.modifiedMs);
    triggerProcessingDetached();
}

void AppController::onScannerError(const QString& text) {
    lastError_ = errors::kScannerErrorPrefix + text;
    notify();
}

void AppController::triggerProcessingDetached() {
    runDetached(this);
}

QCoro::Task<void> AppController::runDetached(QPointer<AppController> self) {
    // Started by a timer tick or a candidate: nobody awaits it, so nothing may escape.
    try {
        co_await self->triggerProcessing();
    } catch (const std::exception& error) {
        qWarning() << "The upload loop stopped on an unexpected error:" << error.what();
    } catch (...) {
        qWarning() << "The upload loop stopped on an unexpected error";
    }
}

QCoro::Task<void> AppController::triggerProcessing() {
    if (isProcessing_ || disposed_) {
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
    while (self && !disposed_) {
        const std::optional<UploadQueueItem> next = queue_->nextProcessableItem();
        if (!next) {
            break;
        }
        co_await uploadItem(*next);
    }
}

QCoro::Task<void> AppController::uploadItem(UploadQueueItem item) {
    QPointer<AppController> self(this);
    const bool ready =
        co_await readinessChecker_.waitUntilReady(item.path, mediaTypeForFileName(item.fileName));
    if (!self || disposed_) {
        co_return;
    }
    if (!ready) {
        queue_->markFailed(item.id, QString(errors::kFileNotReady));
        co_return;
    }
    queue_->markUploading(item.id);

    std::optional<QString> failure;
    const AppSettings settings = settings_;  // the targets as they are now
    if (isEmpty(settings.apiKey) || isEmpty(settings.linkId)) {
        failure = QStringLiteral("Missing API key or target event.");
    } else {
        setProgress(item.id, 0, item.sizeBytes);
        // Named locals, never temporaries, inside co_await: g++ 12 destroys such temporaries twice.
        QuillmoraApiClient::Progress progress = [self, id = item.id](qint64 sent, qint64 total) {
            if (self) {
                self->setProgress(id, sent, total);
            }
        };
        try {
            auto upload = apiClient_->uploadLocalFile(*settings.apiKey, *settings.linkId, settings.albumId,
                                                      item.path, item.modifiedMs, std::move(progress));
            co_await std::move(upload);
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!self) {
            co_return;
        }
        currentUpload_.reset();
        Q_EMIT uploadProgressChanged();
    }
    if (disposed_) {
        co_return;
    }
    if (!failure) {
        queue_->markDone(item.id);
        co_return;
    }
    queue_->markFailed(item.id, *failure);
    lastError_ = *failure;
    notify();
}

void AppController::setProgress(const QString& itemId, qint64 sent, qint64 total) {
    if (!currentUpload_ || currentUpload_->itemId != itemId) {
        currentUpload_ = UploadProgress{itemId, 0, total, 0};
        uploadClock_.start();
    }
    currentUpload_->sentBytes = sent;
    currentUpload_->totalBytes = total;
    const double seconds = static_cast<double>(uploadClock_.nsecsElapsed()) / 1e9;
    currentUpload_->bytesPerSecond = seconds > 0.2 ? static_cast<double>(sent) / seconds : 0;
    Q_EMIT uploadProgressChanged();
}

QCoro::Task<void> AppController::retryFailedNow() {
    queue_->retryFailedNow();
    co_await triggerProcessing();
}

void AppController::dispose() {
    if (disposed_) {
        return;
    }
    disposed_ = true;
    disconnect(queue_, &UploadQueueRepository::changed, this, &AppController::notify);
    stopWatchingServices();
    scanner_->dispose();
    disconnect(this, &AppController::changed, nullptr, nullptr);
    disconnect(this, &AppController::uploadProgressChanged, nullptr, nullptr);
}

}  // namespace quillmora
