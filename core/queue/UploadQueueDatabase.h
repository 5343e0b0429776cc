#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "common/Clock.h"
#include "queue/UploadLedger.h"
#include "queue/UploadQueueItem.h"
#include "queue/UploadTarget.h"

namespace quillmora {

// The upload queue's record on disk: one SQLite file (WAL journal) with the queue's items and the
// ledger of uploaded file versions. The repository keeps its in-memory indexes and writes every change
// through this before the pipeline moves on; at start the indexes are rebuilt from what load() reads.
// One connection per object, used on the thread that made it.
class UploadQueueDatabase {
public:
    static constexpr int kSchemaVersion = 5;
    // Loads of a file that is not damaged but cannot be read (each waits up to 5 s for a lock).
    static constexpr int kLoadAttempts = 3;
    // Finished items (done, replaced) are kept this long across restarts, then dropped at a start.
    static constexpr std::chrono::hours kFinishedItemsKept{24 * 14};
    // The ledger keeps the newest entries up to this many.
    static constexpr int kLedgerLimit = 200'000;

    struct Contents {
        std::vector<UploadQueueItem> items;  // in the order they were enqueued
        UploadLedger ledger;
        // Set when the file could not be used: it was renamed to `setAside` (never deleted) and a
        // new one was made, or, with usable false, not even that worked.
        std::optional<QString> problem;
        std::optional<QString> setAside;
        bool usable = false;
    };

    // Opens or creates the file, migrates its schema, drops finished items past their time and reads
    // everything; items that were uploading come back settling (their file is looked at again). Own
    // connection: any thread.
    static Contents load(const QString& path, TimePoint now, int attempts = kLoadAttempts);

    // Opens the connection for writes on this thread; check isOpen().
    explicit UploadQueueDatabase(const QString& path);
    ~UploadQueueDatabase();
    UploadQueueDatabase(const UploadQueueDatabase&) = delete;
    UploadQueueDatabase& operator=(const UploadQueueDatabase&) = delete;

    bool isOpen() const { return open_; }
    const QString& lastError() const { return lastError_; }
    const QString& path() const { return path_; }

    // An item that ended with its content at the target (sent, or found there already): the ledger
    // keeps the version and, when known, the content's digest.
    struct Arrival {
        const UploadQueueItem* item = nullptr;
        UploadTarget target;
        QByteArray digest;
    };

    // One committed transaction; false (and lastError) when it did not commit. A file that was
    // deleted or replaced since it was opened is first written anew from this connection, which
    // still holds everything committed so far.
    bool save(const std::vector<const UploadQueueItem*>& items, const std::vector<Arrival>& arrivals = {});

private:
    bool open();
    void close();
    // Whether the path still names the file this connection has open.
    bool stillOurs() const;
    bool rewriteAtPath();

    QString path_;
    QString connectionName_;
    QString lastError_;
    bool open_ = false;
    quint64 device_ = 0;
    quint64 inode_ = 0;
};

}  // namespace quillmora
