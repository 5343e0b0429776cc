/*
 * Readies the queue's file on a worker and attaches it to the queue, or lets the queue go on
 * without it and keeps trying. restoreInto() does this once and ends by releasing whoever waits in
 * untilRestored(). If the file is not usable, a detached retryOpening() prepares and opens it
 * again after each interval, until that works or gone() answers true.
 */
#include "app/QueueStorage.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>
#include <QLoggingCategory>
#include <QtConcurrent>

#include "common/Detached.h"
#include "queue/UploadQueueDatabase.h"
#include "queue/UploadQueueRepository.h"

namespace quillmora {

namespace {

Q_LOGGING_CATEGORY(lcStorage, "quillmora.queue")

}  // namespace

QueueStorage::QueueStorage(std::optional<QString> path, std::shared_ptr<const Clock> clock,
                           std::chrono::milliseconds retryInterval, QObject* parent)
    : QObject(parent), path_(std::move(path)), clock_(std::move(clock)), retryInterval_(retryInterval) {}

QCoro::Task<void> QueueStorage::untilRestored() {
    // Without this check, a caller that comes after the restore would wait for a signal that has
    // already gone out.
    if (restoring_) {
        auto finished = qCoro(this, &QueueStorage::restoreFinished);
        co_await std::move(finished);
    }
}

void QueueStorage::abandon() {
    finishRestoring();
}

void QueueStorage::finishRestoring() {
    // Signals once per restore, even when abandon() came first; the flag is down before the
    // waiters go on.
    if (restoring_) {
        restoring_ = false;
        Q_EMIT restoreFinished();
    }
}

QCoro::Task<void> QueueStorage::restoreInto(UploadQueueRepository& queue, std::function<bool()> gone) {
    if (restored_ || !path_) {
        co_return;
    }
    // Both flags are set before the first wait, so a second call returns at once and
    // untilRestored() waits from here on.
    restored_ = true;
    restoring_ = true;
    const QString path = *path_;
    // Migrating, tidying and a journal's merge may take a while on a long queue: on a worker.
    auto preparing =
        QtConcurrent::run([path, now = clock_->now()] { return UploadQueueDatabase::prepare(path, now); });
    UploadQueueDatabase::Prepared prepared;
    try {
        prepared = co_await preparing;
    } catch (...) {
        // Nothing in preparing throws but running out of memory: the run goes on in memory and tries the
        // file again later, as with a file it cannot use.
        prepared.usable = false;
        prepared.problem = QStringLiteral("the queue file could not be prepared");
    }
    // Asked before the queue or a member is touched again, since they may have gone with the
    // caller during the wait. The waiters are then left to abandon().
    if (gone()) {
        co_return;
    }
    if (prepared.usable) {
        auto store = std::make_unique<UploadQueueDatabase>(path);
        // A file that was prepared well can still fail to open here; it is then treated like one
        // that could not be prepared.
        if (store->isOpen()) {
            queue.attachStore(std::move(store));
        } else {
            prepared.problem = store->lastError();
            prepared.usable = false;
        }
    }
    // Tested apart from `usable`, so a problem reported along with a usable file is logged and
    // kept too.
    if (prepared.problem) {
        qCWarning(lcStorage, "Upload queue file %s: %s%s", qPrintable(path), qPrintable(*prepared.problem),
                  prepared.setAside ? qPrintable(QStringLiteral(" (set aside as ") + *prepared.setAside +
                                                 QStringLiteral(")"))
                                    : "");
        problem_ = prepared.problem;
        setAside_ = prepared.setAside.has_value();
    }
    // Done before the waiters are released, so the queue has turned to its journal by the time
    // they add to it.
    if (!prepared.usable) {
        queue.continueJournalOf(path);
    }
    finishRestoring();
    if (!prepared.usable) {
        // Detached, so that the caller of restoreInto() does not wait for the retries, which may
        // go on as long as the app runs.
        Detached::run(retryOpening(queue, std::move(gone)), "Opening the upload queue file again");
    }
}

QCoro::Task<void> QueueStorage::retryOpening(UploadQueueRepository& queue, std::function<bool()> gone) {
    const QString path = *path_;
    while (true) {
        auto waiting = QCoro::sleepFor(retryInterval_);
        co_await std::move(waiting);
        if (gone()) {
            co_return;
        }
        auto preparing = QtConcurrent::run(
            [path, now = clock_->now()] { return UploadQueueDatabase::prepare(path, now, 1); });
        const UploadQueueDatabase::Prepared prepared = co_await preparing;
        if (gone()) {
            co_return;
        }
        // A failed try changes no member: problem_ keeps the reason from the start, and the loop
        // sleeps for another interval.
        if (!prepared.usable) {
            continue;
        }
        auto store = std::make_unique<UploadQueueDatabase>(path);
        if (!store->isOpen()) {
            continue;
        }
        qCInfo(lcStorage, "Upload queue file %s opened; what changed meanwhile is written to it",
               qPrintable(path));
        // Cleared before the store is attached, so whatever attachStore() sets off already finds
        // no problem.
        problem_.reset();
        setAside_ = prepared.setAside.has_value();
        queue.attachStore(std::move(store));
        co_return;
    }
}

}  // namespace quillmora
