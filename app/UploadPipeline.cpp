#include "app/UploadPipeline.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <QLoggingCategory>
#include <QtConcurrent>
#include <cerrno>

#include "app/ControllerErrors.h"
#include "app/ReadinessWatch.h"
#include "app/TransferMeter.h"
#include "common/Detached.h"
#include "common/FileSystemError.h"
#include "queue/MediaType.h"
#include "queue/UploadQueueRepository.h"
#include "scanner/ScanCandidate.h"
#include "uploader/QuillmoraApiClient.h"
#include "uploader/ServiceRequestError.h"

namespace quillmora {

namespace {

Q_LOGGING_CATEGORY(lcPipeline, "quillmora.pipeline")

namespace errors = controller_errors;

bool isEmpty(const std::optional<QString>& value) {
    return !value || value->isEmpty();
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

}  // namespace

UploadPipeline::UploadPipeline(UploadQueueRepository& queue, QuillmoraApiClient& apiClient,
                               FileReadinessChecker readinessChecker, SettingsSource settings,
                               QObject* parent)
    : QObject(parent),
      queue_(queue),
      apiClient_(apiClient),
      readinessChecker_(std::move(readinessChecker)),
      settings_(std::move(settings)),
      meter_(new TransferMeter(this)) {}

UploadPipeline::~UploadPipeline() {
    dispose();
}

void UploadPipeline::dispose() {
    if (disposed_) {
        return;
    }
    disposed_ = true;
    for (const auto& watch : std::as_const(readinessWatches_)) {
        watch->cancel();
    }
    readinessWatches_.clear();
    readyVersions_.clear();
    Q_EMIT lanesIdle();  // no one waits on uploads that go on unheard
}

std::shared_ptr<ReadinessWatch> UploadPipeline::startReadinessWatch(const UploadQueueItem& item, bool ahead) {
    auto watch = std::make_shared<ReadinessWatch>(readinessChecker_, item.localPath,
                                                  mediaTypeForFileName(item.fileName), ahead);
    readinessWatches_.insert(item.id, watch);
    return watch;
}

void UploadPipeline::watchAhead() {
    for (auto it = readinessWatches_.begin(); it != readinessWatches_.end();) {
        const std::optional<UploadQueueItem> item = queue_.item(it.key());
        if (!item || (item->status != UploadStatus::Queued && item->status != UploadStatus::Failed)) {
            it.value()->cancel();
            it = readinessWatches_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = readyVersions_.begin(); it != readyVersions_.end();) {
        const std::optional<UploadQueueItem> item = queue_.item(*it);
        it = !item || item->status != UploadStatus::Queued ? readyVersions_.erase(it) : std::next(it);
    }
    if (!isProcessing_ || disposed_) {
        return;  // an idle loop waits for each item at its turn
    }
    for (const UploadQueueItem& item : queue_.nextQueuedItems(kReadinessLookahead + 1)) {
        if (!readinessWatches_.contains(item.id) && !readyVersions_.contains(item.id)) {
            startReadinessWatch(item, true);
        }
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
        co_return;
    }
    isProcessing_ = true;
    QPointer<UploadPipeline> self(this);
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

QCoro::Task<void> UploadPipeline::processPendingUploads() {
    QPointer<UploadPipeline> self(this);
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
        co_await qCoro(this, &UploadPipeline::lanesIdle);
    }
}

void UploadPipeline::laneEnded() {
    if (--lanes_ == 0) {
        Q_EMIT lanesIdle();
    }
}

QCoro::Task<void> UploadPipeline::runLane(UploadQueueItem item) {
    QPointer<UploadPipeline> self(this);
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

void UploadPipeline::addLanes() {
    while (!disposed_ && lanes_ < settings_().parallelUploads) {
        std::optional<UploadQueueItem> next = claimNext(std::nullopt);
        if (!next) {
            return;
        }
        ++lanes_;
        Detached::run(runLane(std::move(*next)), "An upload loop");
    }
}

bool UploadPipeline::isTaken(const UploadQueueItem& item) const {
    // One version of a file at a time, so versions reach the event in the order they were written.
    return takenIds_.contains(item.id) || takenPaths_.contains(item.localPath);
}

std::optional<UploadQueueItem> UploadPipeline::claimNext(const std::optional<QString>& follow) {
    std::optional<UploadQueueItem> next = follow ? queue_.item(*follow) : std::nullopt;
    if (!next || next->status != UploadStatus::Queued || isTaken(*next)) {
        next = queue_.nextProcessableItem([this](const UploadQueueItem& item) { return isTaken(item); });
    }
    if (next) {
        takenIds_.insert(next->id);
        takenPaths_.insert(next->localPath);
    }
    return next;
}

void UploadPipeline::release(const UploadQueueItem& item) {
    takenIds_.remove(item.id);
    takenPaths_.remove(item.localPath);
}

std::optional<QString> UploadPipeline::supersede(const UploadQueueItem& item,
                                                 const std::optional<FileIdentity>& now) {
    queue_.markSuperseded(item.id);
    if (!now) {
        return std::nullopt;
    }
    // The scanner would report it at its next pass, unless watching stopped meanwhile.
    const QString id = ScanCandidate::signatureOf(item.path, now->sizeBytes, now->modifiedMs);
    queue_.enqueue(id, item.path, item.fileName, now->sizeBytes, now->modifiedMs, item.localPath);
    return id;
}

QCoro::Task<std::optional<QString>> UploadPipeline::uploadItem(UploadQueueItem item) {
    QPointer<UploadPipeline> self(this);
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
    const std::optional<UploadQueueItem> current = queue_.item(item.id);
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
    if (ready && queue_.photosFirst() && mediaTypeForFileName(item.fileName) == MediaType::Video) {
        // Photos that arrived while the video was waited for go first; the video keeps its place
        // and what its wait found.
        const std::optional<UploadQueueItem> first =
            queue_.nextQueuedItem([this](const UploadQueueItem& other) { return isTaken(other); });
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
            queue_.markFailed(
                item.id, Failure{FailureKind::FileGone, std::nullopt, QString(errors::kFileGone)}, false);
        } else {
            queue_.markFailed(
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
            queue_.markFailed(
                item.id, Failure{FailureKind::FileGone, std::nullopt, QString(errors::kFileGone)}, false);
            co_return std::nullopt;
        }
        if (opened.errorNumber == ELOOP || opened.errorNumber == EINVAL || opened.errorNumber == EISDIR) {
            queue_.markFailed(
                item.id,
                Failure{FailureKind::NotARegularFile, std::nullopt, QString(errors::kNotARegularFile)},
                false);
            co_return std::nullopt;
        }
    } else if (opened.file->identity().sizeBytes != item.sizeBytes ||
               opened.file->identity().modifiedMs != item.modifiedMs) {
        co_return supersede(item, opened.file->identity());
    }

    const AppSettings settings = settings_();  // the targets as they are now
    std::optional<UploadTarget> target;
    if (!isEmpty(settings.apiKey) && !isEmpty(settings.linkId)) {
        target =
            UploadTarget{*settings.linkId,
                         settings.albumId && !settings.albumId->isEmpty() ? settings.albumId : std::nullopt};
    }
    if (target && queue_.wasUploaded(item.localPath, *target, item.sizeBytes, item.modifiedMs)) {
        queue_.markDone(item.id);  // this very version is on the event already
        co_return std::nullopt;
    }
    queue_.markUploading(item.id);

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
                apiClient_.uploadOpenedFile(*settings.apiKey, target->linkId, target->albumId, opened.file,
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
        meter_->end(item.id);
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
        queue_.markDone(item.id, target);
        co_return std::nullopt;
    }
    // The technical form goes to the log; the screens show it in the user's words.
    qCWarning(lcPipeline, "Upload of %s failed: %s", qPrintable(item.fileName), qPrintable(failure->detail));
    queue_.markFailed(item.id, *failure);
    Q_EMIT uploadFailed(*failure);
    co_return std::nullopt;
}

void UploadPipeline::setProgress(const QString& itemId, qint64 sent, qint64 total) {
    if (takenIds_.contains(itemId)) {  // a late report of an upload that is over is dropped
        meter_->report(itemId, sent, total);
    }
}

}  // namespace quillmora
