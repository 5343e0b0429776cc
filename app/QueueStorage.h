#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "common/Clock.h"

namespace quillmora {

class UploadQueueRepository;

// Where the upload queue is kept across runs: reads the file once, on a worker, into the queue, and
// from then on has the queue write every change to it. Says why when the file could not be used.
class QueueStorage {
public:
    // No path: the queue lives in memory only.
    QueueStorage(std::optional<QString> path, std::shared_ptr<const Clock> clock);

    // The stored items and ledger go into `queue` (when it is still empty), once; `gone` answers true
    // when the caller went away meanwhile. UI thread.
    QCoro::Task<void> restoreInto(UploadQueueRepository& queue, std::function<bool()> gone);
    // Why the file could not be used at start, when it could not.
    const std::optional<QString>& problem() const { return problem_; }
    // A broken queue file was renamed aside at start (and a new one begun).
    bool setAside() const { return setAside_; }

private:
    std::optional<QString> path_;
    std::shared_ptr<const Clock> clock_;
    bool restored_ = false;
    std::optional<QString> problem_;
    bool setAside_ = false;
};

}  // namespace quillmora
