/*
 * Keeps a list of files found but not queued. record() filters them by queue and upload ledger,
 * and enqueueAll() asks the ledger again, since it may have changed in between.
 */
#include "app/SkippedFiles.h"

#include "queue/UploadQueueRepository.h"
#include "scanner/ScanCandidate.h"

namespace quillmora {

void SkippedFiles::record(const std::vector<ListedFile>& files, const UploadQueueRepository& queue,
                          const UploadTarget& target) {
    // Each call replaces the earlier list rather than adding to it.
    files_.clear();
    for (const ListedFile& file : files) {
        // Size and modification time are part of the signature, so a file changed since it was
        // queued does not match its old item.
        if (queue.item(ScanCandidate::signatureOf(file.path, file.sizeBytes, file.modifiedMs)) ||
            queue.wasUploaded(file.localPath, target, file.sizeBytes, file.modifiedMs)) {
            continue;
        }
        files_.push_back(file);
    }
}

QStringList SkippedFiles::enqueueAll(UploadQueueRepository& queue,
                                     const std::optional<UploadDestination>& destination) {
    std::vector<ListedFile> files;
    // The member is emptied before the queue is touched, so count() is already 0 for whoever
    // reacts to an item being queued.
    files.swap(files_);
    QStringList ids;
    for (const ListedFile& file : files) {
        // The ledger may have learnt of it since the list was made (a queue file opened late).
        if (destination &&
            queue.wasUploaded(file.localPath, destination->target, file.sizeBytes, file.modifiedMs)) {
            continue;
        }
        ids.push_back(ScanCandidate::signatureOf(file.path, file.sizeBytes, file.modifiedMs));
        queue.enqueue(ids.back(), file.path, ScanCandidate::fileNameOf(file.path), file.sizeBytes,
                      file.modifiedMs, file.localPath, destination);
    }
    return ids;
}

}  // namespace quillmora
