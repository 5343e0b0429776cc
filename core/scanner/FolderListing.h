#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "common/Failure.h"
#include "scanner/ScanConfig.h"

namespace quillmora {

// Size and modification time last recorded for a path.
struct SeenFile {
    qint64 sizeBytes = 0;
    qint64 modifiedMs = 0;
    quint64 generation = 0;  // the last scan that saw the file
};

// By the file's name bytes below the watch folder ("day2/IMG_0001.JPG"): the folder's own path is
// the same for every file and a path's bytes take half the room of its UTF-16 text.
using SeenFiles = QHash<QByteArray, SeenFile>;

struct ListedFile {
    QString path;          // for display and signatures; may hold U+FFFD for names that are not UTF-8
    QByteArray localPath;  // the name's bytes as the file system has them
    qint64 sizeBytes = 0;
    qint64 modifiedMs = 0;
};

struct FolderListingResult {
    bool folderMissing = false;
    std::vector<ListedFile> files;  // every file that passed the filters, in listing order
    std::optional<Failure> error;   // the failure that cancelled the listing
    // Subfolders that could not be listed; the rest of the tree was listed all the same.
    std::vector<Failure> skippedFolders;
    std::vector<QByteArray> skippedFolderPaths;  // the same folders' paths as the file system has them
    // Photos and videos of kinds the app does not take (camera raw, HEIC, …): how many, and their
    // extensions in capitals (".NEF"), so the user learns why they do not go.
    int otherKindCount = 0;
    QSet<QString> otherKindExtensions;
};

struct FolderProbe {
    bool isFolder = false;                // something that is a folder exists at the path
    std::optional<QString> listingError;  // listing its first entry failed
};

// One pass over the watch folder with readdir and one no-follow status query per file that passes
// the name tests. Hidden entries (a name that starts with a dot: `.Trash-1000`, `.thumbnails`) are
// neither listed nor walked. Runs on a worker thread: it touches nothing but its arguments.
class FolderListing {
public:
    static FolderListingResult list(const ScanConfig& config);
    // Whether the path is a folder whose entries can be listed; reads at most one entry. Blocking.
    static FolderProbe probe(const QString& folderPath);
    // The folder's path as the file system has it, without trailing slashes ("/" stays): every
    // listed file's bytes are these, a slash and what is below.
    static QByteArray rootBytes(const QString& folderPath);

    // Last-modification time in whole milliseconds since the epoch, floored.
    static qint64 floorMillis(qint64 seconds, qint64 nanoseconds);
    // Error text in the platform's wording (for the log and the tooltip).
    static QString listingErrorText(const QString& path, int errorNumber);
    // The failure of listing a folder: no access, or another error, with the text above as detail.
    static Failure listingFailure(const QString& path, int errorNumber);
};

}  // namespace quillmora
