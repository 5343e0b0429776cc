#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "app/ActivityLog.h"
#include "app/CameraReceiver.h"
#include "app/ControllerProblem.h"
#include "app/QueueOutlook.h"
#include "app/QueueStorage.h"
#include "app/SkippedFiles.h"
#include "app/SleepLock.h"
#include "app/TargetSwitch.h"
#include "app/TransferMeter.h"
#include "app/UploadPipeline.h"
#include "app/UploadProgress.h"
#include "app/WatchSession.h"
#include "common/Clock.h"
#include "common/Failure.h"
#include "common/OpenedFile.h"
#include "common/Result.h"
#include "common/Sleeper.h"
#include "http/HttpClientOptions.h"
#include "queue/UploadCounters.h"
#include "queue/UploadQueueItem.h"
#include "queue/UploadQueueRepository.h"
#include "queue/UploadTarget.h"
#include "readiness/FileReadinessChecker.h"
#include "scanner/FolderListing.h"
#include "settings/AppSettings.h"
#include "settings/SettingsRepository.h"
#include "uploader/QuillmoraEvent.h"

class QTimer;

namespace quillmora {

class PreferencesStore;
class CredentialStore;
class QuillmoraApiClient;
class UploadQueueRepository;
class WatchSession;
class UploadPipeline;
class NetworkConditions;
class SleepInhibitor;
class ActivityLog;
struct ScanCandidate;

// What the controller needs from outside; the host's adapters in the app, fakes in tests.
struct AppControllerServices {
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<CredentialStore> credentials;
    std::shared_ptr<const Clock> clock;           // the queue's "now"; the system clock when null
    std::shared_ptr<const Clock> readinessClock;  // the readiness check's; the system clock when null
    std::shared_ptr<Sleeper> readinessSleeper;    // timer-based when null
    std::optional<QUrl> apiBaseUrl;               // the build's service when absent
    HttpClientOptions httpOptions;
    std::chrono::milliseconds pollInterval{2000};
    std::chrono::milliseconds processInterval{2000};
    // Where the queue is kept across runs; in memory only when absent.
    std::optional<QString> queueDatabasePath;
    // Where the camera receiver's TLS certificate and key are kept; a new one each run when absent.
    std::optional<QString> cameraIdentityPath;
    // Where the activity log is written; none when absent.
    std::optional<QString> activityLogPath;
    // With it (and a queue file), what the scanner saw is kept in the queue file between runs, and a
    // marker at this path and ".watching" tells a crash from a quit; a record file of earlier versions
    // at this path is carried into the queue file. Every start takes a new baseline when absent.
    std::optional<QString> watchRecordPath;
    // While uploads wait for the network or the service, how often the service is asked whether it
    // answers again.
    std::chrono::milliseconds probeInterval{UploadPipeline::kProbeInterval};
    // Where the copies made for the upload size are written; "upload-copies" in the cache folder when
    // absent.
    std::optional<QString> uploadCopyFolder;
};

// The hub of the app: holds the settings and the app-wide status, owns every service and runs the
// watching and upload pipeline. Tells its listeners (changed()) whenever something they show may have
// changed. UI thread only.
class AppController : public QObject {
    Q_OBJECT

public:
    explicit AppController(AppControllerServices services, QObject* parent = nullptr);
    ~AppController() override;

    const AppSettings& settings() const { return settings_; }
    bool initialized() const { return initialized_; }
    // What stands in the way: a refused start, a scan that failed, or the last upload's failure.
    const std::optional<ControllerProblem>& problem() const { return problem_; }
    // The problem's text form: a refusal's code ("err_missing_setup") or the failure's text.
    std::optional<QString> lastError() const;
    bool isSetupComplete() const;
    bool isWatching() const { return isWatching_; }
    bool isProcessing() const { return pipeline_->isProcessing(); }
    // While watching: the watch folder is not there (removed, or its drive unplugged).
    bool watchFolderGone() const { return watch_->folderGone(); }
    UploadCounters counters() const { return queue_->counters(); }
    // While watching, the latest upload failed because the network or the service was in the way and
    // will be tried again: waiting, not failing. What was in the way, and when the next try is due.
    using RetryWait = QueueOutlook::RetryWait;
    std::optional<RetryWait> retryWait() const {
        return isWatching_ ? QueueOutlook::retryWait(*queue_) : std::nullopt;
    }
    // The system reports the network back: uploads that waited for it go now.
    void networkCameBack();
    // Photos and videos in the folder of kinds the app does not take, and their extensions.
    int otherKindCount() const { return watch_->otherKindCount(); }
    QStringList otherKindExtensions() const { return watch_->otherKindExtensions(); }
    // Bytes of the queued and uploading files (the running one whole).
    qint64 bytesLeft() const { return queue_->bytesLeft(); }
    QList<UploadQueueItem> recentItems() const { return queue_->recentItems(); }
    QList<UploadQueueItem> recentProblems() const { return queue_->recentFailedItems(); }
    bool hasFailedUploads() const { return queue_->hasFailedItems(); }
    // The latest finished upload (done or failed): whether uploads are going through right now.
    std::optional<UploadQueueItem> latestOutcome() const { return QueueOutlook::latestOutcome(*queue_); }
    bool latestUploadFailed() const {
        const std::optional<UploadQueueItem> latest = latestOutcome();
        return latest && latest->status == UploadStatus::Failed;
    }
    std::optional<UploadProgress> currentUpload() const { return pipeline_->meter().current(); }
    // The files this watch (since the last Start) sent or found at the service already.
    int deliveredThisWatch() const;
    // How long what is left takes at the pace of the last minute's uploads; nothing before any went.
    std::optional<std::chrono::seconds> timeLeft() const;
    // The queue's "now", against which retry times are set.
    TimePoint now() const { return queueClock_->now(); }
    // Set when the queue cannot be kept on disk, or a broken queue file was set aside.
    std::optional<QString> queueStorageProblem() const;
    bool queueStorageUsable() const { return queue_->isStored() && !queue_->storageProblem(); }
    // A broken queue file was renamed aside at start (and a new one begun).
    bool queueFileSetAside() const { return storage_.setAside(); }
    // Files found at the last start that were never uploaded (already there, or added while paused
    // or while the app was closed); uploadSkippedFiles() takes them.
    int skippedFileCount() const { return skipped_.count(); }
    QCoro::Task<void> uploadSkippedFiles();
    // The keychain could not be read at load, so the key may be missing; reloadKey() tries again.
    bool keychainUnreadable() const { return settingsRepository_.keyUnread(); }
    // The last save could not put the key into the keychain (it is kept for this run).
    bool keyNotStored() const { return settingsRepository_.keyNotStored(); }
    QCoro::Task<Result<void>> reloadKey();
    // Items that a quit would leave for the next start.
    bool hasUnfinishedWork() const { return queue_->counters().queued + queue_->counters().uploading > 0; }
    // The files a quit leaves behind that are not at the service: queued, uploading, and failed ones that
    // wait to be tried again.
    int filesNotThereYet() const {
        return queue_->counters().queued + queue_->counters().uploading + queue_->retryingCount();
    }
    // Queue changes that neither the queue file nor its journal took: a quit now loses them.
    bool queueChangesWouldBeLost() const { return queue_->wouldLoseChanges(); }
    // Where the list of uploads is read from, on a worker (UploadListExport).
    QString uploadListSource() const { return queue_->listSource(); }
    // The built-in receiver cameras send to (the Cameras page, the status card).
    CameraReceiver& cameraReceiver() { return *cameras_; }
    const CameraReceiver& cameraReceiver() const { return *cameras_; }
    // The queue itself, for the status screen's tests and benchmark; screens use the getters above.
    UploadQueueRepository& queue() { return *queue_; }
    // The events and albums the key opens, as the service lists them (for the setup page), through a
    // client of their own beside the uploads'; a failure comes back as a value.
    QCoro::Task<Result<QList<QuillmoraEvent>>> fetchEventsAndAlbums(QString apiKey);

    // Loads the stored settings (settingsLoaded()) and the stored queue (initialized() from then on). On
    // failure nothing changes, nobody is notified and the failure comes back.
    QCoro::Task<Result<void>> initialize();
    // Returns once the stored queue is in (at once when it is); a switch of event asks about it.
    QCoro::Task<void> untilQueueRestored() { return storage_.untilRestored(); }
    // Makes the record current at once, then stores it; notifies only when storing succeeded.
    QCoro::Task<Result<void>> saveSettings(AppSettings settings);

    // Files still to go to another event or album than `next` names (queued before a switch).
    int waitingForOtherTarget(const AppSettings& next) const {
        return TargetSwitch::waitingForOtherTarget(*queue_, next);
    }
    // Where the first of those was found for, event › album, as the service named them then.
    std::optional<QString> waitingTargetName(const AppSettings& next) const;
    // What becomes of them once the switch is saved.
    using WaitingChoice = TargetSwitch::WaitingChoice;
    void settleWaiting(WaitingChoice choice) { log(TargetSwitch::settle(*queue_, destination(), choice)); }

    QCoro::Task<bool> startWatching();
    QCoro::Task<void> pauseWatching();
    // Paused, and the uploads under way stop at once; they go again, to the same URLs, at the next
    // start.
    QCoro::Task<void> pauseNow();
    // Paused for a while, then watching again by itself; a start or another pause ends the wait.
    QCoro::Task<void> pauseFor(std::chrono::milliseconds duration);
    // When a pause for a while ends, as the wall clock shows it.
    const std::optional<QDateTime>& resumesAt() const { return resumesAt_; }
    // Puts every failed item back into the queue and processes; also while paused.
    QCoro::Task<void> retryFailedNow();
    // A photo whose smaller copy could not be made goes again as it is, also while paused.
    QCoro::Task<void> sendOriginal(QString itemId);
    // A file held back a moment is taken back: it is not sent unless asked.
    void dontSend(const QString& itemId);
    // Every file held back now is taken back (the notification's button).
    void dontSendHeld();
    // A held or taken-back file goes now, also while paused.
    QCoro::Task<void> sendAnyway(QString itemId);
    // Stops watching and releases the services; a running upload may finish, unheard.
    void dispose();
    // The user chose to quit: the next launch does not resume watching by itself (unless asked to
    // start watching at launch).
    void userQuit();
    // The system ends the app (a log-out, a shutdown: `what` says which): recorded, and the watch is
    // left to resume by itself at the next start.
    void endedBySystem(const QString& what);
    // What the network says of itself; uploads follow it (and the metered policy) from then on.
    void setNetworkConditions(std::shared_ptr<NetworkConditions> network);
    // Why uploads wait for the network, when they do.
    enum class NetworkWait { None, CaptivePortal, MeteredVideos, MeteredAll };
    NetworkWait networkWait() const { return networkWait_; }
    // Held while photos are uploading or waiting to go, released when the queue is idle.
    void setSleepInhibitor(std::shared_ptr<SleepInhibitor> inhibitor);
    // The activity log's file (every outcome, start, pause and folder change), when there is one.
    std::optional<QString> activityLogPath() const {
        return activityLog_ ? std::optional<QString>(activityLog_->path()) : std::nullopt;
    }
    // Null when there is no log; its recorded() tells of every line.
    ActivityLog* activityLog() const { return activityLog_.get(); }

Q_SIGNALS:
    void changed();
    // The stored settings are in; a long stored queue may still be coming.
    void settingsLoaded();
    // The running upload moved on (or ended); cheap to follow, unlike changed().
    void uploadProgressChanged();

private:
    void notify() { Q_EMIT changed(); }
    void updateSleepInhibitor();
    void applyNetworkConditions();
    void log(const QString& line);
    void refuse(StartRefusal refusal);
    // What the screens say is wrong now; nothing when both are empty.
    void showProblem(std::optional<ControllerProblem> problem);
    // Scanner and processing ticks stopped; a running upload loop goes on.
    void stopWatchingServices();
    void endTimedPause();
    QCoro::Task<void> resumeAfterPause();
    // Where files queued now go: the event and album of the settings.
    std::optional<UploadDestination> destination() const { return TargetSwitch::destinationOf(settings_); }
    void onCandidateFound(const ScanCandidate& candidate);
    void onScannerError(const Failure& failure);
    void onScanSucceeded();
    void onFolderPresenceChanged();
    void onUploadFailed(const Failure& failure);
    void onBaselineRecorded(const std::shared_ptr<const std::vector<ListedFile>>& files);
    QCoro::Task<void> recordSkipped(std::shared_ptr<const std::vector<ListedFile>> files);

    SettingsRepository settingsRepository_;
    std::unique_ptr<QuillmoraApiClient> apiClient_;
    std::unique_ptr<QuillmoraApiClient> lookupClient_;  // the setup page's, beside the uploads
    std::shared_ptr<const Clock> queueClock_;
    UploadQueueRepository* queue_;
    WatchSession* watch_;
    UploadPipeline* pipeline_;
    CameraReceiver* cameras_ = nullptr;
    bool initialized_ = false;
    AppSettings settings_ = AppSettings::defaults();
    bool isWatching_ = false;
    QTimer* resumeTimer_;
    std::optional<QDateTime> resumesAt_;
    int deliveredBeforeWatch_ = 0;
    SteadyPoint watchStarted_{};
    // The bytes of the uploads done in the last minute, with when each ended.
    std::deque<std::pair<SteadyPoint, qint64>> recentlyDone_;
    static constexpr std::chrono::seconds kPaceWindow{60};
    std::optional<ControllerProblem> problem_;
    std::shared_ptr<NetworkConditions> network_;
    NetworkWait networkWait_ = NetworkWait::None;

    bool disposed_ = false;
    QUrl apiBaseUrl_;
    HttpClientOptions httpOptions_;
    std::chrono::milliseconds processInterval_;
    QueueStorage storage_;
    SkippedFiles skipped_;
    quint64 skippedGeneration_ = 0;
    SleepLock sleepLock_;
    std::shared_ptr<ActivityLog> activityLog_;
};

}  // namespace quillmora
