#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/UploadOutcome.h"
#include "app/UploadProgress.h"
#include "common/Clock.h"
#include "common/Failure.h"
#include "common/Occasion.h"
#include "common/OpenedFile.h"
#include "common/Sleeper.h"
#include "queue/UploadQueueItem.h"
#include "settings/AppSettings.h"

class QTimer;

namespace quillmora {

class PhotoService;
class PickWatch;
class ReadinessTracker;
class SendSlots;
class SendingFiles;
class UploadJob;
class UploadUrlPrefetch;
class TransferMeter;
class UploadQueueRepository;

// The uploads: one UploadJob per item in flight (as many side by side as the settings allow, one more
// while copies are made), each given the next queued item no other job took; the pipeline records how
// each ended. New items settle first (ReadinessTracker) and are given to jobs once found ready.
// UI thread only.
class UploadPipeline : public QObject {
    Q_OBJECT

public:
    // The settings as they are now: the key of the moment an upload starts, and the target for items
    // queued without one.
    using SettingsSource = std::function<AppSettings()>;

    UploadPipeline(UploadQueueRepository& queue, PhotoService& service,
                   std::shared_ptr<const Clock> readinessClock, std::shared_ptr<Sleeper> readinessSleeper,
                   SettingsSource settings, QObject* parent = nullptr);
    ~UploadPipeline() override;

    bool isProcessing() const { return isProcessing_; }
    const TransferMeter& meter() const { return *meter_; }
    // Settles and uploads until nothing is queued or settling, beside the jobs already running; ends
    // when the last one does. Joins the running processing when there is one.
    QCoro::Task<void> process();
    // The same for a timer tick or a new file: nobody awaits it.
    void processDetached();
    // Processes now, and then at every interval while a failed item waits for its retry, until stopped.
    void startTicking(std::chrono::milliseconds interval);
    void stopTicking();
    // The queue order and upload speed cap of these settings.
    void applyUploadOptions(const AppSettings& settings);
    // Paused, no queued item is claimed but those the user asked for by name (allowWhilePaused); the
    // uploads under way finish. Paused until resumed.
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    // Paused, and the uploads under way end at once: their items wait in the queue again and go to
    // the same upload URLs when resumed.
    void stopUploadsNow();
    void allowWhilePaused(const QStringList& itemIds);
    // What the network lets go: everything, photos only (a metered connection), or nothing (metered,
    // or behind a captive portal). Held back, items wait in the queue without using up attempts.
    enum class NetworkHold { None, Videos, All };
    void setNetworkHold(NetworkHold hold);
    // The network or the service is back: items that waited for their retry because of them go now.
    void wayIsClear();
    // While items wait for that, the service is asked this often whether it answers again.
    static constexpr std::chrono::seconds kProbeInterval{5};
    void setProbeInterval(std::chrono::milliseconds interval);
    // How often the sidecars of photos not picked are looked at.
    void setPickInterval(std::chrono::milliseconds interval);
    // Where the copies made for the upload size are written (and removed once sent); without one,
    // every photo goes as it is. Copies a run ended before removing are removed now.
    void setCopyFolder(const QString& folder);
    // No new upload starts; running ones finish unheard, their outcomes still recorded.
    void dispose();

Q_SIGNALS:
    // An upload failed (the item is marked already).
    void uploadFailed(const quillmora::Failure& failure);

private:
    // A pass ends when no upload runs and nothing settles (or the pipeline was disposed).
    void checkPassEnded();
    // More uploads beside the running ones, up to the number the settings allow.
    void addLanes();
    void startJob(UploadQueueItem item);
    void jobEnded(UploadJob* job, const UploadOutcome& outcome);
    void record(const UploadJob& job, const UploadOutcome& outcome);
    // The next queued item no running upload took (the item, or another version of its file); taken
    // from then on.
    std::optional<UploadQueueItem> claimNext();
    bool isTaken(const UploadQueueItem& item) const;
    bool waitsForTheNetwork(const UploadQueueItem& item) const;
    void release(const UploadQueueItem& item);
    void askAhead();
    void probe();
    void updateTicking();
    void afterFailure(const Failure& failure);
    // The item's file changed: the item ends, the version now on disk (if any) takes its place.
    void supersede(const UploadQueueItem& item, const std::optional<FileIdentity>& now);
    // The watch folder as the file system has it: below it no link is followed.
    QByteArray watchRoot() const;

    UploadQueueRepository& queue_;
    PhotoService& service_;
    SettingsSource settings_;
    QString copyFolder_;
    TransferMeter* meter_;
    ReadinessTracker* readiness_;
    SendingFiles* sendingFiles_;
    UploadUrlPrefetch* prefetch_;
    SendSlots* slots_;
    PickWatch* picks_;
    QTimer* tick_;
    QTimer* probe_;
    bool ticking_ = false;
    bool probing_ = false;
    // A probe found the service out of reach since the way was last clear: the next sign of life clears
    // it. (Without one, a failure was the file's own and its retry keeps its time.)
    bool wayBlocked_ = false;
    // Whether a probe of the service was made in this run yet.
    bool probedBefore_ = false;
    bool isProcessing_ = false;
    bool disposed_ = false;
    bool paused_ = true;
    NetworkHold networkHold_ = NetworkHold::None;
    Occasion passEnded_;
    QSet<QString> allowedWhilePaused_;
    // The uploads under way, by item id.
    QHash<QString, UploadJob*> jobs_;
    QSet<QString> takenIds_;
    QSet<QByteArray> takenPaths_;
};

}  // namespace quillmora
