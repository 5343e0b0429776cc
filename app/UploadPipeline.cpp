#include "app/UploadPipeline.h"

#include <qcoro/qcorofuture.h>
#include <QLoggingCategory>
#include <QTimer>
#include <QtConcurrent>
#include <cerrno>

#include "app/ReadinessTracker.h"
#include "app/TransferMeter.h"
#include "common/ContentDigest.h"
#include "common/Detached.h"
#include "common/FileSystemError.h"
#include "common/Result.h"
#include "ports/PhotoService.h"
#include "queue/MediaType.h"
#include "queue/UploadQueueRepository.h"
#include "scanner/FolderListing.h"
#include "scanner/ScanCandidate.h"
#include "uploader/UploadUrlResponse.h"

namespace quillmora {

namespace {

Q_LOGGING_CATEGORY(lcPipeline, "quillmora.pipeline")

bool isEmpty(const std::optional<QString>& value) {
    return !value || value->isEmpty();
}

// The storage turned the URL itself down (expired, unknown): a new one may do.
bool refusesUrl(const Failure& failure) {
    const std::optional<int> status = failure.httpStatus;
    return status && (*status == 400 || *status == 403 || *status == 404 || *status == 410);
}

bool isGone(int errorNumber) {
    return errorNumber == ENOENT || errorNumber == ENOTDIR;
}

struct PathStatus {
    int errorNumber = 0;
    FileIdentity identity;
};

PathStatus statusOf(const QByteArray& localPath, const QByteArray& root) {
    PathStatus status;
    status.errorNumber = OpenedFile::statPath(localPath, &status.identity, root);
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
    const PathStatus path = statusOf(file->localPath(), file->root());
    if (path.errorNumber == 0) {
        after.pathNow = path.identity;
    }
    // What was sent is whole when the open file did not change. A path that now names another file (a
    // new version saved over it) makes it stale; a path that names nothing (the file renamed or moved
    // away meanwhile) does not: its content arrived, and the ledger keeps it for its new name.
    after.unchanged =
        file->current() == file->identity() && (path.errorNumber != 0 || after.pathNow == file->identity());
    return after;
}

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
      tick_(new QTimer(this)),
      probe_(new QTimer(this)) {
    tick_->setObjectName(QStringLiteral("processTimer"));
    probe_->setInterval(kProbeInterval);
    connect(probe_, &QTimer::timeout, this, [this] {
        if (disposed_ || paused_ || !queue_.hasItemsWaitingForTheWay()) {
            probe_->stop();
            return;
        }
        if (!probing_) {
            Detached::run(probe(), "Asking whether the service answers again");
        }
    });
    connect(tick_, &QTimer::timeout, this, &UploadPipeline::processDetached);
    connect(&queue_, &UploadQueueRepository::changed, this, &UploadPipeline::updateTicking);
    // Items found ready join the uploads under way.
    connect(readiness_, &ReadinessTracker::roundEnded, this, [this] {
        if (isProcessing_) {
            addLanes();
        }
        wakeLoop();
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
    tick_->stop();
    probe_->stop();
    readiness_->dispose();
    wakeLoop();  // no one waits on uploads that go on unheard
    uploadEnded_.happened();
}

void UploadPipeline::wakeLoop() {
    if (change_) {
        change_->finish();
        change_.reset();
    }
}

QCoro::Task<void> UploadPipeline::nextChange() {
    // A promise rather than an awaited signal: a signal emitted twice before the first resumption
    // would reach an awaiter that is gone.
    wakeLoop();
    change_.emplace();
    change_->start();
    QFuture<void> change = change_->future();
    co_await change;
}

void UploadPipeline::applyUploadOptions(const AppSettings& settings) {
    queue_.setPhotosFirst(settings.photosFirst);
    // The cap is for the app as a whole: uploads side by side draw on one budget.
    service_.setUploadRateLimit(qint64{settings.uploadLimitMbitPerSecond} * 1'000'000 / 8);
}

void UploadPipeline::setPaused(bool paused) {
    paused_ = paused;
    if (!paused_) {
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

void UploadPipeline::setProbeInterval(std::chrono::milliseconds interval) {
    probe_->setInterval(interval);
}

void UploadPipeline::afterFailure(const Failure& failure) {
    if (Failure::passesByItself(failure.kind) && !probe_->isActive()) {
        probe_->start();
    }
}

QCoro::Task<void> UploadPipeline::probe() {
    const std::optional<QString> key = settings_().apiKey;
    if (!key || key->isEmpty()) {
        co_return;
    }
    QPointer<UploadPipeline> self(this);
    probing_ = true;
    auto asking = service_.events(*key);
    const Result<QList<QuillmoraEvent>> answer = co_await std::move(asking);
    // Any answer of the service's own (a refused key, say) is a sign of life; no answer is none, and
    // neither is a failure that is not the service's (FailureKind::Other).
    const bool answered = answer || (answer.failure().kind != FailureKind::Other &&
                                     !Failure::passesByItself(answer.failure().kind));
    if (!self || disposed_) {
        co_return;
    }
    probing_ = false;
    const bool firstOfRun = !probedBefore_;
    probedBefore_ = true;
    if (!answered) {
        wayBlocked_ = true;
    } else if (wayBlocked_ || firstOfRun) {
        // Also at the first probe of a run: what waited for the way when the last run ended (an outage
        // across a restart) goes as soon as the service answers, not at its retry time.
        wayIsClear();
    } else {
        probe_->stop();  // it answers: the failure was the upload's own, its retry keeps its time
    }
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
    tick_->setInterval(interval);
    processDetached();  // what was queued before the start goes now, not at the first tick
    updateTicking();
}

void UploadPipeline::stopTicking() {
    ticking_ = false;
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
    Detached::run(process(), "The upload loop");
}

QCoro::Task<void> UploadPipeline::process() {
    if (disposed_) {
        co_return;
    }
    if (isProcessing_) {
        addLanes();
        // Whoever awaits a pass ("Retry failed", "Upload N files") awaits the one under way, which now
        // takes their items too; it ends (or is cancelled with the pipeline) when nothing is left.
        QFuture<void> ended = ended_->future();
        co_await ended;
        co_return;
    }
    isProcessing_ = true;
    ended_.emplace();
    ended_->start();
    QPointer<UploadPipeline> self(this);
    const auto finish = [this] {
        isProcessing_ = false;
        ended_->finish();
        ended_.reset();
    };
    try {
        co_await processPendingUploads();
    } catch (...) {
        if (self) {
            finish();
        }
        throw;
    }
    if (self) {
        finish();
    }
}

QCoro::Task<void> UploadPipeline::processPendingUploads() {
    QPointer<UploadPipeline> self(this);
    // Until nothing is queued and nothing settles: the lanes signal when the last one ends, the
    // readiness check after every round.
    while (!disposed_) {
        addLanes();
        if (lanes_ == 0 && !readiness_->isRunning()) {
            co_return;
        }
        auto change = nextChange();
        co_await std::move(change);
        if (!self) {
            co_return;
        }
    }
}

void UploadPipeline::laneEnded() {
    if (--lanes_ == 0) {
        wakeLoop();
    }
}

QCoro::Task<void> UploadPipeline::runLane(UploadQueueItem item) {
    QPointer<UploadPipeline> self(this);
    for (;;) {
        try {
            auto uploading = uploadItem(item);
            co_await std::move(uploading);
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
        // Fewer uploads at once than lanes running: this one ends after its item.
        if (lanes_ > std::max(1, settings_().parallelUploads)) {
            break;
        }
        std::optional<UploadQueueItem> next = disposed_ ? std::nullopt : claimNext();
        if (!next) {
            break;
        }
        item = std::move(*next);
    }
    laneEnded();
}

void UploadPipeline::addLanes() {
    if (disposed_) {
        return;
    }
    while (lanes_ < settings_().parallelUploads) {
        std::optional<UploadQueueItem> next = claimNext();
        if (!next) {
            // Nothing queued is left to take: failed items whose retry time has come settle again
            // (paused, they wait for the next start).
            if (!paused_) {
                queue_.settleDueRetries();
            }
            break;
        }
        ++lanes_;
        Detached::run(runLane(std::move(*next)), "An upload loop");
    }
    if (lanes_ > 0) {
        // Every lane busy, and maybe a file just found ready: its URL comes while they work.
        Detached::run(prefetchUploadUrl(), "Asking for the next upload URL");
    }
    readiness_->wake();
}

bool UploadPipeline::isTaken(const UploadQueueItem& item) const {
    // One version of a file at a time, so versions reach the event in the order they were written.
    return takenIds_.contains(item.id) || takenPaths_.contains(item.localPath);
}

std::optional<UploadQueueItem> UploadPipeline::claimNext() {
    std::optional<UploadQueueItem> next;
    if (paused_) {
        // Only what the user asked for; a few items, looked up one by one.
        for (const QString& id : std::as_const(allowedWhilePaused_)) {
            std::optional<UploadQueueItem> item = queue_.item(id);
            if (item && item->status == UploadStatus::Queued && !isTaken(*item)) {
                next = std::move(item);
                break;
            }
        }
    } else {
        next = queue_.nextQueuedItem([this](const UploadQueueItem& item) { return isTaken(item); });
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
    for (const auto& stop : std::as_const(stops_)) {
        *stop = true;
    }
}

QCoro::Task<void> UploadPipeline::uploadItem(UploadQueueItem item) {
    QPointer<UploadPipeline> self(this);
    const auto stop = std::make_shared<std::atomic<bool>>(false);
    stops_.insert(item.id, stop);
    const auto forget = qScopeGuard([this, self, id = item.id] {
        if (self) {
            stops_.remove(id);
        }
    });
    // From here on the bytes come from this descriptor only, checked against the item's version.
    auto opening = QtConcurrent::run(&OpenedFile::attempt, item.localPath, watchRoot());
    const OpenedFile::Attempt opened = co_await opening;
    if (!self || disposed_) {
        co_return;
    }
    // A newer version of the file may have replaced the item meanwhile.
    const std::optional<UploadQueueItem> current = queue_.item(item.id);
    if (!current || current->status != UploadStatus::Queued) {
        co_return;
    }
    if (!opened.file) {
        if (isGone(opened.errorNumber)) {
            queue_.markGone(item.id, Failure::plain(FailureKind::FileGone));
            co_return;
        }
        if (opened.errorNumber == ELOOP || opened.errorNumber == EINVAL || opened.errorNumber == EISDIR) {
            queue_.markFailed(item.id, Failure::plain(FailureKind::NotARegularFile), false);
            co_return;
        }
    } else if (opened.file->identity().sizeBytes != item.sizeBytes ||
               opened.file->identity().modifiedMs != item.modifiedMs) {
        supersede(item, opened.file->identity());
        co_return;
    }

    // The same file (device and inode) on its way already under its old name (renamed or moved while it
    // went): once it is there, the ledger below tells, and it is not sent twice.
    const std::pair<quint64, quint64> file =
        opened.file ? std::pair(opened.file->identity().device, opened.file->identity().inode)
                    : std::pair<quint64, quint64>();
    while (opened.file && sendingFiles_.contains(file)) {
        QFuture<void> sent = uploadEnded_.next();
        co_await sent;
        if (!self || disposed_) {
            co_return;
        }
    }
    const AppSettings settings = settings_();  // the key as it is now
    const std::optional<UploadTarget> target = targetOf(item, settings);
    if (target && queue_.wasUploaded(item.localPath, *target, item.sizeBytes, item.modifiedMs)) {
        queue_.markDone(item.id);  // this very version is on the event already
        co_return;
    }
    // A copy under another name (a card imported twice) or the same photo touched: its content went
    // already. Read for its digest only when something of its size went there.
    if (target && opened.file && !settings.uploadCopiesAgain &&
        queue_.hasContentOfSize(*target, item.sizeBytes)) {
        auto hashing = QtConcurrent::run(&ContentDigest::ofFile, opened.file);
        const QByteArray digest = co_await hashing;
        if (!self || disposed_) {
            co_return;
        }
        if (queue_.containsContent(*target, item.sizeBytes, digest)) {
            queue_.markAlreadyUploaded(item.id, *target, digest);
            co_return;
        }
    }
    if (*stop) {
        co_return;  // still queued: it goes when resumed
    }
    queue_.markUploading(item.id);
    sendingFiles_.insert(file);
    // However this upload ends: what waits for the same file looks again.
    const auto sending = qScopeGuard([this, self, file] {
        if (self) {
            sendingFiles_.erase(sendingFiles_.find(file));
            uploadEnded_.happened();
        }
    });

    std::optional<Failure> failure;
    const auto sentDigest = std::make_shared<ContentDigest>();  // of the bytes the PUT reads
    bool changedMeanwhile = false;
    std::optional<FileIdentity> versionNow;
    bool stopped = false;
    if (!opened.file) {
        const bool denied = opened.errorNumber == EACCES || opened.errorNumber == EPERM;
        failure = Failure{
            denied ? FailureKind::FileUnreadable : FailureKind::Other, std::nullopt,
            FileSystemError::fromErrno(QStringLiteral("Cannot open file"), item.path, opened.errorNumber)
                .text()};
    } else if (!target) {
        failure = Failure::plain(FailureKind::MissingUploadTarget);
    } else {
        setProgress(item.id, 0, item.sizeBytes);
        // Named locals, never temporaries, inside co_await: g++ 12 destroys such temporaries twice.
        PhotoService::Progress progress = [self, id = item.id](qint64 sent, qint64 total) {
            if (self) {
                self->setProgress(id, sent, total);
            }
        };
        if (prefetchingId_ == item.id) {
            // Its URL is on the way already: one request per file, never a second beside it.
            QFuture<void> prefetched = prefetchEnded_.next();
            co_await prefetched;
            if (!self) {
                co_return;
            }
        }
        // A URL asked for at an earlier attempt (or ahead of this one) first: when that PUT's answer
        // was lost, this one replaces what it stored instead of adding a copy.
        const std::optional<UploadQueueItem> latest = queue_.item(item.id);
        QUrl url(latest ? latest->uploadUrl : QString());
        bool fresh = url.isEmpty();
        for (;;) {
            if (url.isEmpty()) {
                auto asking = service_.uploadUrl(*settings.apiKey, target->linkId, target->albumId,
                                                 item.fileName, item.modifiedMs);
                const Result<UploadUrlResponse> answer = co_await std::move(asking);
                if (!self) {
                    co_return;
                }
                if (!answer) {
                    failure = answer.failure();
                    break;
                }
                url = answer.value().uploadUrl;
                queue_.setUploadUrl(item.id, url.toString(QUrl::FullyEncoded));
            }
            if (*stop) {
                stopped = true;
                break;
            }
            Detached::run(prefetchUploadUrl(), "Asking for the next upload URL");
            auto putting = service_.put(opened.file, item.path, url, progress, sentDigest, stop);
            const Result<void> sent = co_await std::move(putting);
            if (!self) {
                co_return;
            }
            if (sent) {
                break;
            }
            if (fresh && refusesUrl(sent.failure())) {
                // Turned down as soon as it was given: never used again, the next attempt asks for a
                // new one.
                queue_.setUploadUrl(item.id, QString());
            }
            if (fresh || !refusesUrl(sent.failure())) {
                failure = sent.failure();
                break;
            }
            url.clear();  // expired, most likely: a new one, once
            fresh = true;
        }
        meter_->end(item.id);
        if (stopped || (failure && *stop)) {
            // Stopped by the user, not failed: it waits in its place, for the same URL.
            queue_.markStopped(item.id);
            co_return;
        }
        auto checking = QtConcurrent::run(&checkAfterUpload, opened.file);
        const AfterUpload after = co_await checking;
        if (!self) {
            co_return;
        }
        // Also after a failure, when a version is there: a rewrite while the body went ends the PUT
        // before it is whole. A file gone meanwhile keeps its failure (and its retry finds it gone).
        changedMeanwhile = !after.unchanged && (!failure || after.pathNow);
        versionNow = after.pathNow;
    }
    // Also after dispose(): the item's outcome is recorded (unheard), so a restart neither loses nor
    // repeats it.
    if (changedMeanwhile) {
        // What was sent may mix two versions: it does not count; the version on disk goes instead, to
        // the same URL, where it replaces whatever the first PUT left.
        const std::optional<UploadQueueItem> sent = queue_.item(item.id);
        supersede(item, versionNow);
        if (versionNow && sent && !sent->uploadUrl.isEmpty()) {
            queue_.setUploadUrl(
                ScanCandidate::signatureOf(item.path, versionNow->sizeBytes, versionNow->modifiedMs),
                sent->uploadUrl);
        }
        co_return;
    }
    if (!failure) {
        queue_.markDone(item.id, target, sentDigest->result(item.sizeBytes));
        if (wayBlocked_) {
            wayIsClear();  // this one went through: so may the ones that waited
        }
        co_return;
    }
    // The technical form goes to the log; the screens show it in the user's words.
    qCWarning(lcPipeline, "Upload of %s failed: %s", qPrintable(item.fileName), qPrintable(failure->detail));
    queue_.markFailed(item.id, *failure);
    afterFailure(*failure);
    Q_EMIT uploadFailed(*failure);
    co_return;
}

std::optional<UploadTarget> UploadPipeline::targetOf(const UploadQueueItem& item,
                                                     const AppSettings& settings) {
    std::optional<UploadTarget> target;
    if (item.destination) {
        target = item.destination->target;  // where it was going when it was queued
    } else if (!isEmpty(settings.linkId)) {
        target =
            UploadTarget{*settings.linkId,
                         settings.albumId && !settings.albumId->isEmpty() ? settings.albumId : std::nullopt};
    }
    if (isEmpty(settings.apiKey) || (target && target->linkId.isEmpty())) {
        return std::nullopt;
    }
    return target;
}

QCoro::Task<void> UploadPipeline::prefetchUploadUrl() {
    if (prefetching_ || paused_ || wayBlocked_ || disposed_) {
        co_return;
    }
    const std::optional<UploadQueueItem> next =
        queue_.nextQueuedItem([this](const UploadQueueItem& item) { return isTaken(item); });
    const AppSettings settings = settings_();
    const std::optional<UploadTarget> target = next ? targetOf(*next, settings) : std::nullopt;
    if (!target || !next->uploadUrl.isEmpty()) {
        co_return;
    }
    QPointer<UploadPipeline> self(this);
    prefetching_ = true;
    prefetchingId_ = next->id;
    auto asking = service_.uploadUrl(*settings.apiKey, target->linkId, target->albumId, next->fileName,
                                     next->modifiedMs);
    const Result<UploadUrlResponse> answer = co_await std::move(asking);
    // On a failure its own turn asks again, and says what went wrong if it goes wrong again.
    const QUrl url = answer ? answer.value().uploadUrl : QUrl();
    if (!self) {
        co_return;
    }
    prefetching_ = false;
    prefetchingId_.clear();
    // Kept only for the item as it was asked for: still waiting (or its upload waiting for this URL),
    // without a URL, going to that target.
    const std::optional<UploadQueueItem> now = queue_.item(next->id);
    if (!url.isEmpty() && now &&
        (now->status == UploadStatus::Queued || now->status == UploadStatus::Uploading) &&
        now->uploadUrl.isEmpty() && targetOf(*now, settings_()) == target) {
        queue_.setUploadUrl(next->id, url.toString(QUrl::FullyEncoded));
    }
    prefetchEnded_.happened();
}

QByteArray UploadPipeline::watchRoot() const {
    const AppSettings settings = settings_();
    return settings.watchFolder ? FolderListing::rootBytes(*settings.watchFolder) : QByteArray();
}

void UploadPipeline::setProgress(const QString& itemId, qint64 sent, qint64 total) {
    if (takenIds_.contains(itemId)) {  // a late report of an upload that is over is dropped
        meter_->report(itemId, sent, total);
    }
}

}  // namespace quillmora
