/*
 * Polls the sidecars of photos that are not picked and releases those whose rating has reached the
 * minimum. update() keeps the timer running only while there is something to look at. look() hands
 * a window of items, each with its last seen sidecar state, to lookAt() on a worker, which touches
 * neither the queue nor seen_. The continuation then stores the new states and settles the picked
 * photos.
 */
#include "app/PickWatch.h"

#include <qcoro/qcorofuture.h>
#include <QTimer>
#include <QtConcurrent>
#include <vector>

#include "common/OpenedFile.h"
#include "imaging/PhotoRating.h"
#include "queue/UploadQueueRepository.h"

namespace quillmora {

namespace {

struct Look {
    QString id;
    QByteArray localPath;
    QByteArray seen;  // what its sidecars were, when known
};

struct Found {
    QString id;
    QByteArray sidecars;
    bool picked = false;
};

// What the photo's sidecars are now (absent ones too), never through a link.
QByteArray sidecarsOf(const QByteArray& localPath, const QByteArray& root) {
    QByteArray state;
    for (const QByteArray& sidecar : PhotoRating::sidecarPathsOf(localPath)) {
        FileIdentity identity;
        const int error = OpenedFile::statPath(sidecar, &identity, root);
        // One sidecar with error 0, inode 7, 120 bytes and time 5000 adds "0:7:120:5000;", so a
        // sidecar created, replaced, resized or removed gives another string.
        state += QByteArray::number(error) + ':' + QByteArray::number(identity.inode) + ':' +
                 QByteArray::number(identity.sizeBytes) + ':' + QByteArray::number(identity.modifiedMs) + ';';
    }
    return state;
}

// The photos whose sidecars changed since they were last looked at (or were never looked at) have
// their rating read again.
std::vector<Found> lookAt(const std::vector<Look>& looks, const QByteArray& root, int mark) {
    std::vector<Found> found;
    for (const Look& look : looks) {
        // The state is taken before the rating is read: a sidecar rewritten in between differs
        // again at the next look, so no change is lost.
        Found now{look.id, sidecarsOf(look.localPath, root)};
        if (now.sidecars != look.seen) {
            const OpenedFile::Attempt photo = OpenedFile::attempt(look.localPath, root);
            // No file or no rating counts as 0, which never reaches the mark, since look() goes on
            // only with a mark above 0.
            now.picked = photo.file && PhotoRating::of(*photo.file).value_or(0) >= mark;
        }
        found.push_back(std::move(now));
    }
    return found;
}

}  // namespace

PickWatch::PickWatch(UploadQueueRepository& queue, SettingsSource settings, RootSource root, QObject* parent)
    : QObject(parent),
      queue_(queue),
      settings_(std::move(settings)),
      root_(std::move(root)),
      timer_(new QTimer(this)) {
    timer_->setInterval(kInterval);
    connect(timer_, &QTimer::timeout, this, &PickWatch::look);
    connect(&queue_, &UploadQueueRepository::changed, this, &PickWatch::update);
}

void PickWatch::setInterval(std::chrono::milliseconds interval) {
    timer_->setInterval(interval);
}

void PickWatch::setWatching(bool watching) {
    watching_ = watching;
    update();
}

void PickWatch::update() {
    const bool needed = watching_ && queue_.counters().notPicked > 0;
    // Starting an active timer would begin its interval anew, so a stream of queue changes could
    // put the look off again and again.
    if (needed && !timer_->isActive()) {
        timer_->start();
    } else if (!needed) {
        timer_->stop();
        // When only the watching stopped, the states are kept, and unchanged photos need no new
        // reading later.
        if (queue_.counters().notPicked == 0) {
            seen_.clear();
        }
    }
}

void PickWatch::look() {
    const int mark = settings_().minRating;
    // A look that outlasts the interval is not overlapped by a second one.
    if (looking_ || mark <= 0) {
        return;
    }
    std::vector<Look> looks;
    for (const UploadQueueItem& item : queue_.notPickedItems(kWindow)) {
        looks.push_back(Look{item.id, item.localPath, seen_.value(item.id)});
    }
    looking_ = true;
    auto looking = QtConcurrent::run(&lookAt, std::move(looks), root_(), mark);
    // With `this` as context the continuation runs on this object's thread, and not at all once
    // the object is destroyed.
    looking.then(this, [this](const std::vector<Found>& found) {
        looking_ = false;
        QStringList going;
        for (const Found& each : found) {
            seen_.insert(each.id, each.sidecars);
            if (each.picked) {
                going << each.id;
            }
        }
        if (!going.isEmpty() && !queue_.settleNotPicked(going).isEmpty()) {
            Q_EMIT picked();
        }
    });
}

}  // namespace quillmora
