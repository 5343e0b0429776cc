#pragma once

#include <QStringList>
#include <optional>
#include <vector>

#include "queue/UploadDestination.h"
#include "scanner/FolderListing.h"

namespace quillmora {

class UploadQueueRepository;

// The files the first pass after a start found but will not upload on its own: there already, or added
// while paused or while the app was closed. The user may send them all at once.
class SkippedFiles {
public:
    // Keeps those of `files` that are neither in the queue nor uploaded to `target` already.
    void record(const std::vector<ListedFile>& files, const UploadQueueRepository& queue,
                const UploadTarget& target);
    int count() const { return static_cast<int>(files_.size()); }
    // Queues them all for `destination`; none are left. The ids of the items queued.
    QStringList enqueueAll(UploadQueueRepository& queue, const std::optional<UploadDestination>& destination);

private:
    std::vector<ListedFile> files_;
};

}  // namespace quillmora
