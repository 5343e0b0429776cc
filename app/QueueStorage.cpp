/*
 * Loads the stored queue on a worker, swaps it into the live queue on the calling thread, then
 * attaches a store so that later changes are written. If the file is unusable, the queue is told
 * to keep its changes and a detached loop tries the file again until it opens, then merges and
 * attaches. restoring_ is the gate for untilRestored(): it is set before the first suspension and
 * cleared in finishRestoring(), which wakes the waiters.
 */
#include "app/QueueStorage.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>
#include <QLoggingCategory>
#include <QThread>
#include <QtConcurrent>

#include "common/Detached.h"
#include "queue/UploadQueueDatabase.h"
#include "queue/UploadQueueRepository.h"

namespace quillmora {

namespace {

Q_LOGGING_CATEGORY(lcStorage, "quillmora.queue")

struct RestoredQueue {
    std::shared_ptr<UploadQueueRepository> queue;
    std::optional<QString> problem;
    std::optional<QString> setAside;
    bool usable = false;
};

// On a worker: reads the file and builds the indexes there, so the UI thread only swaps them in.
RestoredQueue loadQueue(QString path, std::shared_ptr<const Clock> clock, QThread* home) {
    RestoredQueue restored;
    restored.queue = std::make_shared<UploadQueueRepository>(clock);
    UploadQueueRepository& queue = *restored.queue;
    queue.beginRestore();
    // Batches go straight into the new queue's indexes. The second callback calls beginRestore()
    // again, so a load that starts over also starts the restore over.
    const UploadQueueDatabase::ItemSink sink{
        [&](std::vector<UploadQueueItem>& batch) { queue.restoreSome(batch); },
        [&] { queue.beginRestore(); }};
    UploadQueueDatabase::Contents contents =
        UploadQueueDatabase::load(path, clock->now(), UploadQueueDatabase::kLoadAttempts, &sink);
    restored.problem = contents.problem;
    restored.setAside = contents.setAside;
    restored.usable = contents.usable;
    queue.endRestore(std::move(contents.ledger), contents.unloaded);
    // Qt lets an object be moved only from the thread it belongs to, so the worker hands the queue
    // over itself, after its last use of it here.
    queue.moveToThread(home);
    return restored;
}

}  // namespace

QueueStorage::QueueStorage(std::optional<QString> path, std::shared_ptr<const Clock> clock,
                           std::chrono::milliseconds retryInterval, QObject* parent)
    : QObject(parent), path_(std::move(path)), clock_(std::move(clock)), retryInterval_(retryInterval) {}

QCoro::Task<void> QueueStorage::untilRestored() {
    // The flag is checked first because a signal already emitted is not seen by a later wait,
    // which would then not end.
    if (restoring_) {
        auto finished = qCoro(this, &QueueStorage::restoreFinished);
        co_await std::move(finished);
    }
}

void QueueStorage::abandon() {
    finishRestoring();
}

void QueueStorage::finishRestoring() {
    // With no restore under way this does nothing, so abandon() after a finished restore emits no
    // second signal.
    if (restoring_) {
        restoring_ = false;
        Q_EMIT restoreFinished();
    }
}

QCoro::Task<void> QueueStorage::restoreInto(UploadQueueRepository& queue, std::function<bool()> gone) {
    if (restored_ || !path_) {
        co_return;
    }
    // Both flags are set before the first co_await: a second call returns at once, and whoever
    // calls untilRestored() during the load waits.
    restored_ = true;
    restoring_ = true;
    const QString path = *path_;
    auto loading = QtConcurrent::run(&loadQueue, path, clock_, QThread::currentThread());
    RestoredQueue restored;
    try {
        restored = co_await loading;
    } catch (...) {
        // A load that throws still releases the waiters before the exception goes on to the
        // caller.
        finishRestoring();
        throw;
    }
    // Asked before `queue` is touched, since the reference may no longer be valid after the wait.
    if (gone()) {
        co_return;
    }
    if (queue.size() == 0) {
        queue.adoptContents(*restored.queue);
    }
    if (restored.usable) {
        auto store = std::make_unique<UploadQueueDatabase>(path);
        // A successful load does not mean that the store opens as well; if it does not, the file
        // counts as unusable and the retry loop takes over.
        if (store->isOpen()) {
            queue.attachStore(std::move(store));
        } else {
            restored.problem = store->lastError();
            restored.usable = false;
        }
    }
    if (restored.problem) {
        qCWarning(lcStorage, "Upload queue file %s: %s%s", qPrintable(path), qPrintable(*restored.problem),
                  restored.setAside ? qPrintable(QStringLiteral(" (set aside as ") + *restored.setAside +
                                                 QStringLiteral(")"))
                                    : "");
        problem_ = restored.problem;
        setAside_ = restored.setAside.has_value();
    }
    // The waiters are held for this first attempt only, not until an unusable file opens.
    finishRestoring();
    if (!restored.usable) {
        queue.keepChangesUntilStored();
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
        // One attempt per round, as this loop does the repeating. No sink is passed: the live
        // queue already has contents, so the items come back in `contents` for mergeStored().
        auto loading = QtConcurrent::run(
            [path, now = clock_->now()] { return UploadQueueDatabase::load(path, now, 1); });
        UploadQueueDatabase::Contents contents = co_await loading;
        if (gone()) {
            co_return;
        }
        if (!contents.usable) {
            continue;
        }
        auto store = std::make_unique<UploadQueueDatabase>(path);
        if (!store->isOpen()) {
            continue;
        }
        qCInfo(lcStorage, "Upload queue file %s opened; what changed meanwhile is written to it",
               qPrintable(path));
        problem_.reset();
        setAside_ = contents.setAside.has_value();
        // The stored items are merged before the store is attached, so the queue holds both sides
        // by the time it has a store to write to.
        queue.mergeStored(std::move(contents.items), contents.unloaded, contents.ledger);
        queue.attachStore(std::move(store));
        co_return;
    }
}

}  // namespace quillmora
