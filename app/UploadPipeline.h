#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/UploadProgress.h"
#include "common/Failure.h"
#include "common/OpenedFile.h"
#include "queue/UploadQueueItem.h"
#include "readiness/FileReadinessChecker.h"
#include "settings/AppSettings.h"

namespace quillmora {

class QuillmoraApiClient;
class ReadinessWatch;
class TransferMeter;
class UploadQueueRepository;

// The uploads: lanes side by side (as many as the settings allow), each claiming the next due item no
// other lane took, waiting for its file to be ready, sending it and recording the outcome; a file that
// changed meanwhile is superseded by its new version. UI thread only.
class UploadPipeline : public QObject {
    Q_OBJECT

public:
    // The settings as they are now: the uploads go with the key and target of the moment they start.
    using SettingsSource = std::function<AppSettings()>;

    UploadPipeline(UploadQueueRepository& queue, QuillmoraApiClient& apiClient,
                   FileReadinessChecker readinessChecker, SettingsSource settings, QObject* parent = nullptr);
    ~UploadPipeline() override;

    bool isProcessing() const { return isProcessing_; }
    const TransferMeter& meter() const { return *meter_; }
    // Runs the due items until none is left, beside the lanes already running; ends when the last lane
    // does. Joins the running processing when there is one.
    QCoro::Task<void> process();
    // The same for a timer tick or a new file: nobody awaits it.
    void processDetached();
    // Readiness waits for the items right behind the running ones, so they overlap their uploads; drops
    // the waits of items that left the queue (replaced by a newer version, removed).
    void watchAhead();
    // No new upload starts; running ones finish unheard, their outcomes still recorded.
    void dispose();

Q_SIGNALS:
    // An upload failed (the item is marked already).
    void uploadFailed(const quillmora::Failure& failure);
    // The last lane ended (or the pipeline was disposed).
    void lanesIdle();

private:
    QCoro::Task<void> processPendingUploads();
    // One upload after another, from `item` on, while there is work no other upload took.
    QCoro::Task<void> runLane(UploadQueueItem item);
    void laneEnded();
    // More uploads beside the running ones, up to the number the settings allow.
    void addLanes();
    // The next item no running upload took (an item, or another version of its file); taken from
    // then on.
    std::optional<UploadQueueItem> claimNext(const std::optional<QString>& follow);
    bool isTaken(const UploadQueueItem& item) const;
    void release(const UploadQueueItem& item);
    // Answers the item to take next at once, when its version is already known to be ready.
    QCoro::Task<std::optional<QString>> uploadItem(UploadQueueItem item);
    std::shared_ptr<ReadinessWatch> startReadinessWatch(const UploadQueueItem& item, bool ahead);
    // The item's file changed: the item ends, the version now on disk takes its place.
    // Answers the id of the item that took its place, if one did.
    std::optional<QString> supersede(const UploadQueueItem& item, const std::optional<FileIdentity>& now);
    void setProgress(const QString& itemId, qint64 sent, qint64 total);

    UploadQueueRepository& queue_;
    QuillmoraApiClient& apiClient_;
    FileReadinessChecker readinessChecker_;
    SettingsSource settings_;
    TransferMeter* meter_;
    bool isProcessing_ = false;
    bool disposed_ = false;
    int lanes_ = 0;  // uploads running side by side, each with what follows it
    QSet<QString> takenIds_;
    QSet<QByteArray> takenPaths_;
    // By item id: the readiness waits under way or done before their item's turn.
    QHash<QString, std::shared_ptr<ReadinessWatch>> readinessWatches_;
    // Items whose exact version a readiness wait already found ready.
    QSet<QString> readyVersions_;
    // Enough to cover a readiness wait (0.8 s) with uploads as fast as loopback's (about 50 ms for a
    // 6 MB photo); a look costs one status query per item per 400 ms.
    static constexpr int kReadinessLookahead = 32;
};

}  // namespace quillmora
