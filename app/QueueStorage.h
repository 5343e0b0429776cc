#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "common/Clock.h"

namespace quillmora {

class UploadQueueRepository;

// Where the upload queue is kept across runs: readies the file on a worker (migrated, tidied), then
// the queue works on it. A file that could not be opened at start (locked, unreadable, of a newer
// version) is left as it is and tried again every `retryInterval`; the queue goes on in memory (or in
// a journal an earlier run left) meanwhile and writes what it holds into the file once it opens.
class QueueStorage : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kRetryInterval{30};

    // No path: the queue lives in memory only.
    QueueStorage(std::optional<QString> path, std::shared_ptr<const Clock> clock,
                 std::chrono::milliseconds retryInterval = kRetryInterval, QObject* parent = nullptr);

    // The file becomes the queue's (what the queue holds goes into it), once; `gone` answers true
    // when the caller went away meanwhile. UI thread.
    QCoro::Task<void> restoreInto(UploadQueueRepository& queue, std::function<bool()> gone);
    // Returns once the stored items are in the queue (at once when no restore is under way, or after
    // abandon()): what adds to the queue waits for it, or the file's items would be left out.
    QCoro::Task<void> untilRestored();
    // The owner goes away: whoever waits in untilRestored() goes on (and finds it gone).
    void abandon();
    // Why the file could not be used at start, while it still cannot.
    const std::optional<QString>& problem() const { return problem_; }
    // A broken queue file was renamed aside at start (and a new one begun).
    bool setAside() const { return setAside_; }

private:
    void finishRestoring();
    QCoro::Task<void> retryOpening(UploadQueueRepository& queue, std::function<bool()> gone);

    std::optional<QString> path_;
    std::shared_ptr<const Clock> clock_;
    std::chrono::milliseconds retryInterval_;
    bool restored_ = false;
    bool restoring_ = false;
    std::optional<QString> problem_;
    bool setAside_ = false;

Q_SIGNALS:
    void restoreFinished();
};

}  // namespace quillmora
