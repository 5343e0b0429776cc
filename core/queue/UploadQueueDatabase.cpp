#include "queue/UploadQueueDatabase.h"

#include <QAtomicInteger>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QVariant>
#include <QtConcurrent>
#include <utility>

#include <sys/stat.h>

namespace quillmora {

namespace {

Q_LOGGING_CATEGORY(lcDatabase, "quillmora.queue")

QString newConnectionName() {
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("uploadQueue-%1").arg(counter.fetchAndAddRelaxed(1));
}

// The device and inode the path names now; false when it names nothing.
bool identityOf(const QString& path, quint64* device, quint64* inode) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return false;
    }
    *device = static_cast<quint64>(status.st_dev);
    *inode = static_cast<quint64>(status.st_ino);
    return true;
}

qint64 micros(TimePoint time) {
    return time.time_since_epoch().count();
}

TimePoint timeOf(const QVariant& value) {
    return TimePoint(std::chrono::microseconds(value.toLongLong()));
}

QVariant nullable(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant(QMetaType(QMetaType::QString));
}

bool run(QSqlDatabase& db, const QString& sql, QString* error) {
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}

// Pragmas of every connection: WAL lets the loader read while nothing else writes; NORMAL syncs at
// checkpoints only, which keeps every commit across a crash of the app (not of the machine).
bool configure(QSqlDatabase& db, QString* error) {
    return run(db, QStringLiteral("PRAGMA busy_timeout=5000"), error) &&
           run(db, QStringLiteral("PRAGMA journal_mode=WAL"), error) &&
           run(db, QStringLiteral("PRAGMA synchronous=NORMAL"), error);
}

// On a worker, with a connection of its own: copies what it can of the journal into the file and
// syncs it, beside the writer and any reader.
void checkpoint(const QString& path) {
    const QString name = newConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QString error;
        if (!db.open() || !configure(db, &error) ||
            !run(db, QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"), &error)) {
            qCWarning(lcDatabase, "The queue file's journal could not be copied into it: %s",
                      qPrintable(error.isEmpty() ? db.lastError().text() : error));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool migrate(QSqlDatabase& db, QString* error) {
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) {
        *error = version.lastError().text();
        return false;
    }
    const int current = version.value(0).toInt();
    if (current > UploadQueueDatabase::kSchemaVersion) {
        *error = QStringLiteral("written by a newer version of the app (schema %1)").arg(current);
        return false;
    }
    if (current == UploadQueueDatabase::kSchemaVersion) {
        return true;
    }
    // Version 0 is a new file. Later versions add their steps here, in one transaction.
    db.transaction();
    bool ok = true;
    if (current < 1) {
        ok = run(db,
                 QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS items ("
                     "seq INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, path TEXT NOT NULL, "
                     "local_path BLOB NOT NULL, file_name TEXT NOT NULL, size INTEGER NOT NULL, "
                     "modified_ms INTEGER NOT NULL, status INTEGER NOT NULL, attempts INTEGER NOT NULL, "
                     "created_us INTEGER NOT NULL, updated_us INTEGER NOT NULL, next_retry_us INTEGER, "
                     "last_error TEXT)"),
                 error) &&
             run(db,
                 QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS ledger ("
                     "local_path BLOB NOT NULL, link_id TEXT NOT NULL, album_id TEXT NOT NULL, "
                     "size INTEGER NOT NULL, modified_ms INTEGER NOT NULL, uploaded_us INTEGER NOT NULL, "
                     "PRIMARY KEY (local_path, link_id, album_id)) WITHOUT ROWID"),
                 error) &&
             run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS ledger_age ON ledger(uploaded_us)"), error);
    }
    if (ok && current < 2) {
        // The failure's kind and HTTP status beside its text. Rows of version 1 get the kind of the
        // pipeline's own texts, which were fixed; any other text stays a failure of no known kind.
        ok = run(db, QStringLiteral("ALTER TABLE items ADD COLUMN failure_kind TEXT"), error) &&
             run(db, QStringLiteral("ALTER TABLE items ADD COLUMN http_status INTEGER"), error);
        const std::pair<const char*, FailureKind> known[] = {
            {"File not ready (timeout).", FailureKind::FileNotReady},
            {"The file is no longer in the folder.", FailureKind::FileGone},
            {"The file was replaced by a link or another kind of entry.", FailureKind::NotARegularFile},
            {"Missing API key or target event.", FailureKind::MissingUploadTarget}};
        for (const auto& [text, kind] : known) {
            QSqlQuery update(db);
            update.prepare(QStringLiteral("UPDATE items SET failure_kind = ? WHERE last_error = ?"));
            update.addBindValue(Failure::code(kind));
            update.addBindValue(QString::fromLatin1(text));
            if (ok && !update.exec()) {
                *error = update.lastError().text();
                ok = false;
            }
        }
    }
    if (ok && current < 3) {
        // Where each item goes, fixed when it was queued; rows of earlier versions have none and go
        // where the settings say. Indexes for what the pipeline asks of the file at start.
        ok = run(db, QStringLiteral("ALTER TABLE items ADD COLUMN link_id TEXT"), error) &&
             run(db, QStringLiteral("ALTER TABLE items ADD COLUMN link_title TEXT"), error) &&
             run(db, QStringLiteral("ALTER TABLE items ADD COLUMN album_id TEXT"), error) &&
             run(db, QStringLiteral("ALTER TABLE items ADD COLUMN album_title TEXT"), error) &&
             run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS items_finished ON items(status, updated_us)"),
                 error);
    }
    if (ok && current < 4) {
        ok = run(db, QStringLiteral("ALTER TABLE items ADD COLUMN upload_url TEXT"), error);
    }
    if (ok && current < 5) {
        ok = run(db, QStringLiteral("ALTER TABLE ledger ADD COLUMN content_digest BLOB"), error);
    }
    if (ok && current < 6) {
        // The ledger is asked by content instead of being read whole at start.
        ok =
            run(db,
                QStringLiteral("CREATE INDEX IF NOT EXISTS ledger_content ON ledger(link_id, album_id, size) "
                               "WHERE content_digest IS NOT NULL"),
                error);
    }
    ok = ok &&
         run(db, QStringLiteral("PRAGMA user_version=%1").arg(UploadQueueDatabase::kSchemaVersion), error);
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

// The columns itemOf reads, in its order.
const QString kItemColumns = QStringLiteral(
    "seq, id, path, local_path, file_name, size, modified_ms, status, attempts, created_us, updated_us, "
    "next_retry_us, last_error, failure_kind, http_status, link_id, link_title, album_id, album_title, "
    "upload_url");

// The item of the current row of a query of kItemColumns; nothing for a state this version does not know.
std::optional<UploadQueueItem> itemOf(const QSqlQuery& row) {
    const int status = row.value(7).toInt();
    if (status < 0 || status > static_cast<int>(UploadStatus::AlreadyUploaded)) {
        return std::nullopt;
    }
    UploadQueueItem item;
    item.id = row.value(1).toString();
    item.path = row.value(2).toString();
    item.localPath = row.value(3).toByteArray();
    item.fileName = row.value(4).toString();
    item.sizeBytes = row.value(5).toLongLong();
    item.modifiedMs = row.value(6).toLongLong();
    item.status = static_cast<UploadStatus>(status);
    item.attempts = row.value(8).toInt();
    item.createdAt = timeOf(row.value(9));
    item.updatedAt = timeOf(row.value(10));
    if (!row.value(11).isNull()) {
        item.nextRetryAt = timeOf(row.value(11));
    }
    if (!row.value(12).isNull()) {
        item.lastError = row.value(12).toString();
    }
    if (!row.value(13).isNull()) {
        item.failureKind = Failure::kindFromCode(row.value(13).toString());
    }
    if (!row.value(14).isNull()) {
        item.httpStatus = row.value(14).toInt();
    }
    if (!row.value(15).isNull()) {
        const auto text = [&](int column) {
            return row.value(column).isNull() ? std::nullopt
                                              : std::optional<QString>(row.value(column).toString());
        };
        item.destination =
            UploadDestination{UploadTarget{row.value(15).toString(), text(17)}, text(16), text(18)};
    }
    item.uploadUrl = row.value(19).toString();
    return item;
}

bool readAll(QSqlDatabase& db, TimePoint now, UploadQueueDatabase::Contents* contents,
             const UploadQueueDatabase::ItemSink* sink, QString* error) {
    const qint64 keepAfter = micros(now - UploadQueueDatabase::kFinishedItemsKept);
    QSqlQuery prune(db);
    prune.prepare(QStringLiteral("DELETE FROM items WHERE status IN (2, 4, 6) AND updated_us < ?"));
    prune.addBindValue(keepAfter);
    if (!prune.exec()) {
        *error = prune.lastError().text();
        return false;
    }
    // Fewer entries than the limit: the subquery is NULL and nothing goes.
    if (!run(db,
             QStringLiteral("DELETE FROM ledger WHERE uploaded_us < (SELECT uploaded_us FROM ledger ORDER BY "
                            "uploaded_us DESC LIMIT 1 OFFSET %1)")
                 .arg(UploadQueueDatabase::kLedgerLimit - 1),
             error)) {
        return false;
    }

    // Everything still to go, and the newest finished items for the recent list; the other finished
    // ones are only counted.
    QSqlQuery items(db);
    items.setForwardOnly(true);
    if (!items.exec(QStringLiteral("SELECT %1 FROM items WHERE status NOT IN (2, 4, 6) UNION ALL "
                                   "SELECT * FROM (SELECT %1 FROM items WHERE status IN (2, 4, 6) "
                                   "ORDER BY updated_us DESC LIMIT %2) ORDER BY seq")
                        .arg(kItemColumns)
                        .arg(UploadQueueDatabase::kFinishedItemsLoaded))) {
        *error = items.lastError().text();
        return false;
    }
    int finishedLoaded[7] = {};
    std::vector<UploadQueueItem> batch;
    std::vector<UploadQueueItem>& into = sink ? batch : contents->items;
    while (items.next()) {
        std::optional<UploadQueueItem> item = itemOf(items);
        if (!item) {
            continue;  // a state this version does not know: leave the row alone
        }
        ++finishedLoaded[static_cast<int>(item->status)];
        if (item->status == UploadStatus::Uploading) {
            // The app ended mid-upload: the item goes again, as a fresh upload of a file that may have
            // changed since.
            item->status = UploadStatus::Settling;
        }
        into.push_back(std::move(*item));
        if (sink && batch.size() >= UploadQueueDatabase::kItemBatch) {
            sink->take(batch);
            batch.clear();
        }
    }
    if (items.lastError().isValid()) {
        *error = items.lastError().text();
        return false;
    }
    if (sink && !batch.empty()) {
        sink->take(batch);
    }
    QSqlQuery counts(db);
    if (!counts.exec(
            QStringLiteral("SELECT status, COUNT(*) FROM items WHERE status IN (2, 6) GROUP BY status"))) {
        *error = counts.lastError().text();
        return false;
    }
    while (counts.next()) {
        const int status = counts.value(0).toInt();
        const int unloaded = counts.value(1).toInt() - finishedLoaded[status];
        (status == static_cast<int>(UploadStatus::Done) ? contents->unloaded.done
                                                        : contents->unloaded.alreadyUploaded) = unloaded;
    }
    return true;
}

// The journal's changes go into the file in one commit, each item only where it is newer than the
// file's; false (the journal stays) when the file takes no writes or the journal is of another version.
bool mergeJournal(QSqlDatabase& db, const QString& journal, QString* error) {
    QSqlQuery attach(db);
    attach.prepare(QStringLiteral("ATTACH DATABASE ? AS journal"));
    attach.addBindValue(journal);
    if (!attach.exec()) {
        *error = attach.lastError().text();
        return false;
    }
    QSqlQuery version(db);
    const bool sameVersion = version.exec(QStringLiteral("PRAGMA journal.user_version")) && version.next() &&
                             version.value(0).toInt() == UploadQueueDatabase::kSchemaVersion;
    version.finish();
    const QString columns = QString(kItemColumns).remove(QStringLiteral("seq, "));
    bool ok = sameVersion && db.transaction();
    ok =
        ok &&
        run(db,
            QStringLiteral("INSERT OR REPLACE INTO ledger (local_path, link_id, album_id, size, modified_ms, "
                           "uploaded_us, content_digest) SELECT local_path, link_id, album_id, size, "
                           "modified_ms, uploaded_us, content_digest FROM journal.ledger"),
            error) &&
        run(db,
            QStringLiteral("INSERT INTO items (%1) SELECT %1 FROM journal.items WHERE true "
                           "ON CONFLICT(id) DO UPDATE SET status = excluded.status, "
                           "attempts = excluded.attempts, updated_us = excluded.updated_us, "
                           "next_retry_us = excluded.next_retry_us, last_error = excluded.last_error, "
                           "failure_kind = excluded.failure_kind, http_status = excluded.http_status, "
                           "upload_url = excluded.upload_url, link_id = excluded.link_id, "
                           "link_title = excluded.link_title, album_id = excluded.album_id, "
                           "album_title = excluded.album_title WHERE excluded.updated_us >= items.updated_us")
                .arg(columns),
            error);
    if (ok && !db.commit()) {
        *error = db.lastError().text();
        ok = false;
    }
    if (!ok && sameVersion) {
        db.rollback();
    }
    run(db, QStringLiteral("DETACH DATABASE journal"), error);
    return ok;
}

// One attempt at opening and reading; the connection is closed before returning.
bool tryLoad(const QString& path, TimePoint now, UploadQueueDatabase::Contents* contents,
             const UploadQueueDatabase::ItemSink* sink, QString* error) {
    const QString name = newConnectionName();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            ok = configure(db, error) && migrate(db, error);
            const QString journal = UploadQueueDatabase::journalPathFor(path);
            if (ok && QFileInfo::exists(journal)) {
                QString why;
                if (mergeJournal(db, journal, &why)) {
                    qCInfo(lcDatabase, "What the queue file could not take last run is in it now");
                    UploadQueueDatabase::removeJournal(journal);
                } else {
                    qCWarning(lcDatabase, "The queue's journal %s could not be written into it: %s",
                              qPrintable(journal), qPrintable(why));
                }
            }
            ok = ok && readAll(db, now, contents, sink, error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Whether SQLite itself finds the file damaged: not a database, or a failed quick check. A file that is
// only busy, unreadable for now or of a newer version is none of these, and is never put aside.
bool isDamaged(const QString& path) {
    const QString name = newConnectionName();
    bool damaged = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery check(db);
            if (check.exec(QStringLiteral("PRAGMA quick_check"))) {
                damaged = !check.next() || check.value(0).toString() != QLatin1StringView("ok");
            } else {
                const QString code = check.lastError().nativeErrorCode();
                damaged =
                    code == QLatin1StringView("11") || code == QLatin1StringView("26");  // CORRUPT, NOTADB
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return damaged;
}

std::optional<QString> setAside(const QString& path) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString target = path + QStringLiteral(".broken-") + stamp;
    if (!QFile::rename(path, target)) {
        return std::nullopt;
    }
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(path + suffix)) {
            QFile::rename(path + suffix, target + suffix);
        }
    }
    return target;
}

struct LedgerRow {
    QByteArray localPath;
    QString linkId;
    QString albumId;
    qint64 sizeBytes = 0;
    qint64 modifiedMs = 0;
    qint64 uploadedUs = 0;
    QByteArray digest;
};

// What can still be read of a damaged file's ledger: every row up to the first SQLite cannot read.
std::vector<LedgerRow> salvageLedger(const QString& path) {
    std::vector<LedgerRow> rows;
    const QString name = newConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery ledger(db);
            ledger.setForwardOnly(true);
            if (ledger.exec(QStringLiteral("SELECT * FROM ledger"))) {
                const QSqlRecord columns = ledger.record();
                const int digest = columns.indexOf(QStringLiteral("content_digest"));
                while (ledger.next()) {
                    LedgerRow row;
                    row.localPath = ledger.value(QStringLiteral("local_path")).toByteArray();
                    row.linkId = ledger.value(QStringLiteral("link_id")).toString();
                    row.albumId = ledger.value(QStringLiteral("album_id")).toString();
                    row.sizeBytes = ledger.value(QStringLiteral("size")).toLongLong();
                    row.modifiedMs = ledger.value(QStringLiteral("modified_ms")).toLongLong();
                    row.uploadedUs = ledger.value(QStringLiteral("uploaded_us")).toLongLong();
                    if (digest >= 0) {
                        row.digest = ledger.value(digest).toByteArray();
                    }
                    if (!row.localPath.isEmpty() && !row.linkId.isEmpty()) {
                        rows.push_back(std::move(row));
                    }
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Kept in memory then: this run still sends none of those versions again.
void keepLedgerInMemory(const std::vector<LedgerRow>& rows, UploadQueueDatabase::Contents* into) {
    for (const LedgerRow& row : rows) {
        const UploadTarget target{row.linkId,
                                  row.albumId.isEmpty() ? std::nullopt : std::optional<QString>(row.albumId)};
        into->ledger.record(row.localPath, target, {row.sizeBytes, row.modifiedMs});
        into->ledger.recordContent(target, row.sizeBytes, row.digest);
    }
}

// The salvaged rows go into the new file and its contents, in one commit.
void adoptLedger(const QString& path, const std::vector<LedgerRow>& rows,
                 UploadQueueDatabase::Contents* into) {
    if (rows.empty()) {
        return;
    }
    const QString name = newConnectionName();
    bool stored = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QString error;
        if (db.open() && configure(db, &error) && db.transaction()) {
            QSqlQuery insert(db);
            insert.prepare(QStringLiteral(
                "INSERT OR IGNORE INTO ledger (local_path, link_id, album_id, size, modified_ms, "
                "uploaded_us, content_digest) VALUES (?, ?, ?, ?, ?, ?, ?)"));
            stored = true;
            for (const LedgerRow& row : rows) {
                insert.bindValue(0, row.localPath);
                insert.bindValue(1, row.linkId);
                insert.bindValue(2, row.albumId);
                insert.bindValue(3, row.sizeBytes);
                insert.bindValue(4, row.modifiedMs);
                insert.bindValue(5, row.uploadedUs);
                insert.bindValue(6, row.digest.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray))
                                                         : QVariant(row.digest));
                if (!insert.exec()) {
                    stored = false;
                    break;
                }
            }
            stored = stored ? db.commit() : (db.rollback(), false);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (stored) {
        return;
    }
    qCWarning(lcDatabase, "The ledger read from the damaged queue file could not be stored anew");
    keepLedgerInMemory(rows, into);
}

}  // namespace

QString UploadQueueDatabase::journalPathFor(const QString& path) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    }
    const QByteArray digest =
        QCryptographicHash::hash(QFileInfo(path).absoluteFilePath().toUtf8(), QCryptographicHash::Sha256);
    return folder + QStringLiteral("/quillmora-queue-") + QString::fromLatin1(digest.toHex().left(16)) +
           QStringLiteral(".journal.sqlite");
}

void UploadQueueDatabase::removeJournal(const QString& journalPath) {
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(journalPath + suffix);
    }
}

UploadQueueDatabase::Contents UploadQueueDatabase::load(const QString& path, TimePoint now, int attempts,
                                                        const ItemSink* sink) {
    Contents contents = loadFile(path, now, attempts, sink);
    const QString journal = journalPathFor(path);
    if (QFileInfo::exists(journal)) {
        // The file still takes no writes: this run knows what the journal says went, and the journal
        // stays for a start that can write it in.
        keepLedgerInMemory(salvageLedger(journal), &contents);
    }
    return contents;
}

UploadQueueDatabase::Contents UploadQueueDatabase::loadFile(const QString& path, TimePoint now, int attempts,
                                                            const ItemSink* sink) {
    Contents contents;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        contents.problem = QStringLiteral("cannot create the folder %1").arg(QFileInfo(path).absolutePath());
        return contents;
    }
    QString error;
    // A file another program holds locked a while (a backup, a second copy of the app) is waited for.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (tryLoad(path, now, &contents, sink, &error)) {
            contents.usable = true;
            return contents;
        }
        contents = Contents{};
        if (sink) {
            sink->discard();
        }
        if (!QFileInfo::exists(path) || isDamaged(path)) {
            break;
        }
    }
    contents.problem = error;
    if (!QFileInfo::exists(path)) {
        return contents;
    }
    if (!isDamaged(path)) {
        // Busy, unreadable or newer: its ledger is what keeps photos from going twice. It stays as it
        // is; this run keeps its queue in memory and says so.
        return contents;
    }
    contents.setAside = setAside(path);
    if (!contents.setAside) {
        return contents;
    }
    QString again;
    Contents fresh;
    if (tryLoad(path, now, &fresh, sink, &again)) {
        adoptLedger(path, salvageLedger(*contents.setAside), &fresh);
        fresh.problem = contents.problem;
        fresh.setAside = contents.setAside;
        fresh.usable = true;
        return fresh;
    }
    if (sink) {
        sink->discard();
    }
    return contents;
}

UploadQueueDatabase::UploadQueueDatabase(const QString& path) : path_(path) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietBeforeCheckpoint);
    QObject::connect(&quiet_, &QTimer::timeout, [this] { checkpointWhenDue(); });
    open();
}

UploadQueueDatabase::~UploadQueueDatabase() {
    checkpoint_.waitForFinished();
    close();
}

void UploadQueueDatabase::checkpointWhenDue() {
    if (!checkpoint_.isFinished() || QFileInfo(path_ + QStringLiteral("-wal")).size() < kCheckpointBytes) {
        return;
    }
    checkpoint_ = QtConcurrent::run(&checkpoint, path_);
}

bool UploadQueueDatabase::open() {
    if (!connectionName_.isEmpty()) {
        close();
    }
    connectionName_ = newConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(path_);
    if (!db.open()) {
        lastError_ = db.lastError().text();
        return false;
    }
    // Checkpoints are left to checkpointWhenDue: run by SQLite they would sync inside a commit.
    open_ = configure(db, &lastError_) && migrate(db, &lastError_) &&
            run(db, QStringLiteral("PRAGMA wal_autocheckpoint=0"), &lastError_);
    if (open_ && !identityOf(path_, &device_, &inode_)) {
        lastError_ = QStringLiteral("the file vanished as it was opened");
        open_ = false;
    }
    return open_;
}

void UploadQueueDatabase::close() {
    statements_.clear();  // before their connection goes
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen()) {
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName_);
    open_ = false;
}

bool UploadQueueDatabase::stillOurs() const {
    quint64 device = 0;
    quint64 inode = 0;
    return identityOf(path_, &device, &inode) && device == device_ && inode == inode_;
}

bool UploadQueueDatabase::rewriteAtPath() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QFileInfo main(path_);
    if (main.exists() || main.isSymLink()) {
        // Another file took its place: it is kept beside this one, never deleted.
        const QString aside = path_ + QStringLiteral(".replaced-") + stamp;
        if (!QFile::rename(path_, aside)) {
            lastError_ = QStringLiteral("another file took the queue file's place and cannot be moved");
            return false;
        }
        for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile::rename(path_ + suffix, aside + suffix);
        }
    } else {
        // A journal left at the path belongs to the deleted file, which this connection still reads.
        for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile::remove(path_ + suffix);
        }
    }
    if (!QDir().mkpath(main.absolutePath())) {
        lastError_ = QStringLiteral("cannot create the folder %1").arg(main.absolutePath());
        return false;
    }
    // Written whole under another name, then renamed: a full disk leaves no half file at the path.
    const QString fresh = path_ + QStringLiteral(".new");
    QFile::remove(fresh);
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        QSqlQuery vacuum(db);
        vacuum.prepare(QStringLiteral("VACUUM INTO ?"));
        vacuum.addBindValue(fresh);
        if (!vacuum.exec()) {
            lastError_ = vacuum.lastError().text();
            QFile::remove(fresh);
            return false;
        }
    }
    if (!QFile::rename(fresh, path_)) {
        lastError_ = QStringLiteral("cannot put the rewritten queue file in place");
        QFile::remove(fresh);
        return false;
    }
    qCWarning(lcDatabase, "The upload queue file was deleted or replaced; it was written anew at %s",
              qPrintable(path_));
    close();
    return open();
}

bool UploadQueueDatabase::save(const std::vector<const UploadQueueItem*>& items,
                               const std::vector<Arrival>& arrivals) {
    if (!open_ && !open()) {
        return false;
    }
    if (!stillOurs() && !rewriteAtPath()) {
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.transaction()) {
        lastError_ = db.lastError().text();
        return false;
    }
    QSqlQuery& upsert = prepared(QStringLiteral(
        "INSERT INTO items (id, path, local_path, file_name, size, modified_ms, status, attempts, "
        "created_us, "
        "updated_us, next_retry_us, last_error, failure_kind, http_status, link_id, link_title, album_id, "
        "album_title, upload_url) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(id) DO UPDATE SET status = excluded.status, attempts = excluded.attempts, "
        "updated_us = excluded.updated_us, next_retry_us = excluded.next_retry_us, "
        "last_error = excluded.last_error, failure_kind = excluded.failure_kind, "
        "http_status = excluded.http_status, upload_url = excluded.upload_url, link_id = excluded.link_id, "
        "link_title = excluded.link_title, album_id = excluded.album_id, album_title = "
        "excluded.album_title"));
    bool ok = true;
    for (const UploadQueueItem* item : items) {
        upsert.bindValue(0, item->id);
        upsert.bindValue(1, item->path);
        upsert.bindValue(2, item->localPath);
        upsert.bindValue(3, item->fileName);
        upsert.bindValue(4, item->sizeBytes);
        upsert.bindValue(5, item->modifiedMs);
        upsert.bindValue(6, static_cast<int>(item->status));
        upsert.bindValue(7, item->attempts);
        upsert.bindValue(8, micros(item->createdAt));
        upsert.bindValue(9, micros(item->updatedAt));
        upsert.bindValue(10, item->nextRetryAt ? QVariant(micros(*item->nextRetryAt))
                                               : QVariant(QMetaType(QMetaType::LongLong)));
        upsert.bindValue(11, nullable(item->lastError));
        upsert.bindValue(12, item->failureKind ? QVariant(Failure::code(*item->failureKind))
                                               : QVariant(QMetaType(QMetaType::QString)));
        upsert.bindValue(
            13, item->httpStatus ? QVariant(*item->httpStatus) : QVariant(QMetaType(QMetaType::Int)));
        const std::optional<UploadDestination>& destination = item->destination;
        upsert.bindValue(
            14, nullable(destination ? std::optional<QString>(destination->target.linkId) : std::nullopt));
        upsert.bindValue(15, nullable(destination ? destination->linkTitle : std::nullopt));
        upsert.bindValue(16, nullable(destination ? destination->target.albumId : std::nullopt));
        upsert.bindValue(17, nullable(destination ? destination->albumTitle : std::nullopt));
        upsert.bindValue(18, item->uploadUrl.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                                       : QVariant(item->uploadUrl));
        if (!upsert.exec()) {
            lastError_ = upsert.lastError().text();
            ok = false;
            break;
        }
    }
    if (ok && !arrivals.empty()) {
        QSqlQuery& ledger = prepared(QStringLiteral(
            "INSERT OR REPLACE INTO ledger (local_path, link_id, album_id, size, modified_ms, uploaded_us, "
            "content_digest) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (const Arrival& arrival : arrivals) {
            ledger.bindValue(0, arrival.item->localPath);
            ledger.bindValue(1, arrival.target.linkId);
            ledger.bindValue(2, arrival.target.albumId.value_or(QStringLiteral("")));  // empty, not NULL
            ledger.bindValue(3, arrival.item->sizeBytes);
            ledger.bindValue(4, arrival.item->modifiedMs);
            ledger.bindValue(5, micros(arrival.item->updatedAt));
            ledger.bindValue(6, arrival.digest.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray))
                                                         : QVariant(arrival.digest));
            if (!ledger.exec()) {
                lastError_ = ledger.lastError().text();
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        lastError_ = db.lastError().text();
        db.rollback();
        return false;
    }
    if (QFileInfo(path_ + QStringLiteral("-wal")).size() >= kCheckpointAtOnceBytes) {
        checkpointWhenDue();
    } else {
        quiet_.start();
    }
    return true;
}

QSqlQuery& UploadQueueDatabase::prepared(const QString& sql) const {
    std::unique_ptr<QSqlQuery>& statement = statements_[sql];
    if (!statement) {
        statement = std::make_unique<QSqlQuery>(QSqlDatabase::database(connectionName_, false));
        statement->prepare(sql);
    }
    return *statement;
}

bool UploadQueueDatabase::read(QSqlQuery& query) const {
    if (!query.exec()) {
        qCWarning(lcDatabase, "The queue file could not be read: %s", qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

std::optional<UploadQueueItem> UploadQueueDatabase::findItem(const QString& id) const {
    QSqlQuery& query = prepared(QStringLiteral("SELECT %1 FROM items WHERE id = ?").arg(kItemColumns));
    query.bindValue(0, id);
    std::optional<UploadQueueItem> item = read(query) && query.next() ? itemOf(query) : std::nullopt;
    query.finish();
    return item;
}

bool UploadQueueDatabase::holdsItem(const QString& id) const {
    return exists(QStringLiteral("SELECT 1 FROM items WHERE id = ?"), {id});
}

bool UploadQueueDatabase::ledgerHas(const QByteArray& localPath, const UploadTarget& target, qint64 sizeBytes,
                                    qint64 modifiedMs) const {
    QSqlQuery& query = prepared(QStringLiteral(
        "SELECT size, modified_ms FROM ledger WHERE local_path = ? AND link_id = ? AND album_id = ?"));
    query.bindValue(0, localPath);
    query.bindValue(1, target.linkId);
    query.bindValue(2, target.albumId.value_or(QStringLiteral("")));
    const bool has = read(query) && query.next() && query.value(0).toLongLong() == sizeBytes &&
                     query.value(1).toLongLong() == modifiedMs;
    query.finish();
    return has;
}

bool UploadQueueDatabase::hasContentOfSize(const UploadTarget& target, qint64 sizeBytes) const {
    return exists(QStringLiteral("SELECT 1 FROM ledger WHERE link_id = ? AND album_id = ? AND size = ? "
                                 "AND content_digest IS NOT NULL LIMIT 1"),
                  {target.linkId, target.albumId.value_or(QStringLiteral("")), sizeBytes});
}

bool UploadQueueDatabase::ledgerHasVersionAnywhere(const UploadTarget& target, qint64 sizeBytes,
                                                   qint64 modifiedMs) const {
    // On the content index (target and size): versions an older release kept without a digest are not
    // found, and such a file fails as gone, as it did then.
    return exists(QStringLiteral("SELECT 1 FROM ledger WHERE link_id = ? AND album_id = ? AND size = ? AND "
                                 "content_digest IS NOT NULL AND modified_ms = ? LIMIT 1"),
                  {target.linkId, target.albumId.value_or(QStringLiteral("")), sizeBytes, modifiedMs});
}

bool UploadQueueDatabase::containsContent(const UploadTarget& target, qint64 sizeBytes,
                                          const QByteArray& digest) const {
    if (digest.isEmpty()) {
        return false;
    }
    return exists(QStringLiteral("SELECT 1 FROM ledger WHERE link_id = ? AND album_id = ? AND size = ? "
                                 "AND content_digest = ? LIMIT 1"),
                  {target.linkId, target.albumId.value_or(QStringLiteral("")), sizeBytes, digest});
}

bool UploadQueueDatabase::exists(const QString& sql, std::initializer_list<QVariant> values) const {
    QSqlQuery& query = prepared(sql);
    int position = 0;
    for (const QVariant& value : values) {
        query.bindValue(position++, value);
    }
    const bool found = read(query) && query.next();
    query.finish();
    return found;
}

}  // namespace quillmora
