#pragma once

#include <QFuture>
#include <QSqlQuery>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "common/Clock.h"
#include "queue/UploadCounters.h"
#include "queue/UploadLedger.h"
#include "queue/UploadQueueItem.h"
#include "queue/UploadTarget.h"

namespace quillmora {

// The upload queue's record on disk: one SQLite file (WAL journal) with the queue's items and the
// ledger of uploaded file versions. The repository keeps the items still under way in memory and
// writes every change through this before the pipeline moves on; finished items and the ledger are
// asked of the file when needed. One connection per object, used on the thread that made it.
class UploadQueueDatabase {
public:
    static constexpr int kSchemaVersion = 6;
    // Loads of a file that is not damaged but cannot be read (each waits up to 5 s for a lock).
    static constexpr int kLoadAttempts = 3;
    // Finished items (done, replaced) are kept this long across restarts, then dropped at a start.
    static constexpr std::chrono::hours kFinishedItemsKept{24 * 14};
    // The ledger keeps the newest entries up to this many.
    static constexpr int kLedgerLimit = 200'000;
    // The journal is copied into the file (a checkpoint, which syncs it) on a worker, so commits on
    // the writing thread never wait for the disk: once it is this big and no commit came for a while
    // (a sync in the midst of a burst of commits stalls their writes too), or at once when it is huge.
    static constexpr qint64 kCheckpointBytes = 4 * 1024 * 1024;
    static constexpr std::chrono::milliseconds kQuietBeforeCheckpoint{500};
    static constexpr qint64 kCheckpointAtOnceBytes = 64 * 1024 * 1024;

    // Finished items (done, replaced, found there already) loaded with the rest: the newest, which the
    // recent list shows. The others stay in the file, counted in `unloaded`.
    static constexpr int kFinishedItemsLoaded = 20;

    struct Contents {
        // Every item still to go or failed, and the newest finished ones; in the order they were enqueued.
        std::vector<UploadQueueItem> items;
        // Finished items of the file that were not loaded, by state (done, already uploaded).
        UploadCounters unloaded;
        // Only ledger entries that could not be written to the file (from a damaged one): the file's own
        // ledger is asked through ledgerHas and its kin.
        UploadLedger ledger;
        // Set when the file could not be used: it was renamed to `setAside` (never deleted) and a
        // new one was made, or, with usable false, not even that worked.
        std::optional<QString> problem;
        std::optional<QString> setAside;
        bool usable = false;
    };

    // Takes the items as they are read, a few hundred at a time, instead of Contents::items: a long
    // queue is then never held twice, and what is kept of it is not scattered among what was read.
    struct ItemSink {
        // A batch read, in order; take what is kept of it.
        std::function<void(std::vector<UploadQueueItem>& batch)> take;
        // A read failed after batches were taken: forget them, the file is read again from the start.
        std::function<void()> discard;
    };
    static constexpr std::size_t kItemBatch = 256;

    // Opens or creates the file, migrates its schema, drops finished items past their time and reads
    // the items still under way; items that were uploading come back settling (their file is looked at
    // again). Own connection: any thread.
    static Contents load(const QString& path, TimePoint now, int attempts = kLoadAttempts,
                         const ItemSink* sink = nullptr);

    // Where the changes a queue file could not take (a full disk) are kept until it takes them: a
    // file of the same kind in the user's runtime folder, which lives in memory and so has room when
    // the data disk has none. It survives a quit and a crash (not a log-out); load() merges it into the
    // queue file, or, while that still takes no writes, keeps its ledger in Contents::ledger.
    static QString journalPathFor(const QString& path);
    // Removes a journal (its contents are in the queue file now).
    static void removeJournal(const QString& journalPath);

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

    // Point reads on this connection (an index each), for what is no longer held in memory. A read that
    // fails answers as if nothing were there, and is logged.
    std::optional<UploadQueueItem> findItem(const QString& id) const;
    bool holdsItem(const QString& id) const;
    bool ledgerHas(const QByteArray& localPath, const UploadTarget& target, qint64 sizeBytes,
                   qint64 modifiedMs) const;
    // Whether content of this size (with a known digest) went to the target: only then is a file worth
    // reading for its digest.
    bool hasContentOfSize(const UploadTarget& target, qint64 sizeBytes) const;
    // Whether this version (size and time) went to the target under any path.
    bool ledgerHasVersionAnywhere(const UploadTarget& target, qint64 sizeBytes, qint64 modifiedMs) const;
    bool containsContent(const UploadTarget& target, qint64 sizeBytes, const QByteArray& digest) const;

private:
    static Contents loadFile(const QString& path, TimePoint now, int attempts, const ItemSink* sink);
    bool open();
    void close();
    // Whether the path still names the file this connection has open.
    bool stillOurs() const;
    bool rewriteAtPath();
    void checkpointWhenDue();
    // The statement of `sql`, prepared once per connection: preparing costs more than the read itself.
    QSqlQuery& prepared(const QString& sql) const;
    // Runs a point read; false (logged) when SQLite could not.
    bool read(QSqlQuery& query) const;
    // Whether the prepared `sql`, with these values bound in order, finds a row.
    bool exists(const QString& sql, std::initializer_list<QVariant> values) const;

    QString path_;
    QString connectionName_;
    QString lastError_;
    bool open_ = false;
    quint64 device_ = 0;
    quint64 inode_ = 0;
    mutable std::map<QString, std::unique_ptr<QSqlQuery>> statements_;
    QFuture<void> checkpoint_;
    QTimer quiet_;
};

}  // namespace quillmora
