#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "common/Clock.h"
#include "common/Sleeper.h"
#include "readiness/ReadinessRun.h"

namespace quillmora {

class UploadQueueRepository;

// Waits for the settling items' files to stop changing: one observation of each per 400 ms, all of a
// round in one batch on a worker. A file found ready queues its item (or, when it changed since it was
// found, its version now on disk in its place); one that vanished or never settled fails it. At most
// kWindow items are looked at in a round, oldest first, so a burst of thousands of files costs a
// bounded amount per round and none runs out its time limit before its look began. UI thread only.
class ReadinessTracker : public QObject {
    Q_OBJECT

public:
    static constexpr int kWindow = 512;
    // Of a round's observations, and of those found ready, this many are taken up per turn of the
    // event loop.
    static constexpr std::size_t kFinishedPerTurn = 32;
    // The watch folder's path as the file system has it: below it no link is followed.
    using RootSource = std::function<QByteArray()>;

    ReadinessTracker(UploadQueueRepository& queue, std::shared_ptr<const Clock> clock,
                     std::shared_ptr<Sleeper> sleeper, RootSource root, QObject* parent = nullptr);
    ~ReadinessTracker() override;

    // Starts the rounds when items settle and none run; they stop when no item is left settling.
    void wake();
    bool isRunning() const { return running_; }
    void dispose();

Q_SIGNALS:
    // A round ended (items may have been queued or failed), or the rounds stopped.
    void roundEnded();

private:
    QCoro::Task<void> run();
    // One observation of each item in the window; the items whose wait ended are queued or failed.
    QCoro::Task<void> round();

    UploadQueueRepository& queue_;
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<Sleeper> sleeper_;
    RootSource root_;
    // By item id: the rule's state of every item in the window.
    QHash<QString, ReadinessRun> runs_;
    bool running_ = false;
    bool disposed_ = false;
};

}  // namespace quillmora
