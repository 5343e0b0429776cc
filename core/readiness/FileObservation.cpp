#include "readiness/FileObservation.h"

#include <sys/stat.h>

#include <QFile>
#include <cerrno>

#include "common/NoLinkPath.h"
#include "scanner/FolderListing.h"

namespace quillmora {

FileObservation FileObservation::observe(const QByteArray& localPath, const QByteArray& root) {
    FileObservation observation;
    struct stat status {};
    if (const int error = NoLinkPath::status(localPath, root, &status); error != 0) {
        // A missing file (or path) ends the wait; any other failure is an unreadable status.
        observation.exists = error != ENOENT && error != ENOTDIR;
        return observation;
    }

    if (!S_ISREG(status.st_mode)) {
        return observation;  // a folder of that name is no file
    }
    observation.exists = true;
    observation.sizeBytes = status.st_size;
    observation.modifiedMs = FolderListing::floorMillis(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
    return observation;
}

}  // namespace quillmora
