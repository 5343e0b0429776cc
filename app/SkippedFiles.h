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
// Long lists go a part at a time (kPerTurn), the caller yielding to the event loop between parts: each
// file costs a query or two, and a card of 50,000 photos would hold the window for a second.
class SkippedFiles {
public:
    static constexpr std::size_t kPerTurn = 256;

    void clear() { files_.clear(); }
    // Of `files` from `from` on, the next `count`: keeps those that are neither in the queue nor uploaded
    // to `target` already.
    void record(const std::vector<ListedFile>& files, std::size_t from, std::size_t count,
                const UploadQueueRepository& queue, const UploadTarget& target);
    int count() const { return static_cast<int>(files_.size()); }
    // The files kept; none are left.
    std::vector<ListedFile> take();
    // Of `files` from `from` on, the next `count` queued for `destination`. The ids of the items queued.
    static QStringList enqueue(const std::vector<ListedFile>& files, std::size_t from, std::size_t count,
                               UploadQueueRepository& queue,
                               const std::optional<UploadDestination>& destination);

private:
    std::vector<ListedFile> files_;
};

}  // namespace quillmora
