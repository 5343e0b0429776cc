#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "scanner/FolderListing.h"

namespace quillmora {

// What the scanner last recorded of a folder, kept beside the upload queue between runs, so that a
// start after a pause, a quit or a crash finds what arrived meanwhile. `scope` names what the record
// is for (the folder and the target); a record of another scope is not this folder's. Blocking; call
// it on a worker thread.
class SeenListingFile {
public:
    struct Record {
        QByteArray scope;
        SeenFiles files;
    };

    // Replaces the file as a whole (a crash leaves the old record or the new one, never a mix).
    static bool save(const QString& path, const Record& record);
    // Absent when there is no record or it cannot be read.
    static std::optional<Record> load(const QString& path);
};

}  // namespace quillmora
