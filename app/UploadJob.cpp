#include "app/UploadJob.h"

#include <qcoro/qcorofuture.h>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>
#include <cerrno>

#include "app/SendSlots.h"
#include "app/TargetSwitch.h"
#include "app/UploadUrlPrefetch.h"
#include "common/ContentDigest.h"
#include "common/FileSystemError.h"
#include "imaging/PhotoRating.h"
#include "imaging/UploadCopyMaker.h"
#include "ports/PhotoService.h"
#include "queue/MediaType.h"
#include "queue/UploadQueueRepository.h"

namespace quillmora {

namespace {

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

// After the PUT: the descriptor's file and the path must both still be the version that was opened;
// else the bytes sent may be a mix, or not what the folder now holds.
// A copy for the upload size, opened for the PUT as the original is, and the original's digest (the
// ledger keeps what the folder holds, not what was sent).
struct MadeBody {
    UploadCopyMaker::Outcome made;
    std::shared_ptr<const OpenedFile> copy;
    int openError = 0;
    QByteArray originalDigest;
};

MadeBody makeCopy(std::shared_ptr<const OpenedFile> original, QString fileName, int longSide,
                  QString folder) {
    MadeBody body;
    // Copies of the guests' photos: for this user's eyes only.
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        body.made.failure =
            Failure{FailureKind::CopyNotMade, std::nullopt,
                    QStringLiteral("Cannot make the folder for upload copies: %1").arg(folder)};
        return body;
    }
    body.made = UploadCopyMaker::make(*original, fileName, longSide, folder);
    if (body.made.copy) {
        const OpenedFile::Attempt opened = OpenedFile::attempt(QFile::encodeName(body.made.copy->path));
        body.copy = opened.file;
        body.openError = opened.errorNumber;
        body.originalDigest = ContentDigest::ofFile(original);
    }
    return body;
}

struct AfterUpload {
    bool unchanged = false;
    std::optional<FileIdentity> pathNow;
};

AfterUpload checkAfterUpload(std::shared_ptr<const OpenedFile> file) {
    AfterUpload after;
    FileIdentity identity;
    const int errorNumber = OpenedFile::statPath(file->localPath(), &identity, file->root());
    if (errorNumber == 0) {
        after.pathNow = identity;
    }
    // What was sent is whole when the open file did not change. A path that now names another file (a
    // new version saved over it) makes it stale; a path that names nothing (the file renamed or moved
    // away meanwhile) does not: its content arrived, and the ledger keeps it for its new name.
    after.unchanged =
        file->current() == file->identity() && (errorNumber != 0 || after.pathNow == file->identity());
    return after;
}

}  // namespace

UploadJob::UploadJob(UploadQueueItem item, World world, QObject* parent)
    : QObject(parent),
      item_(std::move(item)),
      world_(std::move(world)),
      stop_(std::make_shared<std::atomic<bool>>(false)),
      sentDigest_(std::make_shared<ContentDigest>()) {}

UploadJob::~UploadJob() = default;

std::optional<SendingFiles::Key> UploadJob::file() const {
    if (!file_) {
        return std::nullopt;
    }
    return SendingFiles::Key(file_->identity().device, file_->identity().inode);
}

std::optional<UploadTarget> UploadJob::targetOf(const UploadQueueItem& item, const AppSettings& settings) {
    std::optional<UploadTarget> target;
    if (item.destination) {
        target = item.destination->target;  // where it was going when it was queued
    } else if (const std::optional<UploadDestination> now = TargetSwitch::destinationOf(settings)) {
        target = now->target;
    }
    if (isEmpty(settings.apiKey) || (target && target->linkId.isEmpty())) {
        return std::nullopt;
    }
    return target;
}

void UploadJob::abort() {
    *stop_ = true;
    if (waitingForSlot_) {
        // Nothing of it went yet: it ends now, not when a slot frees (from the event loop, as the
        // caller may be going through the jobs).
        disconnect(waitingForSlot_);
        waitingForSlot_ = {};
        QTimer::singleShot(0, this, [this] { finish(UploadOutcome::of(UploadOutcome::Kind::Stopped)); });
    }
}

void UploadJob::start() {
    ticket_ = world_.slots.join();
    // From here on the bytes come from this descriptor only, checked against the item's version.
    auto opening = QtConcurrent::run(&OpenedFile::attempt, item_.localPath, world_.root);
    opening.then(this, [this](const OpenedFile::Attempt& attempt) { opened(attempt); });
}

void UploadJob::opened(const OpenedFile::Attempt& attempt) {
    // A newer version of the file may have replaced the item meanwhile.
    const std::optional<UploadQueueItem> current = world_.queue.item(item_.id);
    if (*stop_ || !current || current->status != UploadStatus::Queued) {
        finish(UploadOutcome::of(*stop_ ? UploadOutcome::Kind::Stopped : UploadOutcome::Kind::Dropped));
        return;
    }
    if (!attempt.file) {
        if (isGone(attempt.errorNumber)) {
            finish(UploadOutcome::failed(Failure::plain(FailureKind::FileGone)));
            return;
        }
        if (attempt.errorNumber == ELOOP || attempt.errorNumber == EINVAL || attempt.errorNumber == EISDIR) {
            finish(UploadOutcome::failed(Failure::plain(FailureKind::NotARegularFile)));
            return;
        }
        openError_ = attempt.errorNumber;  // it fails once its turn comes, unless it went before
    } else if (attempt.file->identity().sizeBytes != item_.sizeBytes ||
               attempt.file->identity().modifiedMs != item_.modifiedMs) {
        UploadOutcome superseded = UploadOutcome::of(UploadOutcome::Kind::Superseded);
        superseded.versionNow = attempt.file->identity();
        finish(std::move(superseded));
        return;
    }
    file_ = attempt.file;
    afterOtherSends();
}

void UploadJob::afterOtherSends() {
    if (const std::optional<SendingFiles::Key> key = file(); key && world_.sending.contains(*key)) {
        connect(&world_.sending, &SendingFiles::removed, this, &UploadJob::afterOtherSends,
                Qt::SingleShotConnection);
        return;
    }
    checkLedger();
}

void UploadJob::checkLedger() {
    const AppSettings settings = world_.settings();  // the key as it is now
    target_ = targetOf(item_, settings);
    apiKey_ = settings.apiKey;
    if (target_ && world_.queue.wasUploaded(item_.localPath, *target_, item_.sizeBytes, item_.modifiedMs)) {
        finish(UploadOutcome::of(UploadOutcome::Kind::Done));  // this very version is on the event already
        return;
    }
    // A copy under another name (a card imported twice) or the same photo touched: its content went
    // already. Read for its digest only when something of its size went there.
    if (target_ && file_ && !settings.uploadCopiesAgain &&
        world_.queue.hasContentOfSize(*target_, item_.sizeBytes)) {
        auto hashing = QtConcurrent::run(&ContentDigest::ofFile, file_);
        hashing.then(this, [this](const QByteArray& digest) { digested(digest); });
        return;
    }
    send();
}

void UploadJob::digested(const QByteArray& digest) {
    if (world_.queue.containsContent(*target_, item_.sizeBytes, digest)) {
        UploadOutcome already = UploadOutcome::of(UploadOutcome::Kind::AlreadyUploaded);
        already.target = target_;
        already.digest = digest;
        finish(std::move(already));
        return;
    }
    send();
}

void UploadJob::send() {
    if (*stop_) {
        finish(UploadOutcome::of(UploadOutcome::Kind::Stopped));  // still queued: it goes when resumed
        return;
    }
    // Only the picks: a photo rated below the mark (or not rated) waits. Videos follow the file kinds.
    const int mark = world_.settings().minRating;
    if (mark > 0 && file_ && mediaTypeForFileName(item_.fileName) == MediaType::Photo) {
        auto reading = QtConcurrent::run([file = file_] { return PhotoRating::of(*file); });
        reading.then(this, [this, mark](std::optional<int> rating) {
            if (rating.value_or(0) < mark) {
                finish(UploadOutcome::of(UploadOutcome::Kind::NotPicked));
                return;
            }
            prepare();
        });
        return;
    }
    prepare();
}

void UploadJob::prepare() {
    // The copy is made while the item still waits, ahead of its turn when the pipeline starts a job
    // ahead: its PUT begins as soon as the one before ends.
    const int longSide = item_.sendOriginal ? 0 : AppSettings::longSide(world_.settings().uploadSize);
    if (file_ && target_ && longSide > 0 && !world_.copyFolder.isEmpty()) {
        makeBody(longSide);
        return;
    }
    body_ = file_;
    takeSlot();
}

void UploadJob::makeBody(int longSide) {
    UploadCopyMaker::initialize();
    auto making = QtConcurrent::run(&makeCopy, file_, item_.fileName, longSide, world_.copyFolder);
    making.then(this, [this, longSide](const MadeBody& made) {
        if (made.made.copy) {
            copyPath_ = made.made.copy->path;
        }
        if (made.made.failure) {
            bodyFailure_ = made.made.failure;
        } else if (made.made.copy && !made.copy) {
            bodyFailure_ = Failure{FailureKind::CopyNotMade, std::nullopt,
                                   FileSystemError::fromErrno(QStringLiteral("Cannot open the upload copy"),
                                                              copyPath_, made.openError)
                                       .text()};
        } else if (made.copy) {
            body_ = made.copy;
            copyLongSide_ = longSide;
            originalDigest_ = made.originalDigest;
        } else {
            body_ = file_;  // no copy needed: a video, an SVG, a photo already that small
        }
        takeSlot();
    });
}

void UploadJob::takeSlot() {
    if (*stop_) {
        finish(UploadOutcome::of(UploadOutcome::Kind::Stopped));
        return;
    }
    if (!world_.slots.tryAcquire(ticket_)) {
        waitingForSlot_ =
            connect(&world_.slots, &SendSlots::freed, this, &UploadJob::takeSlot, Qt::SingleShotConnection);
        return;
    }
    waitingForSlot_ = {};
    holdsSlot_ = true;
    sending_ = true;
    Q_EMIT sending();
    if (!file_) {
        const bool denied = openError_ == EACCES || openError_ == EPERM;
        finish(UploadOutcome::failed(Failure{
            denied ? FailureKind::FileUnreadable : FailureKind::Other, std::nullopt,
            FileSystemError::fromErrno(QStringLiteral("Cannot open file"), item_.path, openError_).text()}));
        return;
    }
    if (!target_) {
        finish(UploadOutcome::failed(Failure::plain(FailureKind::MissingUploadTarget)));
        return;
    }
    if (bodyFailure_) {
        finish(UploadOutcome::failed(*bodyFailure_));
        return;
    }
    prefetchedUrlOrAsk();
}

void UploadJob::prefetchedUrlOrAsk() {
    Q_EMIT progressed(0, body_->identity().sizeBytes);
    if (world_.prefetch.isAskingFor(item_.id)) {
        // Its URL is on the way already: one request per file, never a second beside it.
        connect(&world_.prefetch, &UploadUrlPrefetch::ended, this, &UploadJob::keptUrlOrAsk,
                Qt::SingleShotConnection);
        return;
    }
    keptUrlOrAsk();
}

void UploadJob::keptUrlOrAsk() {
    // A URL asked for at an earlier attempt (or ahead of this one) first: when that PUT's answer was
    // lost, this one replaces what it stored instead of adding a copy.
    const std::optional<UploadQueueItem> latest = world_.queue.item(item_.id);
    url_ = QUrl(latest ? latest->uploadUrl : QString());
    fresh_ = url_.isEmpty();
    askOrPut();
}

void UploadJob::askOrPut() {
    if (!url_.isEmpty()) {
        put();
        return;
    }
    auto asking = world_.service.uploadUrl(*apiKey_, target_->linkId, target_->albumId, item_.fileName,
                                           item_.modifiedMs);
    QCoro::connect(std::move(asking), this, [this](const Result<UploadUrlResponse>& answer) {
        if (!answer) {
            checkAfter(answer.failure());
            return;
        }
        url_ = answer.value().uploadUrl;
        world_.queue.setUploadUrl(item_.id, url_.toString(QUrl::FullyEncoded));
        put();
    });
}

void UploadJob::put() {
    if (*stop_) {
        finish(UploadOutcome::of(UploadOutcome::Kind::Stopped));  // it waits in its place, for the same URL
        return;
    }
    Q_EMIT putStarting();
    PhotoService::Progress progress = [job = QPointer(this)](qint64 sent, qint64 total) {
        if (job && !job->finished_) {  // a late report of a PUT that is over is dropped
            Q_EMIT job->progressed(sent, total);
        }
    };
    auto putting = world_.service.put(body_, item_.path, url_, std::move(progress), sentDigest_, stop_);
    QCoro::connect(std::move(putting), this, [this](const Result<void>& sent) { putEnded(sent); });
}

void UploadJob::putEnded(const Result<void>& sent) {
    if (sent) {
        checkAfter(std::nullopt);
        return;
    }
    if (fresh_ && refusesUrl(sent.failure())) {
        // Turned down as soon as it was given: never used again, the next attempt asks for a new one.
        world_.queue.setUploadUrl(item_.id, QString());
    }
    if (fresh_ || !refusesUrl(sent.failure())) {
        checkAfter(sent.failure());
        return;
    }
    url_.clear();  // expired, most likely: a new one, once
    fresh_ = true;
    askOrPut();
}

void UploadJob::checkAfter(std::optional<Failure> failure) {
    if (failure && *stop_) {
        // Stopped by the user, not failed: it waits in its place, for the same URL.
        finish(UploadOutcome::of(UploadOutcome::Kind::Stopped));
        return;
    }
    auto checking = QtConcurrent::run(&checkAfterUpload, file_);
    checking.then(this, [this, failure](const AfterUpload& after) {
        // Also after a failure, when a version is there: a rewrite while the body went ends the PUT
        // before it is whole. A file gone meanwhile keeps its failure (and its retry finds it gone).
        if (!after.unchanged && (!failure || after.pathNow)) {
            // What was sent may mix two versions: it does not count; the version on disk goes instead,
            // to the same URL, where it replaces whatever the first PUT left.
            UploadOutcome superseded = UploadOutcome::of(UploadOutcome::Kind::Superseded);
            superseded.versionNow = after.pathNow;
            const std::optional<UploadQueueItem> sent = world_.queue.item(item_.id);
            superseded.uploadUrl = sent ? sent->uploadUrl : QString();  // none when it was refused
            finish(std::move(superseded));
            return;
        }
        if (failure) {
            finish(UploadOutcome::failed(*failure));
            return;
        }
        UploadOutcome done = UploadOutcome::of(UploadOutcome::Kind::Done);
        done.target = target_;
        if (copyLongSide_ > 0) {
            done.digest = originalDigest_;
            done.sentLongSide = copyLongSide_;
            done.sentBytes = body_->identity().sizeBytes;
        } else {
            done.digest = sentDigest_->result(item_.sizeBytes);
        }
        finish(std::move(done));
    });
}

void UploadJob::finish(UploadOutcome outcome) {
    finished_ = true;
    if (!copyPath_.isEmpty()) {
        // The descriptor the PUT read keeps the copy's bytes for as long as it lives.
        const QFuture<void> removing = QtConcurrent::run([path = copyPath_] { QFile::remove(path); });
        Q_UNUSED(removing);
    }
    Q_EMIT finished(outcome);
}

}  // namespace quillmora
