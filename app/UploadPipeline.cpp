#include "app/UploadPipeline.h"

#include <qcoro/qcorofuture.h>
#include <QDir>
#include <QLoggingCategory>
#include <QTimer>
#include <QtConcurrent>

#include "app/PickWatch.h"
#include "app/ReadinessTracker.h"
#include "app/SendSlots.h"
#include "app/SendingFiles.h"
#include "app/TransferMeter.h"
#include "app/UploadJob.h"
#include "app/UploadUrlPrefetch.h"
#include "common/Result.h"
#include "ports/PhotoService.h"
#include "queue/MediaType.h"
#include "queue/UploadQueueRepository.h"
#include "scanner/FolderListing.h"
#include "scanner/ScanCandidate.h"

namespace quillmora {

namespace {

Q_LOGGING_CATEGORY(lcPipeline, "quillmora.pipeline")

}  // namespace

UploadPipeline::UploadPipeline(UploadQueueRepository& queue, PhotoService& service,
                               std::shared_ptr<const Clock> readinessClock,
                               std::shared_ptr<Sleeper> readinessSleeper, SettingsSource settings,
                               QObject* parent)
    : QObject(parent),
      queue_(queue),
      service_(service),
      settings_(std::move(settings)),
      meter_(new TransferMeter(this)),
      readiness_(new ReadinessTracker(
          queue, std::move(readinessClock), std::move(readinessSleeper), [this] { return watchRoot(); },
          this)),
      sendingFiles_(new SendingFiles(this)),
      prefetch_(new UploadUrlPrefetch(queue, service, settings_, this)),
      slots_(new SendSlots(this)),
      picks_(new PickWatch(
          queue, settings_, [this] { return watchRoot(); }, this)),
      tick_(new QTimer(this)),
      probe_(new QTimer(this)) {
    tick_->setObjectName(QStringLiteral("processTimer"));
    probe_->setInterval(kProbeInterval);
    connect(probe_, &QTimer::timeout, this, [this] {
        if (disposed_ || paused_ || !queue_.hasItemsWaitingForTheWay()) {
            probe_->stop();
            return;
        }
        probe();
    });
    connect(tick_, &QTimer::timeout, this, &UploadPipeline::processDetached);
    connect(picks_, &PickWatch::picked, this, &UploadPipeline::processDetached);
    connect(&queue_, &UploadQueueRepository::changed, this, &UploadPipeline::updateTicking);
    // Items found ready join the uploads under way.
    connect(readiness_, &ReadinessTracker::roundEnded, this, [this] {
        if (isProcessing_) {
            addLanes();
        }
        checkPassEnded();
    });
}

UploadPipeline::~UploadPipeline() {
    dispose();
}

void UploadPipeline::dispose() {
    if (disposed_) {
        return;
    }
    disposed_ = true;
    picks_->setWatching(false);
    tick_->stop();
    probe_->stop();
    readiness_->dispose();
    // The PUTs under way finish unheard, their outcomes still recorded; the rest send nothing.
    for (UploadJob* job : jobs_.values()) {
        if (!job->isSending()) {
            job->abort();
        }
    }
    checkPassEnded();  // no one waits on uploads that go on unheard
}

void UploadPipeline::setCopyFolder(const QString& folder) {
    copyFolder_ = folder;
    const QFuture<void> tidying = QtConcurrent::run([folder] {
        QDir copies(folder);
        for (const QString& name : copies.entryList({QStringLiteral("upload-copy-*")}, QDir::Files)) {
            copies.remove(name);
        }
    });
    Q_UNUSED(tidying);
}

void UploadPipeline::applyUploadOptions(const AppSettings& settings) {
    queue_.setPhotosFirst(settings.photosFirst);
    queue_.setHold(std::chrono::seconds(settings.holdSeconds));
    // The cap is for the app as a whole: uploads side by side draw on one budget.
    service_.setUploadRateLimit(qint64{settings.uploadLimitMbitPerSecond} * 1'000'000 / 8);
}

void UploadPipeline::setPaused(bool paused) {
    paused_ = paused;
    if (paused_) {
        // The uploads under way finish; one made ready ahead of its turn waits in the queue again.
        for (UploadJob* job : jobs_.values()) {
            if (!job->isSending() && !allowedWhilePaused_.contains(job->item().id)) {
                job->abort();
            }
        }
    } else {
        allowedWhilePaused_.clear();
        if (queue_.hasItemsWaitingForTheWay() && !probe_->isActive()) {
            probe_->start();
        }
    }
}

void UploadPipeline::allowWhilePaused(const QStringList& itemIds) {
    if (paused_) {
        allowedWhilePaused_.unite(QSet<QString>(itemIds.begin(), itemIds.end()));
    }
}

void UploadPipeline::setPickInterval(std::chrono::milliseconds interval) {
    picks_->setInterval(interval);
}

void UploadPipeline::setProbeInterval(std::chrono::milliseconds interval) {
    probe_->setInterval(interval);
}

void UploadPipeline::afterFailure(const Failure& failure) {
    if (Failure::passesByItself(failure.kind) && !probe_->isActive()) {
        probe_->start();
    }
}

void UploadPipeline::probe() {
    const std::optional<QString> key = settings_().apiKey;
    if (probing_ || !key || key->isEmpty()) {
        return;
    }
    probing_ = true;
    auto asking = service_.events(*key);
    QCoro::connect(std::move(asking), this, [this](const Result<QList<QuillmoraEvent>>& answer) {
        probing_ = false;
        if (disposed_) {
            return;
        }
        // Any answer of the service's own (a refused key, say) is a sign of life; no answer is none,
        // and neither is a failure that is not the service's (FailureKind::Other).
        const bool answered = answer || (answer.failure().kind != FailureKind::Other &&
                                         !Failure::passesByItself(answer.failure().kind));
        const bool firstOfRun = !probedBefore_;
        probedBefore_ = true;
        if (!answered) {
            wayBlocked_ = true;
        } else if (wayBlocked_ || firstOfRun) {
            // Also at the first probe of a run: what waited for the way when the last run ended (an
            // outage across a restart) goes as soon as the service answers, not at its retry time.
            wayIsClear();
        } else {
            probe_->stop();  // it answers: the failure was the upload's own, its retry keeps its time
        }
    });
}

void UploadPipeline::wayIsClear() {
    wayBlocked_ = false;
    probe_->stop();
    if (disposed_ || paused_) {
        return;
    }
    const QStringList ids = queue_.retryWaitingNow();
    if (!ids.isEmpty()) {
        qCInfo(lcPipeline, "The service answers again: %lld waiting uploads go now",
               static_cast<long long>(ids.size()));
        processDetached();
    }
}

void UploadPipeline::startTicking(std::chrono::milliseconds interval) {
    ticking_ = true;
    picks_->setWatching(true);
    tick_->setInterval(interval);
    processDetached();  // what was queued before the start goes now, not at the first tick
    updateTicking();
}

void UploadPipeline::stopTicking() {
    ticking_ = false;
    picks_->setWatching(false);
    tick_->stop();
}

void UploadPipeline::updateTicking() {
    // New files, files found ready and ended uploads wake the loop themselves; only a retry coming due
    // needs the clock. With none pending the app does not wake at all.
    const bool needed = ticking_ && !disposed_ && queue_.nextRetryTime().has_value();
    if (needed && !tick_->isActive()) {
        tick_->start();
    } else if (!needed && tick_->isActive()) {
        tick_->stop();
    }
}

void UploadPipeline::processDetached() {
    // Started by a timer tick or a candidate: nobody awaits it.
    if (disposed_) {
        return;
    }
    isProcessing_ = true;
    addLanes();
    checkPassEnded();
}

QCoro::Task<void> UploadPipeline::process() {
    processDetached();
    if (!isProcessing_) {
        co_return;
    }
    // Whoever awaits a pass ("Retry failed", "Upload N files") awaits the one under way, which takes
    // their items too; it ends (or with the pipeline's dispose()) when nothing is left.
    QFuture<void> ended = passEnded_.next();
    co_await ended;
}

void UploadPipeline::checkPassEnded() {
    if (isProcessing_ && (disposed_ || (jobs_.isEmpty() && !readiness_->isRunning()))) {
        isProcessing_ = false;
        passEnded_.happened();
    }
}

void UploadPipeline::addLanes() {
    if (disposed_) {
        return;
    }
    const AppSettings settings = settings_();
    slots_->setCapacity(settings.parallelUploads);
    // Copies take a moment to make: one job more than may send makes the next copy while the PUT
    // before it runs.
    const int ahead = settings.uploadSize == UploadSize::Original ? 0 : 1;
    queue_.releaseDueHolds();  // their moment to be taken back is over
    while (jobs_.size() < settings.parallelUploads + ahead) {
        std::optional<UploadQueueItem> next = claimNext();
        if (!next) {
            // Nothing queued is left to take: failed items whose retry time has come settle again
            // (paused, they wait for the next start).
            if (!paused_) {
                queue_.settleDueRetries();
            }
            break;
        }
        startJob(std::move(*next));
    }
    if (!jobs_.isEmpty()) {
        askAhead();  // every lane busy, and maybe a file just found ready: its URL comes while they work
    }
    readiness_->wake();
}

void UploadPipeline::startJob(UploadQueueItem item) {
    auto* job = new UploadJob(std::move(item),
                              UploadJob::World{queue_, service_, *sendingFiles_, *prefetch_, *slots_,
                                               settings_, watchRoot(), copyFolder_},
                              this);
    jobs_.insert(job->item().id, job);
    connect(job, &UploadJob::sending, this, [this, job] {
        queue_.markUploading(job->item().id);
        if (const std::optional<SendingFiles::Key> file = job->file()) {
            sendingFiles_->add(*file);
        }
    });
    connect(job, &UploadJob::putStarting, this, &UploadPipeline::askAhead);
    connect(job, &UploadJob::progressed, this,
            [this, job](qint64 sent, qint64 total) { meter_->report(job->item().id, sent, total); });
    connect(job, &UploadJob::finished, this,
            [this, job](const UploadOutcome& outcome) { jobEnded(job, outcome); });
    job->start();
}

void UploadPipeline::jobEnded(UploadJob* job, const UploadOutcome& outcome) {
    const UploadQueueItem item = job->item();
    meter_->end(item.id);
    // Also after dispose(): the item's outcome is recorded (unheard), so a restart neither loses nor
    // repeats it.
    record(*job, outcome);
    jobs_.remove(item.id);
    release(item);
    if (job->holdsSlot()) {
        slots_->release();
    } else {
        slots_->leave(job->ticket());  // ended before its turn: the next in line may go
    }
    if (job->isSending()) {
        if (const std::optional<SendingFiles::Key> file = job->file()) {
            sendingFiles_->remove(*file);  // recorded: what waits for the same file looks again
        }
    }
    job->deleteLater();
    addLanes();
    checkPassEnded();
}

void UploadPipeline::record(const UploadJob& job, const UploadOutcome& outcome) {
    const UploadQueueItem& item = job.item();
    switch (outcome.kind) {
        case UploadOutcome::Kind::Done:
            queue_.markDone(item.id, outcome.target, outcome.digest,
                            outcome.sentLongSide > 0 ? std::optional(UploadQueueRepository::SentCopy{
                                                           outcome.sentLongSide, outcome.sentBytes})
                                                     : std::nullopt);
            if (outcome.target && wayBlocked_) {
                wayIsClear();  // this one went through: so may the ones that waited
            }
            return;
        case UploadOutcome::Kind::AlreadyUploaded:
            queue_.markAlreadyUploaded(item.id, *outcome.target, outcome.digest);
            return;
        case UploadOutcome::Kind::Superseded:
            supersede(item, outcome.versionNow);
            if (outcome.versionNow && !outcome.uploadUrl.isEmpty()) {
                queue_.setUploadUrl(ScanCandidate::signatureOf(item.path, outcome.versionNow->sizeBytes,
                                                               outcome.versionNow->modifiedMs),
                                    outcome.uploadUrl);
            }
            return;
        case UploadOutcome::Kind::Stopped:
            if (job.isSending()) {
                queue_.markStopped(item.id);  // it waits in its place, for the same URL
            }
            return;
        case UploadOutcome::Kind::NotPicked:
            queue_.markNotPicked(item.id);
            return;
        case UploadOutcome::Kind::Dropped:
            return;
        case UploadOutcome::Kind::Failed:
            break;
    }
    const Failure& failure = *outcome.failure;
    if (failure.kind == FailureKind::FileGone) {
        queue_.markGone(item.id, failure);
        return;
    }
    if (failure.kind == FailureKind::NotARegularFile) {
        queue_.markFailed(item.id, failure, false);
        return;
    }
    // A damaged photo stays damaged: no retry by itself; the user may send its original instead.
    const bool retry = failure.kind != FailureKind::CopyNotMade;
    // The technical form goes to the log; the screens show it in the user's words.
    qCWarning(lcPipeline, "Upload of %s failed: %s", qPrintable(item.fileName), qPrintable(failure.detail));
    queue_.markFailed(item.id, failure, retry);
    afterFailure(failure);
    Q_EMIT uploadFailed(failure);
}

void UploadPipeline::askAhead() {
    if (!paused_ && !wayBlocked_ && !disposed_) {
        // A job made ready ahead of its turn (every send slot in use) has no URL yet: it is asked for
        // while the PUTs before it run, like that of an item no job took.
        prefetch_->askAhead([this](const UploadQueueItem& item) {
            const UploadJob* job = jobs_.value(item.id);
            return job ? job->isSending() || !slots_->isFull() : isTaken(item) || waitsForTheNetwork(item);
        });
    }
}

bool UploadPipeline::isTaken(const UploadQueueItem& item) const {
    // One version of a file at a time, so versions reach the event in the order they were written.
    return takenIds_.contains(item.id) || takenPaths_.contains(item.localPath);
}

void UploadPipeline::setNetworkHold(NetworkHold hold) {
    const bool lifted = static_cast<int>(hold) < static_cast<int>(networkHold_);
    networkHold_ = hold;
    if (lifted && ticking_) {
        processDetached();  // what waited for the network goes now
    }
}

bool UploadPipeline::waitsForTheNetwork(const UploadQueueItem& item) const {
    return networkHold_ == NetworkHold::All ||
           (networkHold_ == NetworkHold::Videos && mediaTypeForFileName(item.fileName) == MediaType::Video);
}

std::optional<UploadQueueItem> UploadPipeline::claimNext() {
    std::optional<UploadQueueItem> next;
    if (networkHold_ == NetworkHold::All) {
        return next;  // nothing goes, and no attempt is used up
    }
    if (paused_) {
        // Only what the user asked for; a few items, looked up one by one.
        for (const QString& id : std::as_const(allowedWhilePaused_)) {
            std::optional<UploadQueueItem> item = queue_.item(id);
            if (item && item->status == UploadStatus::Queued && !isTaken(*item) &&
                !waitsForTheNetwork(*item)) {
                next = std::move(item);
                break;
            }
        }
    } else {
        next = queue_.nextQueuedItem(
            [this](const UploadQueueItem& item) { return isTaken(item) || waitsForTheNetwork(item); });
    }
    if (next) {
        takenIds_.insert(next->id);
        takenPaths_.insert(next->localPath);
    }
    return next;
}

void UploadPipeline::release(const UploadQueueItem& item) {
    allowedWhilePaused_.remove(item.id);
    takenIds_.remove(item.id);
    takenPaths_.remove(item.localPath);
}

void UploadPipeline::supersede(const UploadQueueItem& item, const std::optional<FileIdentity>& now) {
    queue_.markSuperseded(item.id);
    if (!now) {
        return;
    }
    // The version on disk takes the item's place and waits until it settles; the scanner would report
    // it at its next pass, unless watching stopped meanwhile.
    const QString id = ScanCandidate::signatureOf(item.path, now->sizeBytes, now->modifiedMs);
    if (allowedWhilePaused_.contains(item.id)) {
        allowedWhilePaused_.insert(id);  // what the user asked for, in its newer version
    }
    queue_.enqueue(id, item.path, item.fileName, now->sizeBytes, now->modifiedMs, item.localPath,
                   item.destination);
}

void UploadPipeline::stopUploadsNow() {
    setPaused(true);
    for (UploadJob* job : jobs_.values()) {
        job->abort();
    }
}

QByteArray UploadPipeline::watchRoot() const {
    const AppSettings settings = settings_();
    return settings.watchFolder ? FolderListing::rootBytes(*settings.watchFolder) : QByteArray();
}

}  // namespace quillmora
