#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <optional>

#include "scanner/FolderListing.h"

namespace quillmora {

// What the scanner last recorded of a folder, kept in the upload queue's file between runs, so that a
// start after a pause, a quit or a crash finds what arrived meanwhile. `scope` names what the record
// is for (the folder and the target); a record of another scope is not this folder's. Each call opens
// a connection of its own to a file that must already be there (it never makes one): blocking, for a
// worker thread.
class SeenRecordStore {
public:
    struct Changes {
        QByteArray scope;
        SeenFiles files;  // the record as it is now (shared, not copied)
        // Written from `files` where there, removed where not: the names changed since the last write.
        QSet<QByteArray> names;
        // The record replaces whatever the file holds (of any scope); `names` are then not needed.
        bool whole = false;
        // Rows go in transactions of a hundred with a pause between, so that the queue's own commits on
        // the UI thread never wait long for the file; without, in one (at the end of the run).
        bool yieldBetweenParts = true;
    };
    // A whole record counts only once all of it is written: a crash halfway leaves no record. Parts
    // of a record that changes are each a record a later start can use (each name written was seen).
    static bool save(const QString& databasePath, const Changes& changes);

    struct Loaded {
        std::optional<QByteArray> scope;  // of the record the file holds; none when it holds none
        std::optional<SeenFiles> files;   // only when that is the scope asked for
    };
    // Absent when the file cannot be read.
    static std::optional<Loaded> load(const QString& databasePath, const QByteArray& scope);

    // A record kept in a file of its own (as the app's earlier versions did) is carried into the queue
    // file once and the file removed; one the queue file cannot take stays where it is.
    static void adoptRecordFile(const QString& recordPath, const QString& databasePath);
};

}  // namespace quillmora
