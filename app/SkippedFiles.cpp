/*
 * Works through listed files a slice at a time, against the upload queue and its ledger. record()
 * adds to the kept list, and take() empties that list into the caller's hands. enqueue() is static
 * and touches no kept state, so it works on whatever list the caller passes.
 */
#include "app/SkippedFiles.h"

#include "queue/UploadQueueRepository.h"
#include "scanner/ScanCandidate.h"

#include <algorithm>

namespace quillmora {

void SkippedFiles::record(const std::vector<ListedFile>& files, std::size_t from, std::size_t count,
                          const UploadQueueRepository& queue, const UploadTarget& target) {
    // With 300 files, from 256 and count 256 this stops at 300; a from past the end leaves nothing
    // to do.
    const std::size_t end = std::min(files.size(), from + count);
    for (std::size_t index = from; index < end; ++index) {
        const ListedFile& file = files[index];
        if (queue.item(ScanCandidate::signatureOf(file.path, file.sizeBytes, file.modifiedMs)) ||
            queue.wasUploaded(file.localPath, target, file.sizeBytes, file.modifiedMs)) {
            continue;
        }
        files_.push_back(file);
    }
}

std::vector<ListedFile> SkippedFiles::take() {
    std::vector<ListedFile> files;
    // Swapping with a fresh vector moves the list out without copying the files.
    files.swap(files_);
    return files;
}

QStringList SkippedFiles::enqueue(const std::vector<ListedFile>& files, std::size_t from, std::size_t count,
                                  UploadQueueRepository& queue,
                                  const std::optional<UploadDestination>& destination) {
    QStringList ids;
    const std::size_t end = std::min(files.size(), from + count);
    for (std::size_t index = from; index < end; ++index) {
        const ListedFile& file = files[index];
        // The ledger may have learnt of it since the list was made (a queue file opened late).
        if (destination &&
            queue.wasUploaded(file.localPath, destination->target, file.sizeBytes, file.modifiedMs)) {
            // A file passed over adds no id, so the result can be shorter than the slice.
            continue;
        }
        // The same signature that record() looks up, so a file queued here is not kept again while
        // its item exists.
        ids.push_back(ScanCandidate::signatureOf(file.path, file.sizeBytes, file.modifiedMs));
        queue.enqueue(ids.back(), file.path, ScanCandidate::fileNameOf(file.path), file.sizeBytes,
                      file.modifiedMs, file.localPath, destination);
    }
    return ids;
}

}  // namespace quillmora
