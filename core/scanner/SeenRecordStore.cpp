/*
 * Keeps the record of seen files in two SQLite tables: seen has a row per file, seen_scope the one
 * row that says what those files belong to. save and load each work through a Connection that
 * lives for the call. A whole save deletes the scope row first and writes it back last, and load
 * hands out rows only under a matching scope, so an unfinished record is not taken for a complete
 * one. A save of changes leaves the scope row alone. adoptRecordFile passes a record from the
 * older binary file through the same save.
 */
#include "scanner/SeenRecordStore.h"

#include <QAtomicInteger>
#include <QDataStream>
#include <QFile>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <limits>
#include <vector>

#include "common/PrivateFiles.h"

namespace quillmora {

namespace {

Q_LOGGING_CATEGORY(lcRecord, "quillmora.scanner")

constexpr int kRowsPerPart = 100;
// Longer than SQLite's first waits for a lock (1 ms, then 2 ms): a commit waiting on the UI thread
// gets its turn between two parts.
constexpr unsigned long kPauseBetweenPartsMs = 4;

// A connection of its own for one call, to the file as it is: `mode=rw` never makes a new, empty file
// where the queue's was removed (the queue writes it anew itself, with all it holds).
class Connection {
public:
    explicit Connection(const QString& path) {
        static QAtomicInteger<quint64> counter;
        name_ = QStringLiteral("quillmora-seen-%1").arg(counter.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        // The path goes in as an encoded file URL, so a "?" or "#" in a folder's name is not read
        // as the start of the query. QSQLITE_OPEN_URI makes SQLite take mode=rw from it.
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=rw"));
        if (PrivateFiles::isLink(path)) {
            qCWarning(lcRecord,
                      "The queue file %s is a symbolic link; the watch record is neither read nor written",
                      qPrintable(path));
            return;
        }
        open_ = db.open() && QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        if (!open_) {
            qCWarning(lcRecord, "The watch record in %s cannot be used: %s", qPrintable(path),
                      qPrintable(db.lastError().text()));
        }
    }
    // removeDatabase expects that no handle or query on this name is left, so the handle used for
    // closing is a temporary, gone before the next line. For the same reason a caller declares its
    // Connection before its queries: locals are destroyed in reverse order.
    ~Connection() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return open_; }
    // The false keeps the lookup from opening a connection that is closed.
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

    // Logs the query's error, undoes the part in progress and returns false, so that save can
    // return the result directly. Outside a transaction the rollback has nothing to undo.
    bool failed(const QSqlQuery& query) const {
        qCWarning(lcRecord, "The watch record could not be written: %s",
                  qPrintable(query.lastError().text()));
        QSqlDatabase handle = db();
        handle.rollback();
        return false;
    }

private:
    QString name_;
    bool open_ = false;
};

// The record file of the app's earlier versions.
std::optional<std::pair<QByteArray, SeenFiles>> readRecordFile(const QString& path) {
    // These values and the reading order below match what SeenListingFile::save writes; a change
    // to one side has to be made on the other.
    constexpr quint32 kMagic = 0x514D534C;  // "QMSL"
    constexpr quint32 kVersion = 1;
    QFile file(path);
    if (PrivateFiles::isLink(path) || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint32 version = 0;
    quint64 count = 0;
    QByteArray scope;
    in >> magic >> version >> scope >> count;
    // Entries are at least 20 bytes: a count beyond what the file holds is damage, not a size to reserve.
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion ||
        count > static_cast<quint64>(file.size()) / 20) {
        return std::nullopt;
    }
    SeenFiles files;
    files.reserve(static_cast<qsizetype>(count));
    for (quint64 i = 0; i < count; ++i) {
        QByteArray key;
        SeenFile seen;
        in >> key >> seen.sizeBytes >> seen.modifiedMs;
        if (in.status() != QDataStream::Ok) {
            return std::nullopt;
        }
        files.insert(key, seen);
    }
    return std::make_pair(std::move(scope), std::move(files));
}

}  // namespace

// A name found in `files` is inserted or replaced, one not found there is deleted: with names {a,
// b} and only a in `files`, a's row is written and b's goes. When a query fails, its own part is
// rolled back and the parts committed before it stay.
bool SeenRecordStore::save(const QString& databasePath, const Changes& changes) {
    Connection connection(databasePath);
    if (!connection.isOpen()) {
        return false;
    }
    QSqlDatabase db = connection.db();
    QSqlQuery put(db);
    QSqlQuery drop(db);
    if (!put.prepare(
            QStringLiteral("INSERT OR REPLACE INTO seen (name, size, modified_ms) VALUES (?, ?, ?)")) ||
        !drop.prepare(QStringLiteral("DELETE FROM seen WHERE name = ?"))) {
        // The condition stops at the first prepare that fails, so an error on put is the one to
        // report; otherwise it is drop's.
        return connection.failed(put.lastError().isValid() ? put : drop);
    }
    // Without anyone to make room for (the run's end), everything goes in one part.
    const qsizetype part = changes.yieldBetweenParts ? kRowsPerPart : std::numeric_limits<int>::max();
    // A whole record: first no record at all, and the old rows gone a part at a time.
    if (changes.whole) {
        QSqlQuery clear(db);
        if (!clear.exec(QStringLiteral("DELETE FROM seen_scope"))) {
            return connection.failed(clear);
        }
        // Each DELETE commits by itself, which frees the file between parts. With 250 old rows and
        // parts of 100 it removes 100, 100 and 50, and a fourth pass that affects no row ends the
        // loop.
        do {
            if (changes.yieldBetweenParts) {
                QThread::msleep(kPauseBetweenPartsMs);
            }
            if (!clear.exec(QStringLiteral("DELETE FROM seen WHERE name IN (SELECT name FROM seen LIMIT %1)")
                                .arg(part))) {
                return connection.failed(clear);
            }
        } while (clear.numRowsAffected() > 0);
    }
    // A vector, because the parts below are cut out by index.
    std::vector<QByteArray> names;
    if (changes.whole) {
        names.reserve(static_cast<size_t>(changes.files.size()));
        for (auto it = changes.files.cbegin(); it != changes.files.cend(); ++it) {
            names.push_back(it.key());
        }
    } else {
        names.assign(changes.names.cbegin(), changes.names.cend());
    }
    for (size_t from = 0; from < names.size(); from += static_cast<size_t>(part)) {
        if (from > 0 && changes.yieldBetweenParts) {
            QThread::msleep(kPauseBetweenPartsMs);
        }
        if (!db.transaction()) {
            qCWarning(lcRecord, "The watch record could not be written: %s",
                      qPrintable(db.lastError().text()));
            return false;
        }
        // With 250 names in parts of 100 the ranges are 0 to 100, 100 to 200 and 200 to 250, the
        // end not included.
        const size_t to = std::min(names.size(), from + static_cast<size_t>(part));
        for (size_t i = from; i < to; ++i) {
            const auto seen = changes.files.constFind(names[i]);
            // A whole save took its names from `files` itself, so only a save of changes gets to
            // drop.
            QSqlQuery& query = seen == changes.files.cend() ? drop : put;
            query.bindValue(0, names[i]);
            if (seen != changes.files.cend()) {
                query.bindValue(1, seen->sizeBytes);
                query.bindValue(2, seen->modifiedMs);
            }
            if (!query.exec()) {
                return connection.failed(query);
            }
        }
        if (!db.commit()) {
            qCWarning(lcRecord, "The watch record could not be written: %s",
                      qPrintable(db.lastError().text()));
            return false;
        }
    }
    if (changes.whole) {
        // Last of all: from this row on, load accepts the rows above as a finished record.
        QSqlQuery scope(db);
        scope.prepare(QStringLiteral("INSERT OR REPLACE INTO seen_scope (id, scope) VALUES (1, ?)"));
        scope.addBindValue(changes.scope);
        if (!scope.exec()) {
            return connection.failed(scope);
        }
    }
    return true;
}

// A record of another scope comes back with its scope but without files, which tells it apart from
// no record at all. A matching record without rows gives an empty listing, not an absent one.
std::optional<SeenRecordStore::Loaded> SeenRecordStore::load(const QString& databasePath,
                                                             const QByteArray& scope) {
    Connection connection(databasePath);
    if (!connection.isOpen()) {
        return std::nullopt;
    }
    QSqlDatabase db = connection.db();
    // One read transaction: the record as one write left it, never half of the next.
    db.transaction();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT scope FROM seen_scope WHERE id = 1"))) {
        db.rollback();
        return std::nullopt;
    }
    Loaded loaded;
    if (query.next()) {
        loaded.scope = query.value(0).toByteArray();
    }
    // An absent scope equals no byte array, not even an empty one.
    if (loaded.scope == scope) {
        SeenFiles files;
        if (!query.exec(QStringLiteral("SELECT name, size, modified_ms FROM seen"))) {
            db.rollback();
            return std::nullopt;
        }
        while (query.next()) {
            files.insert(query.value(0).toByteArray(),
                         SeenFile{query.value(1).toLongLong(), query.value(2).toLongLong(), 0});
        }
        loaded.files = std::move(files);
    }
    // Nothing was written; this only ends the read transaction.
    db.rollback();
    return loaded;
}

void SeenRecordStore::adoptRecordFile(const QString& recordPath, const QString& databasePath) {
    // QFile::exists follows a link and reports one with a missing target as absent, hence the
    // second question.
    if (!QFile::exists(recordPath) && !PrivateFiles::isLink(recordPath)) {
        return;
    }
    std::optional<std::pair<QByteArray, SeenFiles>> record = readRecordFile(recordPath);
    if (record) {
        // Whole, and with pauses between the parts; the names stay empty, as a whole save does not
        // use them.
        Changes changes{record->first, std::move(record->second), {}, true, true};
        if (!save(databasePath, changes)) {
            return;  // tried again at the next start
        }
    } else {
        qCWarning(lcRecord, "The watch record %s cannot be read; the next start takes a new one",
                  qPrintable(recordPath));
    }
    // Reached after a successful save and also for a record that cannot be read, which would
    // otherwise be tried again at each start. Of a link, the link itself is removed and not its
    // target.
    QFile::remove(recordPath);
}

}  // namespace quillmora
