/*
 * Keeps the upload queue and the ledger of what was sent in one SQLite file, or in a named
 * in-memory database when the path is empty. prepare() readies a file before use: it checks,
 * migrates and tidies it, and sets a damaged one aside. The object then holds one connection with
 * cached statements; begin() makes sure the path still names the opened file, and commit() ends
 * the writes made since. Commits grow the journal, which a worker copies into the file once
 * writing pauses or the journal gets large.
 */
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

#include "queue/MediaType.h"

#include <sys/stat.h>

namespace quillmora {

namespace {

Q_LOGGING_CATEGORY(lcDatabase, "quillmora.queue")

QString newConnectionName() {
    // Qt keeps connections in one process-wide table, where adding a name twice replaces the first
    // connection, so each gets its own number.
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("uploadQueue-%1").arg(counter.fetchAndAddRelaxed(1));
}

// The device and inode the path names now; false when it names nothing.
bool identityOf(const QString& path, quint64* device, quint64* inode) {
    // stat follows links, so a link to the queue file counts as the file itself. Device and inode
    // stay with a file through a rename and differ for another file put at the same path, which
    // stillOurs relies on.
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

// A missing text is bound as NULL, not as an empty string, so itemOf can tell the two apart.
QVariant nullable(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant(QMetaType(QMetaType::QString));
}

// The query ends with the call, so nothing stays open on the connection. The error text is written
// only on failure, which lets callers chain calls with && and keep the first message.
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
    // The timeout comes first, so the switch to WAL already waits up to 5 seconds for another
    // connection's lock instead of failing at once.
    return run(db, QStringLiteral("PRAGMA busy_timeout=5000"), error) &&
           run(db, QStringLiteral("PRAGMA journal_mode=WAL"), error) &&
           run(db, QStringLiteral("PRAGMA synchronous=NORMAL"), error);
}

// On a worker, with a connection of its own: copies what it can of the journal into the file and
// syncs it, beside the writer and any reader.
void checkpoint(const QString& path) {
    // A Qt connection belongs to the thread that opened it, so the worker cannot borrow the
    // writer's. PASSIVE waits for nobody: what a reader still holds back stays in the journal for
    // a later round.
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
    // Outside the block on purpose: the last QSqlDatabase handle and query have to be gone before
    // the name is removed, or Qt warns that the connection is still in use. The other functions
    // here with a connection of their own follow the same shape.
    QSqlDatabase::removeDatabase(name);
}

// Brings the tables to the current schema. The steps are not alternatives: a file of version 4
// skips the first four blocks and runs those for 5, 6, 7, 8 and 9 in turn. Once a step fails, the
// later ones are skipped and error keeps the first message.
bool migrate(QSqlDatabase& db, QString* error) {
    QSqlQuery version(db);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) {
        *error = version.lastError().text();
        return false;
    }
    const int current = version.value(0).toInt();
    // Columns and states of a newer schema are unknown here, so the file is refused before a table
    // is changed, and prepare() leaves it where it is.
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
    // The ledger's primary key allows one row per path, link and album; record() and mergeSchemas
    // count on that key for their conflicts.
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
    // The order of this list matters: the counts rows are filled from the items already there,
    // then the triggers are created to keep them in step. An item of 500 bytes going from state 0
    // to 1 takes 1 and 500 off row 0 and adds them to row 1.
    if (ok && current < 7) {
        // The file is the queue's only index: each query of the queue has one here.
        const char* const steps[] = {
            "ALTER TABLE items ADD COLUMN video INTEGER NOT NULL DEFAULT 0",
            "UPDATE items SET video = 1 WHERE lower(file_name) LIKE '%.mp4' OR lower(file_name) LIKE '%.mov'",
            "CREATE INDEX IF NOT EXISTS items_queued ON items(created_us, seq) WHERE status = 0",
            "CREATE INDEX IF NOT EXISTS items_queued_kind ON items(video, created_us, seq) WHERE status = 0",
            "CREATE INDEX IF NOT EXISTS items_settling ON items(seq) WHERE status = 5",
            "CREATE INDEX IF NOT EXISTS items_retry ON items(next_retry_us) "
            "WHERE status = 3 AND next_retry_us IS NOT NULL",
            "CREATE INDEX IF NOT EXISTS items_updated ON items(updated_us)",
            "CREATE INDEX IF NOT EXISTS items_path ON items(local_path)",
            // The items and their bytes by state, kept by the file itself: no count is a sweep.
            "CREATE TABLE IF NOT EXISTS counts (status INTEGER PRIMARY KEY, items INTEGER NOT NULL, "
            "bytes INTEGER NOT NULL)",
            "INSERT OR IGNORE INTO counts VALUES (0, 0, 0), (1, 0, 0), (2, 0, 0), (3, 0, 0), (4, 0, 0), "
            "(5, 0, 0), (6, 0, 0)",
            "UPDATE counts SET items = (SELECT COUNT(*) FROM items WHERE items.status = counts.status), "
            "bytes = (SELECT IFNULL(SUM(size), 0) FROM items WHERE items.status = counts.status)",
            "CREATE TRIGGER IF NOT EXISTS counts_insert AFTER INSERT ON items BEGIN "
            "UPDATE counts SET items = items + 1, bytes = bytes + new.size WHERE status = new.status; END",
            "CREATE TRIGGER IF NOT EXISTS counts_delete AFTER DELETE ON items BEGIN "
            "UPDATE counts SET items = items - 1, bytes = bytes - old.size WHERE status = old.status; END",
            "CREATE TRIGGER IF NOT EXISTS counts_update AFTER UPDATE OF status ON items "
            "WHEN old.status <> new.status BEGIN "
            "UPDATE counts SET items = items - 1, bytes = bytes - old.size WHERE status = old.status; "
            "UPDATE counts SET items = items + 1, bytes = bytes + new.size WHERE status = new.status; END"};
        for (const char* step : steps) {
            ok = ok && run(db, QString::fromLatin1(step), error);
        }
    }
    if (ok && current < 8) {
        // The scanner's record of the watch folder, which was a file of its own (carried over by the
        // watch when it first starts).
        ok = run(db,
                 QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS seen_scope (id INTEGER PRIMARY KEY CHECK (id = 1), "
                     "scope BLOB NOT NULL)"),
                 error) &&
             run(db,
                 QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS seen (name BLOB PRIMARY KEY, size INTEGER NOT NULL, "
                     "modified_ms INTEGER NOT NULL) WITHOUT ROWID"),
                 error);
    }
    // The triggers update a counts row but do not create one, so a state needs its row before the
    // first item takes it; hence rows 7, 8 and 9 come here. An item in state 8 keeps the end of
    // its hold in next_retry_us.
    if (ok && current < 9) {
        // What a photo sent as a smaller copy was sent as, and the user's choice of its original.
        ok = run(db, QStringLiteral("ALTER TABLE items ADD COLUMN sent_long_side INTEGER NOT NULL DEFAULT 0"),
                 error) &&
             run(db, QStringLiteral("ALTER TABLE items ADD COLUMN sent_bytes INTEGER NOT NULL DEFAULT 0"),
                 error) &&
             run(db, QStringLiteral("ALTER TABLE items ADD COLUMN send_original INTEGER NOT NULL DEFAULT 0"),
                 error) &&
             // Photos rated below the picks wait in a state of their own.
             run(db,
                 QStringLiteral("CREATE INDEX IF NOT EXISTS items_not_picked ON items(seq) WHERE status = 7"),
                 error) &&
             run(db, QStringLiteral("INSERT OR IGNORE INTO counts VALUES (7, 0, 0), (8, 0, 0), (9, 0, 0)"),
                 error) &&
             // New files held back a moment, until their time (kept where a retry's is).
             run(db,
                 QStringLiteral(
                     "CREATE INDEX IF NOT EXISTS items_held ON items(next_retry_us) WHERE status = 8"),
                 error);
    }
    // The version is stamped last and inside the transaction, so a crash halfway leaves the old
    // number with the old tables, and the next start runs the same steps again.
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
    "upload_url, sent_long_side, sent_bytes, send_original");

// The item of the current row of a query of kItemColumns; nothing for a state this version does not know.
std::optional<UploadQueueItem> itemOf(const QSqlQuery& row) {
    // NotSent is the highest state known here. A number outside the range yields nothing rather
    // than a cast to a state that does not exist; find() then reports no item and forEach passes
    // over the row.
    const int status = row.value(7).toInt();
    if (status < 0 || status > static_cast<int>(UploadStatus::NotSent)) {
        return std::nullopt;
    }
    // Values are read by position, so these numbers and kItemColumns have to change together.
    // Column 0, seq, is not copied into the item.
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
    // A NULL would read as 0, a time at the epoch and so long overdue; it has to stay absent for
    // an item that waits for no retry.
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
        // The columns are taken out of their order here: 17 is the album id, 16 the link title, 18
        // the album title.
        item.destination =
            UploadDestination{UploadTarget{row.value(15).toString(), text(17)}, text(16), text(18)};
    }
    item.uploadUrl = row.value(19).toString();
    item.sentLongSide = row.value(20).toInt();
    item.sentBytes = row.value(21).toLongLong();
    item.sendOriginal = row.value(22).toInt() != 0;
    return item;
}

// Ends a transaction: committed when everything in it went through, else rolled back.
bool finish(QSqlDatabase& db, bool ok, QString* error) {
    // A failed commit can leave the transaction open, so it is rolled back like failed work;
    // otherwise the next one on this connection could not begin. When ok comes in false, error
    // already holds the reason.
    if (ok && !db.commit()) {
        *error = db.lastError().text();
        ok = false;
    }
    if (!ok) {
        db.rollback();
    }
    return ok;
}

// One database's items and ledger into another's (schemas `from` and `into` of one connection), in
// one commit: an item where it is newer, a ledger entry where it is newer, and items still to go of
// a path the other holds (a newer version of the file, queued by the run that wrote it) replaced.
bool mergeSchemas(QSqlDatabase& db, const QString& from, const QString& into, TimePoint now, QString* error) {
    // seq is dropped, so copied rows get new numbers in the receiving table instead of colliding
    // with rows there. video is added because itemOf does not read it but the order by kind needs
    // it.
    const QString columns = QString(kItemColumns).remove(QStringLiteral("seq, ")) + QStringLiteral(", video");
    // What a newer row may change in an existing one, the same columns write() updates. The
    // excluded values and the assignments below are both built from this list, which keeps them in
    // the same order for the row comparison.
    const QString itemFields = QStringLiteral(
        "status, attempts, updated_us, next_retry_us, last_error, failure_kind, http_status, upload_url, "
        "link_id, link_title, album_id, album_title, sent_long_side, sent_bytes, send_original");
    QStringList excluded;
    for (const QString& field : itemFields.split(QStringLiteral(", "))) {
        excluded << QStringLiteral("excluded.") + field;
    }
    QStringList assignments;
    for (const QString& field : itemFields.split(QStringLiteral(", "))) {
        assignments << field + QStringLiteral(" = excluded.") + field;
    }
    // Retires rows on the receiving side that have not gone, when the source holds the same path
    // under another id. Queued item A becomes state 4 when the source has item B but not A for its
    // path; if the source has A as well, the upsert below decides by time.
    QSqlQuery supersede(db);
    supersede.prepare(
        QStringLiteral("UPDATE %2.items SET status = 4, updated_us = ?, next_retry_us = NULL, "
                       "last_error = NULL, failure_kind = NULL, http_status = NULL, upload_url = NULL "
                       "WHERE status IN (0, 3, 5, 7, 8, 9) AND id NOT IN (SELECT id FROM %1.items) "
                       "AND local_path IN (SELECT local_path FROM %1.items)")
            .arg(from, into));
    supersede.addBindValue(micros(now));
    bool ok = db.transaction();
    // WHERE true is there for the parser, which could otherwise take ON CONFLICT for a join's ON.
    // A row uploaded at 200 is not overwritten by one from 100; at equal times the source wins.
    // The IS NOT comparison treats two NULLs as equal and spares rows that would not change.
    ok = ok && run(db,
                   QStringLiteral(
                       "INSERT INTO %2.ledger (local_path, link_id, album_id, size, modified_ms, "
                       "uploaded_us, content_digest) SELECT local_path, link_id, album_id, size, "
                       "modified_ms, uploaded_us, content_digest FROM %1.ledger WHERE true "
                       "ON CONFLICT DO UPDATE SET size = excluded.size, modified_ms = excluded.modified_ms, "
                       "uploaded_us = excluded.uploaded_us, content_digest = excluded.content_digest "
                       "WHERE excluded.uploaded_us >= uploaded_us AND (size, modified_ms, uploaded_us, "
                       "content_digest) IS NOT (excluded.size, excluded.modified_ms, "
                       "excluded.uploaded_us, excluded.content_digest)")
                       .arg(from, into),
                   error);
    if (ok && !supersede.exec()) {
        *error = supersede.lastError().text();
        ok = false;
    }
    // ORDER BY seq hands the rows over in their old order, so the new numbers keep it. The
    // multi-value arg() fills its places in one pass, so text put in for one is not searched for
    // another.
    ok = ok && run(db,
                   QStringLiteral("INSERT INTO %3.items (%1) SELECT %1 FROM %2.items WHERE true ORDER BY seq "
                                  "ON CONFLICT(id) DO UPDATE SET %4 WHERE excluded.updated_us >= updated_us "
                                  "AND (%5) IS NOT (%6)")
                       .arg(columns, from, into, assignments.join(QStringLiteral(", ")), itemFields,
                            excluded.join(QStringLiteral(", "))),
                   error);
    return finish(db, ok, error);
}

// `other` attached to the connection as schema "other" while `work` runs.
bool withAttached(QSqlDatabase& db, const QString& other, QString* error, const std::function<bool()>& work) {
    // The path is bound, so quotes in it need no escaping. SQLite does not detach inside a
    // transaction, so work has to end any it opens before it returns.
    QSqlQuery attach(db);
    attach.prepare(QStringLiteral("ATTACH DATABASE ? AS other"));
    attach.addBindValue(other);
    if (!attach.exec()) {
        *error = attach.lastError().text();
        return false;
    }
    attach.finish();
    QSqlQuery version(db);
    // mergeSchemas names the same columns on both sides, so both have to be at the current schema.
    // A file the attach has just created has version 0 and is refused here.
    const bool sameVersion = version.exec(QStringLiteral("PRAGMA other.user_version")) && version.next() &&
                             version.value(0).toInt() == UploadQueueDatabase::kSchemaVersion;
    version.finish();
    bool ok = false;
    if (!sameVersion) {
        *error = QStringLiteral("%1 is of another version").arg(other);
    } else {
        ok = work();
    }
    // Detached whether or not work succeeded. A detach error is not passed on, so error still
    // tells why work failed.
    QString ignored;
    run(db, QStringLiteral("DETACH DATABASE other"), &ignored);
    return ok;
}

// What every start does before the file is used; a journal left by a run the file could not take
// is written in (and removed) when the file takes it.
bool tidy(QSqlDatabase& db, const QString& path, TimePoint now, QString* error) {
    const QString journal = UploadQueueDatabase::journalPathFor(path);
    if (QFileInfo::exists(journal)) {
        // A text of its own, since a journal that cannot be merged does not stop the start: it is
        // logged, stays for the next start, and the tidying goes on.
        QString why;
        if (withAttached(db, journal, &why, [&] {
                return mergeSchemas(db, QStringLiteral("other"), QStringLiteral("main"), now, &why);
            })) {
            qCInfo(lcDatabase, "What the queue file could not take last run is in it now");
            // Removed only after the merge has committed. A crash before this line leaves the
            // journal to be merged again, when rows that are already equal are skipped.
            UploadQueueDatabase::removeJournal(journal);
        } else {
            qCWarning(lcDatabase, "The queue's journal %s could not be written into it: %s",
                      qPrintable(journal), qPrintable(why));
        }
    }
    const qint64 nowUs = micros(now);
    const qint64 longest = std::chrono::microseconds(UploadQueueDatabase::kLongestRetryDelay).count();
    QSqlQuery prune(db);
    // Goes by the time of the last change. Failures, state 3, are not in the list and stay however
    // old they are.
    prune.prepare(QStringLiteral("DELETE FROM items WHERE status IN (2, 4, 6) AND updated_us < ?"));
    prune.addBindValue(micros(now - UploadQueueDatabase::kFinishedItemsKept));
    QSqlQuery retries(db);
    // Due when they were, but never further off than the longest delay.
    retries.prepare(
        QStringLiteral("UPDATE items SET next_retry_us = MAX(?, MIN(next_retry_us, ?)) "
                       "WHERE status = 3 AND next_retry_us IS NOT NULL"));
    // With now at 1000 and a longest delay of 300, a retry set for 5000 moves to 1300, one at 1100
    // stays and one at 400 becomes 1000. So a clock set back since the last run cannot put a retry
    // off for long.
    retries.addBindValue(nowUs);
    retries.addBindValue(nowUs + longest);
    // Four changes in one commit: the prune, the retry times, the interrupted uploads and the
    // ledger's limit. With a limit of 3 and upload times 10, 20, 30 and 40, the row at offset 2
    // from the newest is 20, so 10 goes. Rows that share the time 20 all stay.
    bool ok = db.transaction();
    if (ok && !prune.exec()) {
        *error = prune.lastError().text();
        ok = false;
    }
    if (ok && !retries.exec()) {
        *error = retries.lastError().text();
        ok = false;
    }
    // The app ended mid-upload: the item goes again, as a fresh upload of a file that may have changed.
    // Fewer ledger entries than the limit: the subquery is NULL and nothing goes.
    ok = ok && run(db, QStringLiteral("UPDATE items SET status = 5 WHERE status = 1"), error) &&
         run(db,
             QStringLiteral("DELETE FROM ledger WHERE uploaded_us < (SELECT uploaded_us FROM ledger ORDER BY "
                            "uploaded_us DESC LIMIT 1 OFFSET %1)")
                 .arg(UploadQueueDatabase::kLedgerLimit - 1),
             error);
    return finish(db, ok, error);
}

// One attempt at opening, migrating and tidying; the connection is closed before returning.
bool tryPrepare(const QString& path, TimePoint now, QString* error) {
    const QString name = newConnectionName();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            // Damage is looked for at start (a quick check reads every page, on this worker), not left
            // for the first query that comes upon it.
            QSqlQuery check(db);
            ok = configure(db, error) && check.exec(QStringLiteral("PRAGMA quick_check")) && check.next();
            // quick_check answers with the single row ok for a sound file, else with rows that
            // describe the damage; the first is enough for the message.
            if (ok && check.value(0).toString() != QLatin1StringView("ok")) {
                *error = QStringLiteral("the file is damaged: %1").arg(check.value(0).toString());
                ok = false;
            } else if (!ok) {
                *error = check.lastError().text();
            }
            check.finish();
            // The check comes before migrate(), so a damaged file gets no new tables or columns,
            // and tidy() comes last because its statements need the current ones.
            ok = ok && migrate(db, error) && tidy(db, path, now, error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Answers true on evidence of damage alone. A file that cannot be opened, or stays locked past the
// 5 seconds, gives false, and prepare() then leaves it in place. Opened read-only, so that asking
// does not create a missing file.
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

// Moves a damaged file out of the way under a name with the time in it. QFile::rename does not
// overwrite, so a file already there makes this fail with nothing moved.
std::optional<QString> setAside(const QString& path) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString target = path + QStringLiteral(".broken-") + stamp;
    if (!QFile::rename(path, target)) {
        return std::nullopt;
    }
    // SQLite finds a journal by the database's name plus these suffixes, so they have to take the
    // new name too: salvageLedger can then still see commits that sit in the journal, and the new
    // file at the old path does not meet a journal that is not its own.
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
            // Columns are looked up by name, since a file of an older schema may lack
            // content_digest, and naming it in the query would make the whole read fail. indexOf
            // then gives -1 and the digest stays empty.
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
                    // Path and link are both part of the key, so a row without them is of no use
                    // to a lookup. The album may be empty: that is how no album is stored.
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

// The salvaged rows go into the new file in one commit.
bool adoptLedger(const QString& path, const std::vector<LedgerRow>& rows) {
    // Nothing salvaged counts as success: prepare() goes on with an empty ledger instead of
    // putting the damaged file back.
    if (rows.empty()) {
        return true;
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
                // No digest is stored as NULL, as record() does, since the content index covers
                // only rows whose digest is not NULL.
                insert.bindValue(6, row.digest.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray))
                                                         : QVariant(row.digest));
                if (!insert.exec()) {
                    stored = false;
                    break;
                }
            }
            // One failed insert undoes the others: a ledger carried over in part would let files
            // go twice, so prepare() is told and puts the old file back.
            stored = stored ? db.commit() : (db.rollback(), false);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return stored;
}

// Each on its index: the planner, without statistics, would take the index by state and sort.
const char* const kOrders[] = {
    "INDEXED BY items_queued WHERE status = 0 ORDER BY created_us, seq",
    "INDEXED BY items_queued_kind WHERE status = 0 ORDER BY video, created_us, seq",
    "INDEXED BY items_retry WHERE status = 3 AND next_retry_us IS NOT NULL AND next_retry_us <= ? "
    "ORDER BY updated_us, seq",
    "INDEXED BY items_settling WHERE status = 5 ORDER BY seq",
    "INDEXED BY items_finished WHERE status = 3 ORDER BY seq",
    nullptr,  // WaitingForTheWay: its kinds are filled in
    "INDEXED BY items_updated ORDER BY updated_us DESC",
    "INDEXED BY items_finished WHERE status = 3 ORDER BY updated_us DESC",
    "INDEXED BY items_path WHERE local_path = ? ORDER BY seq",
    "WHERE status IN (0, 3, 5) AND link_id IS NOT NULL AND (link_id <> ? OR IFNULL(album_id, '') <> ?) "
    "ORDER BY seq",
    "INDEXED BY items_not_picked WHERE status = 7 ORDER BY seq",
    "INDEXED BY items_held WHERE status = 8 AND next_retry_us <= ? ORDER BY next_retry_us, seq",
};
// kOrders is indexed by the enum's number, so its entries have to stand in the enum's order. The
// assertion catches a missing or extra entry, not two that are swapped.
static_assert(std::size(kOrders) == static_cast<std::size_t>(UploadQueueDatabase::Order::DueHolds) + 1,
              "one statement per order");

// Gives the part of the SELECT after the table name. For WaitingForTheWay the kinds are asked of
// Failure::passesByItself and become a quoted list such as 'a', 'b'. The loop ends with
// KeyDisabled, so a kind declared after it would not be asked.
QString orderOf(UploadQueueDatabase::Order order) {
    if (order == UploadQueueDatabase::Order::WaitingForTheWay) {
        QStringList kinds;
        for (int kind = 0; kind <= static_cast<int>(FailureKind::KeyDisabled); ++kind) {
            if (Failure::passesByItself(static_cast<FailureKind>(kind))) {
                kinds << QLatin1Char('\'') + Failure::code(static_cast<FailureKind>(kind)) +
                             QLatin1Char('\'');
            }
        }
        return QStringLiteral(
                   "INDEXED BY items_retry WHERE status = 3 AND next_retry_us IS NOT NULL AND "
                   "failure_kind IN (%1) ORDER BY seq")
            .arg(kinds.join(QStringLiteral(", ")));
    }
    return QString::fromLatin1(kOrders[static_cast<int>(order)]);
}

}  // namespace

// The same queue path has to give the same journal at the next start, or tidy() would not find it.
// So the name comes from a hash of the absolute path, cut to 16 hex digits, which also keeps the
// journals of two queue files apart. Without a runtime folder the cache folder is used.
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

// The empty suffix stands for the database itself. Files that are not there are no error, so
// prepare() also uses this to clear away a new queue file with whatever side files it has.
void UploadQueueDatabase::removeJournal(const QString& journalPath) {
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(journalPath + suffix);
    }
}

// Reports through three fields. usable without a problem is the normal case; usable with setAside
// and a problem means the file was damaged and a new one took its place with the ledger that could
// be read; not usable means this run cannot work with the file.
UploadQueueDatabase::Prepared UploadQueueDatabase::prepare(const QString& path, TimePoint now, int attempts) {
    Prepared prepared;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        prepared.problem = QStringLiteral("cannot create the folder %1").arg(QFileInfo(path).absolutePath());
        return prepared;
    }
    QString error;
    // A file another program holds locked a while (a backup, a second copy of the app) is waited for.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (tryPrepare(path, now, &error)) {
            prepared.usable = true;
            return prepared;
        }
        // Another try helps against a lock, not against damage or a file that was never created,
        // so those end the loop early.
        if (!QFileInfo::exists(path) || isDamaged(path)) {
            break;
        }
    }
    prepared.problem = error;
    if (!QFileInfo::exists(path) || !isDamaged(path)) {
        // Busy, unreadable or newer: its ledger is what keeps photos from going twice. It stays as it
        // is; this run keeps its queue in memory and says so.
        return prepared;
    }
    prepared.setAside = setAside(path);
    if (!prepared.setAside) {
        return prepared;
    }
    // A text of its own, so that problem keeps telling what was wrong with the old file. If the
    // new one cannot be made either, setAside still names where the old one went.
    QString again;
    if (!tryPrepare(path, now, &again)) {
        return prepared;
    }
    if (!adoptLedger(path, salvageLedger(*prepared.setAside))) {
        // The new file does not take what the old one knew: the old one goes back, for a start that can.
        removeJournal(path);
        QFile::rename(*prepared.setAside, path);
        prepared.setAside.reset();
        prepared.problem = QStringLiteral("the ledger of the damaged file could not be carried over");
        return prepared;
    }
    prepared.usable = true;
    return prepared;
}

// Reads through a connection of its own, by a path or by the URI of a database in memory, so it
// disturbs no cached statement and can run on another thread. visit is called while the query is
// open; for a file, a slow one holds the read and keeps the journal from being copied in full.
// error may be null.
bool UploadQueueDatabase::forEachListed(const QString& attachName,
                                        const std::function<void(const ListedItem&)>& visit, QString* error) {
    const QString name = newConnectionName();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        db.setDatabaseName(attachName);
        if (db.open()) {
            QSqlQuery rows(db);
            rows.setForwardOnly(true);
            // The ledger holds the digest of what arrived, by file version and target.
            ok = rows.exec(QStringLiteral(
                "SELECT i.file_name, i.path, i.size, i.status, i.updated_us, i.link_id, i.link_title, "
                "i.album_id, i.album_title, l.content_digest FROM items i LEFT JOIN ledger l "
                "ON l.local_path = i.local_path AND l.link_id = i.link_id "
                "AND l.album_id = IFNULL(i.album_id, '') AND l.size = i.size AND l.modified_ms = "
                "i.modified_ms "
                "AND i.status IN (2, 6) WHERE i.status <> 4 ORDER BY i.seq"));
            while (ok && rows.next()) {
                ListedItem item;
                item.fileName = rows.value(0).toString();
                item.path = rows.value(1).toString();
                item.sizeBytes = rows.value(2).toLongLong();
                item.status = static_cast<UploadStatus>(rows.value(3).toInt());
                item.updatedAt = TimePoint(std::chrono::microseconds(rows.value(4).toLongLong()));
                if (!rows.value(5).isNull()) {
                    UploadDestination destination;
                    destination.target.linkId = rows.value(5).toString();
                    if (!rows.value(6).isNull()) {
                        destination.linkTitle = rows.value(6).toString();
                    }
                    if (!rows.value(7).isNull() && !rows.value(7).toString().isEmpty()) {
                        destination.target.albumId = rows.value(7).toString();
                    }
                    if (!rows.value(8).isNull()) {
                        destination.albumTitle = rows.value(8).toString();
                    }
                    item.destination = destination;
                }
                // Empty for an item outside states 2 and 6, and for one whose ledger row has no
                // digest or holds another size or time: the LEFT JOIN gives NULL there.
                item.digest = rows.value(9).toByteArray();
                visit(item);
            }
            if (!ok && error) {
                *error = rows.lastError().text();
            }
            db.close();
        } else if (error) {
            *error = db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

UploadQueueDatabase::UploadQueueDatabase(const QString& path) : path_(path) {
    if (path_.isEmpty()) {
        static QAtomicInteger<quint64> counter;
        // cache=shared lets another connection in this process open the same database by its name;
        // the number keeps two queues in memory apart.
        memoryName_ = QStringLiteral("file:quillmora-queue-%1?mode=memory&cache=shared")
                          .arg(counter.fetchAndAddRelaxed(1));
    }
    // commit() restarts this timer, so it fires once commits have paused for the whole interval. A
    // steady run of commits puts it off until the journal reaches kCheckpointAtOnceBytes.
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietBeforeCheckpoint);
    QObject::connect(&quiet_, &QTimer::timeout, [this] { checkpointWhenDue(); });
    // A failure here is not final: open_ stays false and begin() tries to open again.
    open();
}

UploadQueueDatabase::~UploadQueueDatabase() {
    // The worker's connection is done before this one closes. SQLite copies the rest of the
    // journal into the file when the last connection to it goes.
    checkpoint_.waitForFinished();
    if (inTransaction_) {
        commit();
    }
    close();
}

// Can be called again: an earlier connection is closed first. migrate() builds the tables of a new
// database and returns at once for a file at the current schema. On failure lastError_ has the
// reason.
bool UploadQueueDatabase::open() {
    if (!connectionName_.isEmpty()) {
        close();
    }
    connectionName_ = newConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    // URIs: a database in memory has a name another connection can attach it by (to copy into it).
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    db.setDatabaseName(attachName());
    if (!db.open()) {
        lastError_ = db.lastError().text();
        return false;
    }
    // Checkpoints are left to checkpointWhenDue: run by SQLite they would sync inside a commit.
    open_ = configure(db, &lastError_) && migrate(db, &lastError_) &&
            run(db, QStringLiteral("PRAGMA wal_autocheckpoint=0"), &lastError_);
    // Device and inode are noted right after the opening, for stillOurs to compare with. A
    // database in memory has none.
    if (open_ && !inMemory() && !identityOf(path_, &device_, &inode_)) {
        lastError_ = QStringLiteral("the file vanished as it was opened");
        open_ = false;
    }
    return open_;
}

// Statements go first, then the handle in the inner block, then the name, as Qt needs. A database
// in memory loses its contents with its last connection.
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

// False when the path names nothing or another file. SQLite would go on writing into a deleted
// file without an error, and those writes would be gone once its last handle closes.
bool UploadQueueDatabase::stillOurs() const {
    quint64 device = 0;
    quint64 inode = 0;
    return identityOf(path_, &device, &inode) && device == device_ && inode == inode_;
}

// Puts the queue back at its path after the file there was deleted or replaced. The open
// connection still reads the old contents, so they are copied out, renamed into place and opened
// anew. It has to run outside a transaction, as VACUUM does; begin() calls it before it starts
// one.
bool UploadQueueDatabase::rewriteAtPath() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QFileInfo main(path_);
    // exists() is false for a link that points nowhere, so isSymLink() is asked too: such a link
    // would still stand in the way of the rename at the end.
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
    // A leftover of an earlier try goes first, since VACUUM INTO refuses a target that has
    // content.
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
    // The old connection belongs to a file no longer at the path. open() connects to the new one
    // and notes its device and inode, so stillOurs() holds again.
    close();
    return open();
}

// Runs one worker at a time; a future that was never started counts as finished. A journal below
// kCheckpointBytes is left for later, and a missing one has size 0.
void UploadQueueDatabase::checkpointWhenDue() {
    if (!checkpoint_.isFinished() || QFileInfo(path_ + QStringLiteral("-wal")).size() < kCheckpointBytes) {
        return;
    }
    checkpoint_ = QtConcurrent::run(&checkpoint, path_);
}

// Opens a transaction or joins the one already open. There is no nesting count: the first commit()
// or rollback() ends it for everyone who joined.
bool UploadQueueDatabase::begin() {
    if (inTransaction_) {
        return true;
    }
    if (!open_ && !open()) {
        return false;
    }
    // Checked before anything is written, because a rewrite closes and reopens the connection and
    // drops the cached statements.
    if (!inMemory() && !stillOurs() && !rewriteAtPath()) {
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.transaction()) {
        lastError_ = db.lastError().text();
        return false;
    }
    inTransaction_ = true;
    return true;
}

// Without an open transaction there is nothing to do, which counts as success. On failure the
// writes since begin() are rolled back, so a caller that still wants them has to write them again.
bool UploadQueueDatabase::commit() {
    if (!inTransaction_) {
        return true;
    }
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    // A statement halfway through its rows would hold its read past the commit and keep the
    // journal from being copied in full.
    for (auto& statement : statements_) {
        statement.second->finish();
    }
    if (!db.commit()) {
        lastError_ = db.lastError().text();
        rollback();
        return false;
    }
    inTransaction_ = false;
    if (inMemory()) {
        return true;
    }
    // A large journal does not wait for a pause. Otherwise start() sets the timer back to its full
    // interval.
    if (QFileInfo(path_ + QStringLiteral("-wal")).size() >= kCheckpointAtOnceBytes) {
        checkpointWhenDue();
    } else {
        quiet_.start();
    }
    return true;
}

void UploadQueueDatabase::rollback() {
    if (inTransaction_) {
        QSqlDatabase::database(connectionName_, false).rollback();
        inTransaction_ = false;
    }
}

// Inserts the item or updates the row with its id. An update leaves path, name, size, modification
// and creation time as first stored, so a changed file needs an item with a new id. The counts
// triggers depend on this: they follow the status, and a size changed in place would put the byte
// sums out. Outside begin() the statement commits by itself.
bool UploadQueueDatabase::write(const UploadQueueItem& item) {
    QSqlQuery& upsert = prepared(QStringLiteral(
        "INSERT INTO items (id, path, local_path, file_name, size, modified_ms, status, attempts, "
        "created_us, updated_us, next_retry_us, last_error, failure_kind, http_status, link_id, link_title, "
        "album_id, album_title, upload_url, video, sent_long_side, sent_bytes, send_original) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(id) DO UPDATE SET status = excluded.status, attempts = excluded.attempts, "
        "updated_us = excluded.updated_us, next_retry_us = excluded.next_retry_us, "
        "last_error = excluded.last_error, failure_kind = excluded.failure_kind, "
        "http_status = excluded.http_status, upload_url = excluded.upload_url, link_id = excluded.link_id, "
        "link_title = excluded.link_title, album_id = excluded.album_id, album_title = "
        "excluded.album_title, sent_long_side = excluded.sent_long_side, sent_bytes = excluded.sent_bytes, "
        "send_original = excluded.send_original"));
    // Positions follow the column list above, from 0 to 22. The statement is reused and keeps its
    // old values, so each position is bound anew, a missing value as a typed NULL.
    upsert.bindValue(0, item.id);
    upsert.bindValue(1, item.path);
    // An item that brings no bytes gets its path in the file system's encoding, so lookups by
    // local_path still find it.
    upsert.bindValue(2, item.localPath.isEmpty() ? QFile::encodeName(item.path) : item.localPath);
    upsert.bindValue(3, item.fileName);
    upsert.bindValue(4, item.sizeBytes);
    upsert.bindValue(5, item.modifiedMs);
    upsert.bindValue(6, static_cast<int>(item.status));
    upsert.bindValue(7, item.attempts);
    upsert.bindValue(8, micros(item.createdAt));
    upsert.bindValue(9, micros(item.updatedAt));
    upsert.bindValue(10, item.nextRetryAt ? QVariant(micros(*item.nextRetryAt))
                                          : QVariant(QMetaType(QMetaType::LongLong)));
    upsert.bindValue(11, nullable(item.lastError));
    upsert.bindValue(12, item.failureKind ? QVariant(Failure::code(*item.failureKind))
                                          : QVariant(QMetaType(QMetaType::QString)));
    upsert.bindValue(13, item.httpStatus ? QVariant(*item.httpStatus) : QVariant(QMetaType(QMetaType::Int)));
    const std::optional<UploadDestination>& destination = item.destination;
    upsert.bindValue(
        14, nullable(destination ? std::optional<QString>(destination->target.linkId) : std::nullopt));
    upsert.bindValue(15, nullable(destination ? destination->linkTitle : std::nullopt));
    upsert.bindValue(16, nullable(destination ? destination->target.albumId : std::nullopt));
    upsert.bindValue(17, nullable(destination ? destination->albumTitle : std::nullopt));
    upsert.bindValue(
        18, item.uploadUrl.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(item.uploadUrl));
    upsert.bindValue(19, mediaTypeForFileName(item.fileName) == MediaType::Video ? 1 : 0);
    upsert.bindValue(20, item.sentLongSide);
    upsert.bindValue(21, item.sentBytes);
    upsert.bindValue(22, item.sendOriginal ? 1 : 0);
    if (!upsert.exec()) {
        lastError_ = upsert.lastError().text();
        return false;
    }
    return true;
}

// Replaces the row of the same path, link and album. A file sent as one version and later as a
// second is known by the second alone.
bool UploadQueueDatabase::record(const Arrival& arrival) {
    QSqlQuery& ledger = prepared(QStringLiteral(
        "INSERT OR REPLACE INTO ledger (local_path, link_id, album_id, size, modified_ms, uploaded_us, "
        "content_digest) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    ledger.bindValue(0, arrival.localPath);
    ledger.bindValue(1, arrival.target.linkId);
    ledger.bindValue(2, arrival.target.albumId.value_or(QStringLiteral("")));  // empty, not NULL
    ledger.bindValue(3, arrival.sizeBytes);
    ledger.bindValue(4, arrival.modifiedMs);
    ledger.bindValue(5, micros(arrival.at));
    ledger.bindValue(
        6, arrival.digest.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(arrival.digest));
    if (!ledger.exec()) {
        lastError_ = ledger.lastError().text();
        return false;
    }
    return true;
}

bool UploadQueueDatabase::merge(const QString& otherPath, TimePoint now, bool into) {
    // An open transaction is committed first, since mergeSchemas begins its own and the detach
    // could not run inside one. With into true, ours goes there; with false, theirs comes here.
    if (inTransaction_ && !commit()) {
        return false;
    }
    statements_.clear();  // no statement may hold the connection while another file is attached
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    const QString main = QStringLiteral("main");
    const QString other = QStringLiteral("other");
    return withAttached(db, otherPath, &lastError_, [&] {
        return mergeSchemas(db, into ? main : other, into ? other : main, now, &lastError_);
    });
}

bool UploadQueueDatabase::mergeFrom(const QString& otherPath, TimePoint now) {
    return merge(otherPath, now, false);
}

bool UploadQueueDatabase::mergeInto(const QString& otherPath, TimePoint now) {
    return merge(otherPath, now, true);
}

std::optional<UploadQueueItem> UploadQueueDatabase::find(const QString& id) const {
    static const QString statement = QStringLiteral("SELECT %1 FROM items WHERE id = ?").arg(kItemColumns);
    QSqlQuery& query = prepared(statement);
    query.bindValue(0, id);
    // An unknown id, a state this version does not know and a failed read all give nothing; the
    // last is logged.
    std::optional<UploadQueueItem> item = read(query) && query.next() ? itemOf(query) : std::nullopt;
    // Resets the cached statement, so it holds no read open until its next use.
    query.finish();
    return item;
}

// Walks the items of one order. values fill the question marks of its text: none for the queued
// ones, one for a path or a due time, two for link and album. visit ends the walk by returning
// false, and a negative limit means no limit. The item it gets is a copy, so changes to it reach
// the database through write().
void UploadQueueDatabase::forEach(Order order, std::initializer_list<QVariant> values,
                                  const std::function<bool(UploadQueueItem&)>& visit, int limit) const {
    static const auto statements = [] {
        std::array<QString, static_cast<std::size_t>(Order::DueHolds) + 1> all;
        for (std::size_t each = 0; each < all.size(); ++each) {
            all[each] = QStringLiteral("SELECT %1 FROM items %2")
                            .arg(kItemColumns, orderOf(static_cast<Order>(each)));
        }
        return all;
    }();
    // Calls for the same order share one statement, so visit must not walk that order again or
    // commit: the first would restart this query, the second finish it, and the loop would lose
    // its place.
    QSqlQuery& query = prepared(statements[static_cast<std::size_t>(order)]);
    int position = 0;
    for (const QVariant& value : values) {
        query.bindValue(position++, value);
    }
    if (read(query)) {
        int visited = 0;
        // The limit is tested before next(), so no row is fetched in vain. Rows of unknown states
        // do not count: with a limit of 2 and such a row in between, two items are still visited.
        while ((limit < 0 || visited < limit) && query.next()) {
            std::optional<UploadQueueItem> item = itemOf(query);
            if (!item) {
                continue;  // a state this version does not know: left alone
            }
            ++visited;
            if (!visit(*item)) {
                break;
            }
        }
    }
    query.finish();
}

// The next moment something falls due, a retry or the end of a hold. A part that finds nothing
// gives NULL, which the outer MIN skips: retries at 500 and 900 and a hold until 700 give 500.
// NULL overall means nothing waits for a time.
std::optional<TimePoint> UploadQueueDatabase::earliestRetry() const {
    QSqlQuery& query = prepared(QStringLiteral(
        "SELECT MIN(due) FROM (SELECT MIN(next_retry_us) AS due FROM items WHERE status = 3 AND "
        "next_retry_us IS NOT NULL UNION ALL SELECT MIN(next_retry_us) FROM items WHERE status = 8)"));
    std::optional<TimePoint> earliest;
    if (read(query) && query.next() && !query.value(0).isNull()) {
        earliest = timeOf(query.value(0));
    }
    query.finish();
    return earliest;
}

// Not taken from counts, whose row for state 3 includes failures without a retry time. The partial
// index holds just those with one.
int UploadQueueDatabase::retryingCount() const {
    QSqlQuery& query = prepared(QStringLiteral(
        "SELECT COUNT(*) FROM items INDEXED BY items_retry WHERE status = 3 AND next_retry_us IS NOT NULL"));
    const int count = read(query) && query.next() ? query.value(0).toInt() : 0;
    query.finish();
    return count;
}

bool UploadQueueDatabase::holdsCopyElsewhere(const QByteArray& localPath, qint64 sizeBytes,
                                             qint64 modifiedMs) const {
    // IS matters for a failure without a kind: with = the comparison would give NULL, its NOT
    // would be NULL too, and the row would drop out. With IS it is false and the item counts as a
    // copy.
    return exists(QStringLiteral("SELECT 1 FROM items WHERE size = ? AND modified_ms = ? AND local_path <> ? "
                                 "AND status <> 4 AND NOT (status = 3 AND failure_kind IS ?) LIMIT 1"),
                  {sizeBytes, modifiedMs, localPath, Failure::code(FailureKind::FileGone)});
}

// Reads the small table the triggers keep, so the cost does not grow with the queue. States beyond
// the arrays are passed over.
UploadQueueDatabase::Tally UploadQueueDatabase::tally() const {
    Tally tally;
    QSqlQuery& query = prepared(QStringLiteral("SELECT status, items, bytes FROM counts"));
    if (read(query)) {
        while (query.next()) {
            const int status = query.value(0).toInt();
            if (status >= 0 && status < static_cast<int>(tally.count.size())) {
                tally.count[static_cast<std::size_t>(status)] = query.value(1).toInt();
                tally.bytes[static_cast<std::size_t>(status)] = query.value(2).toLongLong();
            }
        }
    }
    query.finish();
    return tally;
}

bool UploadQueueDatabase::ledgerHas(const QByteArray& localPath, const UploadTarget& target, qint64 sizeBytes,
                                    qint64 modifiedMs) const {
    // The primary key gives at most one row, so the version is compared here. A row with size 500
    // and time 20 does not cover the same path at 500 and 30.
    QSqlQuery& query = prepared(QStringLiteral(
        "SELECT size, modified_ms FROM ledger WHERE local_path = ? AND link_id = ? AND album_id = ?"));
    query.bindValue(0, localPath);
    query.bindValue(1, target.linkId);
    // A null QString would be bound as NULL, and album_id = NULL matches no row. The literal is
    // empty but not null, as record() stores it.
    query.bindValue(2, target.albumId.value_or(QStringLiteral("")));
    const bool has = read(query) && query.next() && query.value(0).toLongLong() == sizeBytes &&
                     query.value(1).toLongLong() == modifiedMs;
    query.finish();
    return has;
}

// Needs no digest, so it can be asked first: after a no, reading the file for its digest could not
// turn up a copy.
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
    // An empty digest means the content is not known, which must not count as a match.
    if (digest.isEmpty()) {
        return false;
    }
    return exists(QStringLiteral("SELECT 1 FROM ledger WHERE link_id = ? AND album_id = ? AND size = ? "
                                 "AND content_digest = ? LIMIT 1"),
                  {target.linkId, target.albumId.value_or(QStringLiteral("")), sizeBytes, digest});
}

// The values fill the question marks of sql in order. A failed read is logged and counts as no.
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

// Compiles one statement per text, at first use. Pass fixed texts and bind the values, or the
// cache grows with each variation. The reference holds until close() or merge() clears the cache,
// so do not keep it across begin(), which may reopen the file. A text SQLite cannot compile shows
// up as a failed exec().
QSqlQuery& UploadQueueDatabase::prepared(const QString& sql) const {
    std::unique_ptr<QSqlQuery>& statement = statements_[sql];
    if (!statement) {
        statement = std::make_unique<QSqlQuery>(QSqlDatabase::database(connectionName_, false));
        statement->setForwardOnly(true);  // rows are read once: none is copied into a cache
        statement->prepare(sql);
    }
    return *statement;
}

// Runs a query for the const readers. The failure goes to the log and not to lastError_; callers
// go on as if there were no rows.
bool UploadQueueDatabase::read(QSqlQuery& query) const {
    if (!query.exec()) {
        qCWarning(lcDatabase, "The queue file could not be read: %s", qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

}  // namespace quillmora
