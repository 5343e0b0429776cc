#pragma once

#include <QFuture>
#include <QSqlQuery>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>

#include "common/Clock.h"
#include "queue/UploadQueueItem.h"
#include "queue/UploadTarget.h"

namespace quillmora {

// The upload queue's record: one SQLite database (a file with a WAL journal, or one in memory) with
// the queue's items and the ledger of uploaded file versions. It is the queue's only index: every
// query of the repository is a prepared statement on one of its indexes. One connection per object,
// used on the thread that made it.
class UploadQueueDatabase {
public:
    static constexpr int kSchemaVersion = 9;
    // Opens of a file that is not damaged but cannot be used (each waits up to 5 s for a lock).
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
    // A retry time kept from an earlier run is never further off than this (the clock may have been
    // set back since).
    static constexpr std::chrono::seconds kLongestRetryDelay{1800};

    struct Prepared {
        bool usable = false;
        // Set when the file could not be used: it was renamed to `setAside` (never deleted) and a new
        // one was made, or, with usable false, not even that worked.
        std::optional<QString> problem;
        std::optional<QString> setAside;
    };

    // Before a run uses the file, on any thread: creates or migrates it, sets a damaged one aside (its
    // ledger carried over), writes in a journal left by an earlier run, drops finished items past their
    // time, and lets items that were uploading settle again (their file is looked at anew).
    static Prepared prepare(const QString& path, TimePoint now, int attempts = kLoadAttempts);

    // Where what a queue file could not take (a full disk) is kept until it takes it: a file of the
    // same kind in the user's runtime folder, which lives in memory and so has room when the data disk
    // has none. It survives a quit and a crash (not a log-out); prepare() writes it into the file.
    static QString journalPathFor(const QString& path);
    static void removeJournal(const QString& journalPath);

    // Opens (creating and migrating as needed) the file at `path`; no path: a database in memory.
    explicit UploadQueueDatabase(const QString& path = {});
    ~UploadQueueDatabase();
    UploadQueueDatabase(const UploadQueueDatabase&) = delete;
    UploadQueueDatabase& operator=(const UploadQueueDatabase&) = delete;

    bool isOpen() const { return open_; }
    bool inMemory() const { return path_.isEmpty(); }
    const QString& lastError() const { return lastError_; }
    const QString& path() const { return path_; }
    // The name another connection attaches this database by: the file's path, or the name of the
    // database in memory (while this connection is open).
    const QString& attachName() const { return path_.isEmpty() ? memoryName_ : path_; }

    // Changes go in one transaction: begin(), writes, commit(). A file that was deleted or replaced
    // since it was opened is first written anew from this connection, which still holds all of it.
    bool begin();
    bool commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }
    // The item's row, by its id (inserted or updated).
    bool write(const UploadQueueItem& item);
    // A file version that reached the target (sent, or found there already); the content's digest
    // when known.
    struct Arrival {
        QByteArray localPath;
        UploadTarget target;
        qint64 sizeBytes = 0;
        qint64 modifiedMs = 0;
        TimePoint at;
        QByteArray digest;
    };
    bool record(const Arrival& arrival);

    // Another database's items and ledger (by its attachName) merged into this one in one commit: an
    // item where it is newer, and items this one holds a newer version of (by path) replaced. `into`
    // the other way.
    bool mergeFrom(const QString& otherPath, TimePoint now);
    bool mergeInto(const QString& otherPath, TimePoint now);

    // A row of the list of uploads: an item as its user reads it, with its content's digest once it
    // arrived.
    struct ListedItem {
        QString fileName;
        QString path;
        qint64 sizeBytes = 0;
        UploadStatus status = UploadStatus::Queued;
        TimePoint updatedAt;
        std::optional<UploadDestination> destination;
        QByteArray digest;
    };
    // Every item but the replaced versions, in the order they came, through a read-only connection of
    // its own to the database of that attachName: for any thread. False when it could not be read.
    static bool forEachListed(const QString& attachName, const std::function<void(const ListedItem&)>& visit,
                              QString* error = nullptr);

    // Point reads and ordered reads on the indexes. A read that fails answers as if nothing were there,
    // and is logged.
    std::optional<UploadQueueItem> find(const QString& id) const;
    enum class Order {
        Queued,             // in queue order (by arrival)
        QueuedPhotosFirst,  // the same, photos before videos
        DueRetries,         // failed, retry time come (bind: now), the earliest failure first
        Settling,           // by arrival
        Failed,             // by arrival
        WaitingForTheWay,   // failed, to be retried, of a kind that passes by itself
        NewestFirst,        // every item, the latest change first
        NewestFailedFirst,
        OfPath,         // the versions of one path (bind: its bytes)
        WaitingNotFor,  // settling, queued or failed with a destination other than (bind: event, album)
        NotPicked,      // by arrival
        DueHolds,       // held, its time come (bind: now), the earliest first
    };
    // The rows in that order until `visit` answers false (or `limit` were visited).
    void forEach(Order order, std::initializer_list<QVariant> values,
                 const std::function<bool(UploadQueueItem&)>& visit, int limit = -1) const;
    std::optional<TimePoint> earliestRetry() const;
    // Failed items that will be tried again by themselves.
    int retryingCount() const;
    // Another item (not replaced, not itself gone) of this size and time under another path.
    bool holdsCopyElsewhere(const QByteArray& localPath, qint64 sizeBytes, qint64 modifiedMs) const;

    // The items and their bytes by state (UploadStatus as index).
    struct Tally {
        std::array<int, 10> count{};
        std::array<qint64, 10> bytes{};
    };
    Tally tally() const;

    bool ledgerHas(const QByteArray& localPath, const UploadTarget& target, qint64 sizeBytes,
                   qint64 modifiedMs) const;
    // Whether content of this size (with a known digest) went to the target: only then is a file worth
    // reading for its digest.
    bool hasContentOfSize(const UploadTarget& target, qint64 sizeBytes) const;
    // Whether this version (size and time) went to the target under any path.
    bool ledgerHasVersionAnywhere(const UploadTarget& target, qint64 sizeBytes, qint64 modifiedMs) const;
    bool containsContent(const UploadTarget& target, qint64 sizeBytes, const QByteArray& digest) const;

private:
    bool open();
    void close();
    bool merge(const QString& otherPath, TimePoint now, bool into);
    // Whether the path still names the file this connection has open.
    bool stillOurs() const;
    bool rewriteAtPath();
    void checkpointWhenDue();
    // The statement of `sql`, prepared once per connection: preparing costs more than the read itself.
    QSqlQuery& prepared(const QString& sql) const;
    // Runs a read; false (logged) when SQLite could not.
    bool read(QSqlQuery& query) const;
    // Whether the prepared `sql`, with these values bound in order, finds a row.
    bool exists(const QString& sql, std::initializer_list<QVariant> values) const;

    QString path_;
    QString memoryName_;
    QString connectionName_;
    QString lastError_;
    bool open_ = false;
    bool inTransaction_ = false;
    quint64 device_ = 0;
    quint64 inode_ = 0;
    mutable std::map<QString, std::unique_ptr<QSqlQuery>> statements_;
    QFuture<void> checkpoint_;
    QTimer quiet_;
};

}  // namespace quillmora
