#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <optional>
#include <thread>

#include "queue/UploadQueueDatabase.h"
#include "queue/UploadQueueRepository.h"
#include "support/FilesCannotGrow.h"
#include "support/ManualClock.h"

using namespace quillmora;
using namespace quillmora::test;
using namespace std::chrono;

// The real SQLite file in a temporary folder: what one run writes is what the next one reads.
class TestUploadQueueDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Shared by every queue a test opens, so time carries on across a restart; init() replaces it
    // for the next test.
    std::shared_ptr<ManualClock> clock;

    QString file() const { return dir.filePath(QStringLiteral("queue.sqlite")); }

    // As the app opens it: the file readied, then the queue works on it.
    std::unique_ptr<UploadQueueRepository> openQueue() {
        if (!UploadQueueDatabase::prepare(file(), clock->now()).usable) {
            return nullptr;
        }
        auto queue = std::make_unique<UploadQueueRepository>(clock);
        queue->attachStore(std::make_unique<UploadQueueDatabase>(file()));
        return queue;
    }

    // The file's rows in the order they came, as "name:state", read with a connection of its own.
    QStringList storedRows(const QString& path = {}) const {
        QStringList rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            db.setDatabaseName(path.isEmpty() ? file() : path);
            if (db.open()) {
                QSqlQuery query(db);
                query.exec(QStringLiteral("SELECT file_name, status FROM items ORDER BY seq"));
                while (query.next()) {
                    rows << query.value(0).toString() + QLatin1Char(':') +
                                toString(static_cast<UploadStatus>(query.value(1).toInt()))
                                    .section(QLatin1Char('.'), 1);
                }
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        return rows;
    }

    // Settling, then found ready.
    static void addQueued(UploadQueueRepository& queue, const QString& name, qint64 size, qint64 mtime) {
        add(queue, name, size, mtime);
        queue.markQueued(QStringLiteral("/w/%1|%2|%3").arg(name).arg(size).arg(mtime));
    }

    // The id is path, size and time joined by "|": "a.jpg", 2000, 1 gives "/w/a.jpg|2000|1", the
    // form the tests spell out. Another size or time for the same name is therefore a new item.
    static void add(UploadQueueRepository& queue, const QString& name, qint64 size, qint64 mtime) {
        const QString path = QStringLiteral("/w/") + name;
        queue.enqueue(path + QStringLiteral("|%1|%2").arg(size).arg(mtime), path, name, size, mtime);
    }

private Q_SLOTS:
    void init() {
        QVERIFY(dir.isValid());
        // SQLite keeps its write-ahead journal and the index to it in two files beside the
        // database. All three must go, as a journal left behind belongs to a database that no
        // longer exists.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            QFile::remove(file() + QLatin1StringView(suffix));
        }
        // Some tests count the files set aside, so those of earlier tests must not remain.
        for (const QString& broken :
             QDir(dir.path()).entryList({QStringLiteral("*.broken-*"), QStringLiteral("*.replaced-*")})) {
            QFile::remove(dir.filePath(broken));
        }
        clock = std::make_shared<ManualClock>();
    }

    void everyStateSurvivesARestart() {
        const UploadTarget target{QStringLiteral("gala"), QStringLiteral("party")};
        {
            auto queue = openQueue();
            QVERIFY(queue);
            addQueued(*queue, QStringLiteral("a.jpg"), 2000, 1);
            addQueued(*queue, QStringLiteral("b.jpg"), 2000, 1);
            addQueued(*queue, QStringLiteral("c.jpg"), 2000, 1);
            add(*queue, QStringLiteral("d.jpg"), 2000, 1);
            add(*queue, QStringLiteral("d.jpg"), 3000, 2);  // a newer version replaces the settling one
            const UploadDestination gala{target, QStringLiteral("Gala"), QStringLiteral("Party")};
            queue->enqueue(QStringLiteral("/w/e.jpg|10|1"), QStringLiteral("/w/e.jpg"),
                           QStringLiteral("e.jpg"), 10, 1, {}, gala);
            queue->markQueued(QStringLiteral("/w/e.jpg|10|1"));
            queue->markUploading(QStringLiteral("/w/a.jpg|2000|1"));
            queue->markDone(QStringLiteral("/w/a.jpg|2000|1"), target);
            queue->markUploading(QStringLiteral("/w/b.jpg|2000|1"));  // the app dies mid-upload
            queue->markUploading(QStringLiteral("/w/c.jpg|2000|1"));
            queue->markFailed(QStringLiteral("/w/c.jpg|2000|1"),
                              Failure{FailureKind::ServerError, 503, QStringLiteral("HTTP 503")});
            QVERIFY(!queue->storageProblem());
        }
        clock->advance(seconds(3));
        auto queue = openQueue();
        QVERIFY(queue);
        QCOMPARE(queue->size(), 6);
        const auto a = queue->item(QStringLiteral("/w/a.jpg|2000|1"));
        QVERIFY(a && a->status == UploadStatus::Done);
        const auto b = queue->item(QStringLiteral("/w/b.jpg|2000|1"));
        QVERIFY(b && b->status == UploadStatus::Settling);  // its file is looked at again
        QCOMPARE(b->attempts, 1);
        QVERIFY(!b->destination);
        const auto c = queue->item(QStringLiteral("/w/c.jpg|2000|1"));
        QVERIFY(c && c->status == UploadStatus::Failed);
        QCOMPARE(c->failure(), (Failure{FailureKind::ServerError, 503, QStringLiteral("HTTP 503")}));
        QCOMPARE(c->attempts, 1);
        QVERIFY(c->nextRetryAt && *c->nextRetryAt == c->updatedAt + seconds(10));
        QVERIFY(queue->item(QStringLiteral("/w/d.jpg|2000|1"))->status == UploadStatus::Superseded);
        QVERIFY(queue->item(QStringLiteral("/w/d.jpg|3000|2"))->status == UploadStatus::Settling);
        const auto e = queue->item(QStringLiteral("/w/e.jpg|10|1"));
        QVERIFY(e && e->status == UploadStatus::Queued);
        QVERIFY(e->destination == (std::optional<UploadDestination>(
                                      {target, QStringLiteral("Gala"), QStringLiteral("Party")})));
        QCOMPARE(queue->counters(), (UploadCounters{3, 0, 1, 1}));
        QCOMPARE(queue->nextProcessableItem()->fileName, QStringLiteral("e.jpg"));
        QVERIFY(queue->wasUploaded("/w/a.jpg", target, 2000, 1));
        QVERIFY(!queue->wasUploaded("/w/a.jpg", target, 2000, 2));
        QVERIFY(!queue->wasUploaded("/w/a.jpg", UploadTarget{QStringLiteral("gala"), std::nullopt}, 2000, 1));
    }

    // New files are written together at the end of the event loop's turn, or with the next write that
    // cannot wait, whichever comes first: a burst costs one commit, and nothing overtakes them.
    void newItemsAreStoredByTheEndOfTheTurn() {
        auto queue = openQueue();
        QVERIFY(queue);
        const auto stored = [this] { return storedRows(); };
        add(*queue, QStringLiteral("a.jpg"), 1, 1);
        add(*queue, QStringLiteral("b.jpg"), 1, 1);
        queue->markQueued(QStringLiteral("/w/b.jpg|1|1"));  // found ready: it waits for the turn's end too
        QCOMPARE(stored(), QStringList());
        queue->markUploading(QStringLiteral("/w/b.jpg|1|1"));
        QCOMPARE(stored(), (QStringList{"a.jpg:settling", "b.jpg:uploading"}));
        add(*queue, QStringLiteral("c.jpg"), 1, 1);
        QTRY_COMPARE(stored().size(), 3);
        QVERIFY(!queue->storageProblem());
    }

    // A file of the release before failures had kinds: its rows get the kind of the pipeline's own fixed
    // texts; any other text stays a failure of no known kind, shown as it is.
    void failuresOfAnOlderFileGetTheirKind() {
        {
            // The scope makes sure that db and sql are gone before removeDatabase() is called; Qt
            // requires that no object still uses a connection when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
            db.setDatabaseName(file());
            QVERIFY(db.open());
            QSqlQuery sql(db);
            // The error is kept only as text in this form: there is no column for a failure kind
            // or an HTTP status.
            QVERIFY(sql.exec(QStringLiteral(
                "CREATE TABLE items (seq INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, path TEXT NOT NULL, "
                "local_path BLOB NOT NULL, file_name TEXT NOT NULL, size INTEGER NOT NULL, modified_ms "
                "INTEGER "
                "NOT NULL, status INTEGER NOT NULL, attempts INTEGER NOT NULL, created_us INTEGER NOT NULL, "
                "updated_us INTEGER NOT NULL, next_retry_us INTEGER, last_error TEXT)")));
            QVERIFY(sql.exec(QStringLiteral(
                "CREATE TABLE ledger (local_path BLOB NOT NULL, link_id TEXT NOT NULL, album_id TEXT NOT "
                "NULL, "
                "size INTEGER NOT NULL, modified_ms INTEGER NOT NULL, uploaded_us INTEGER NOT NULL, "
                "PRIMARY KEY (local_path, link_id, album_id)) WITHOUT ROWID")));
            const qint64 now = duration_cast<microseconds>(clock->now().time_since_epoch()).count();
            // Both rows are failed items (status 3) with one attempt and no retry time. They
            // differ in path and error text, so the kind can come only from the text.
            QVERIFY(
                sql.exec(QStringLiteral("INSERT INTO items VALUES "
                                        "(1, '/w/a.jpg|2000|1', '/w/a.jpg', X'2F772F612E6A7067', 'a.jpg', "
                                        "2000, 1, 3, 1, %1, %1, NULL, 'File not ready (timeout).'), "
                                        "(2, '/w/b.jpg|2000|1', '/w/b.jpg', X'2F772F622E6A7067', 'b.jpg', "
                                        "2000, 1, 3, 1, %1, %1, NULL, 'ServiceRequestError [unknown]: x')")
                             .arg(now)));
            // Without this the file would carry SQLite's default user_version of 0.
            QVERIFY(sql.exec(QStringLiteral("PRAGMA user_version=1")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("v1"));
        auto queue = openQueue();
        QVERIFY(queue);
        const auto a = queue->item(QStringLiteral("/w/a.jpg|2000|1"));
        QVERIFY(a && a->status == UploadStatus::Failed);
        QCOMPARE(a->failureKind, FailureKind::FileNotReady);
        const auto b = queue->item(QStringLiteral("/w/b.jpg|2000|1"));
        QVERIFY(b && b->failure());
        QCOMPARE(b->failure()->kind, FailureKind::Other);
        QCOMPARE(b->lastError, QStringLiteral("ServiceRequestError [unknown]: x"));
    }

    // A file of the release before the file was the queue's only index (schema 6) is carried over once:
    // its items keep their states and order, videos are told apart again, the counts are right from
    // the start, and its ledger still answers.
    void aFileOfTheReleaseBeforeIsCarriedOver() {
        const qint64 now = duration_cast<microseconds>(clock->now().time_since_epoch()).count();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v6"));
            db.setDatabaseName(file());
            QVERIFY(db.open());
            QSqlQuery sql(db);
            QVERIFY(sql.exec(QStringLiteral(
                "CREATE TABLE items (seq INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, path TEXT NOT NULL, "
                "local_path BLOB NOT NULL, file_name TEXT NOT NULL, size INTEGER NOT NULL, modified_ms "
                "INTEGER "
                "NOT NULL, status INTEGER NOT NULL, attempts INTEGER NOT NULL, created_us INTEGER NOT NULL, "
                "updated_us INTEGER NOT NULL, next_retry_us INTEGER, last_error TEXT, failure_kind TEXT, "
                "http_status INTEGER, link_id TEXT, link_title TEXT, album_id TEXT, album_title TEXT, "
                "upload_url TEXT)")));
            QVERIFY(sql.exec(QStringLiteral(
                "CREATE TABLE ledger (local_path BLOB NOT NULL, link_id TEXT NOT NULL, album_id TEXT NOT "
                "NULL, "
                "size INTEGER NOT NULL, modified_ms INTEGER NOT NULL, uploaded_us INTEGER NOT NULL, "
                "content_digest BLOB, PRIMARY KEY (local_path, link_id, album_id)) WITHOUT ROWID")));
            QVERIFY(sql.exec(QStringLiteral("CREATE INDEX items_finished ON items(status, updated_us)")));
            QVERIFY(
                sql.exec(QStringLiteral("INSERT INTO items VALUES "
                                        "(1, '/w/clip.MOV|300|1', '/w/clip.MOV', CAST('/w/clip.MOV' AS "
                                        "BLOB), 'clip.MOV', 300, 1, 0, 0, %1, %1, NULL, NULL, NULL, NULL, "
                                        "'gala', 'Gala', NULL, NULL, NULL), "
                                        "(2, '/w/a.jpg|100|1', '/w/a.jpg', CAST('/w/a.jpg' AS BLOB), "
                                        "'a.jpg', 100, 1, 0, 0, %1, %1, NULL, NULL, NULL, NULL, NULL, NULL, "
                                        "NULL, NULL, NULL), "
                                        "(3, '/w/sent.jpg|200|1', '/w/sent.jpg', CAST('/w/sent.jpg' AS "
                                        "BLOB), 'sent.jpg', 200, 1, 2, 1, %1, %1, NULL, NULL, NULL, NULL, "
                                        "NULL, NULL, NULL, NULL, NULL), "
                                        "(4, '/w/b.jpg|400|1', '/w/b.jpg', CAST('/w/b.jpg' AS BLOB), "
                                        "'b.jpg', 400, 1, 1, 1, %1, %1, NULL, NULL, NULL, NULL, NULL, NULL, "
                                        "NULL, NULL, 'https://up.example/b')")
                             .arg(now)));
            QVERIFY(sql.exec(
                QStringLiteral(
                    "INSERT INTO ledger VALUES (CAST('/w/sent.jpg' AS BLOB), 'gala', '', 200, 1, %1, "
                    "X'11111111111111111111111111111111')")
                    .arg(now)));
            QVERIFY(sql.exec(QStringLiteral("PRAGMA user_version=6")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("v6"));
        auto queue = openQueue();
        QVERIFY(queue);
        // The one that was uploading when that run ended settles again; its URL stays for the retry.
        QCOMPARE(queue->counters(), (UploadCounters{3, 0, 1, 0}));
        QCOMPARE(queue->bytesLeft(), 800);
        QCOMPARE(queue->item(QStringLiteral("/w/b.jpg|400|1"))->uploadUrl,
                 QStringLiteral("https://up.example/b"));
        QCOMPARE(queue->nextQueuedItem()->fileName, QStringLiteral("clip.MOV"));
        QCOMPARE(queue->nextQueuedItem()->destination->target.linkId, QStringLiteral("gala"));
        queue->setPhotosFirst(true);
        QCOMPARE(queue->nextQueuedItem()->fileName, QStringLiteral("a.jpg"));
        const UploadTarget gala{QStringLiteral("gala"), std::nullopt};
        QVERIFY(queue->wasUploaded("/w/sent.jpg", gala, 200, 1));
        QVERIFY(queue->containsContent(gala, 200, QByteArray(16, '\x11')));
        queue.reset();
        QVERIFY(UploadQueueDatabase::prepare(file(), clock->now())
                    .usable);  // once: the second start has nothing to do
        QCOMPARE(storedRows(),
                 (QStringList{"clip.MOV:queued", "a.jpg:queued", "sent.jpg:done", "b.jpg:settling"}));
    }

    // Finished items are known: the same file reported again is not queued, the recent list, the
    // counters, the item and the ledger answer, in this run and the next.
    void finishedItemsAreAskedOfTheFile() {
        const UploadTarget target{QStringLiteral("gala"), std::nullopt};
        const auto id = [](int i) { return QStringLiteral("/w/p%1.jpg|2000|1").arg(i); };
        {
            auto queue = openQueue();
            QVERIFY(queue);
            for (int i = 0; i < 30; ++i) {
                addQueued(*queue, QStringLiteral("p%1.jpg").arg(i), 2000, 1);
                clock->advance(std::chrono::seconds(1));
                queue->markUploading(id(i));
                queue->markDone(id(i), target, QByteArray(16, static_cast<char>(i + 1)));
            }
            add(*queue, QStringLiteral("waiting.jpg"), 2000, 1);
            QCOMPARE(queue->size(), 31);
            QCOMPARE(queue->counters().done, 30);
            const QList<UploadQueueItem> recent = queue->recentItems();
            QCOMPARE(recent.size(), UploadQueueRepository::kRecentItemsLimit);
            QCOMPARE(recent[0].fileName, QStringLiteral("waiting.jpg"));
            QCOMPARE(recent[1].id, id(29));
            QCOMPARE(recent.last().id, id(11));
            const std::optional<UploadQueueItem> first = queue->item(id(0));
            QVERIFY(first && first->status == UploadStatus::Done);
            add(*queue, QStringLiteral("p0.jpg"), 2000, 1);
            QCOMPARE(queue->size(), 31);
            QCOMPARE(queue->counters().queued, 1);
            QVERIFY(queue->wasUploaded("/w/p0.jpg", target, 2000, 1));
            QVERIFY(!queue->wasUploaded("/w/p0.jpg", target, 2000, 2));
            QVERIFY(queue->hasContentOfSize(target, 2000));
            QVERIFY(queue->containsContent(target, 2000, QByteArray(16, '\x01')));
            QVERIFY(!queue->containsContent(target, 2000, QByteArray(16, '\x7f')));
        }
        auto queue = openQueue();
        QVERIFY(queue);
        QCOMPARE(queue->size(), 31);
        QCOMPARE(queue->counters().done, 30);
        QCOMPARE(queue->counters().queued, 1);
        QCOMPARE(queue->recentItems()[1].id, id(29));
        QVERIFY(queue->wasUploaded("/w/p0.jpg", target, 2000, 1));
    }

    void finishedItemsAreDroppedAfterTwoWeeks() {
        {
            auto queue = openQueue();
            addQueued(*queue, QStringLiteral("old.jpg"), 2000, 1);
            queue->markUploading(QStringLiteral("/w/old.jpg|2000|1"));
            queue->markDone(QStringLiteral("/w/old.jpg|2000|1"), UploadTarget{QStringLiteral("e"), {}});
            add(*queue, QStringLiteral("waiting.jpg"), 2000, 1);
        }
        clock->advance(UploadQueueDatabase::kFinishedItemsKept + seconds(1));
        auto queue = openQueue();
        QCOMPARE(queue->size(), 1);
        QCOMPARE(queue->settlingItems(10).value(0).fileName, QStringLiteral("waiting.jpg"));
        // The ledger outlives the item: that version is still never sent again.
        QVERIFY(queue->wasUploaded("/w/old.jpg", UploadTarget{QStringLiteral("e"), {}}, 2000, 1));
    }

    void brokenFileIsSetAsideAndANewOneStarts() {
        const QByteArray garbage = QByteArray("this is not a database ") + QByteArray(5000, '\x5a');
        {
            QFile broken(file());
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write(garbage);
        }
        const UploadQueueDatabase::Prepared prepared = UploadQueueDatabase::prepare(file(), clock->now());
        QVERIFY(prepared.usable);
        QVERIFY(prepared.problem);
        QVERIFY(prepared.setAside);
        QFile kept(*prepared.setAside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), garbage);
        QVERIFY(storedRows().isEmpty());
        auto queue = openQueue();
        QVERIFY(queue);
        add(*queue, QStringLiteral("new.jpg"), 2000, 1);
        QVERIFY(!queue->storageProblem());
    }

    // A file that is not damaged is never put aside: its ledger keeps photos from going twice. Locked
    // by another program for 6 s at start, it is waited for and read whole; written by a newer version,
    // it is left as it is and this run keeps its queue in memory.
    void soundFileIsKept_data() {
        QTest::addColumn<bool>("newer");
        QTest::newRow("locked for 6 s") << false;
        QTest::newRow("written by a newer version") << true;
    }
    void soundFileIsKept() {
        QFETCH(bool, newer);
        const UploadTarget target{QStringLiteral("gala"), std::nullopt};
        {
            auto queue = openQueue();
            QVERIFY(queue);
            addQueued(*queue, QStringLiteral("sent.jpg"), 2000, 1);
            queue->markDone(QStringLiteral("/w/sent.jpg|2000|1"), target);
        }
        std::thread holder;
        if (newer) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
            db.setDatabaseName(file());
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version=99")));
            db.close();
        } else {
            std::atomic<bool> locked{false};
            holder = std::thread([this, &locked] {
                {
                    QSqlDatabase db =
                        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
                    db.setDatabaseName(file());
                    db.open();
                    QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE"));
                    locked = true;
                    std::this_thread::sleep_for(seconds(6));
                    QSqlQuery(db).exec(QStringLiteral("COMMIT"));
                    db.close();
                }
                QSqlDatabase::removeDatabase(QStringLiteral("lock"));
            });
            while (!locked) {
                std::this_thread::sleep_for(milliseconds(10));
            }
        }
        const UploadQueueDatabase::Prepared prepared = UploadQueueDatabase::prepare(file(), clock->now());
        if (holder.joinable()) {
            holder.join();
        }
        QVERIFY(!prepared.setAside);
        QVERIFY(QFile::exists(file()));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.broken-*")}).size(), 0);
        if (newer) {
            QVERIFY(!prepared.usable);
            QVERIFY(prepared.problem);
            QSqlDatabase::removeDatabase(QStringLiteral("newer"));
            return;
        }
        QVERIFY(prepared.usable);
        QCOMPARE(storedRows(), QStringList{QStringLiteral("sent.jpg:done")});
        UploadQueueRepository queue(clock);
        queue.attachStore(std::make_unique<UploadQueueDatabase>(file()));
        QVERIFY(queue.wasUploaded("/w/sent.jpg", target, 2000, 1));
    }

    // The journal is copied into the file by a worker when commits pause, not by a commit: it stays
    // bounded while commits come and go, and nothing is lost.
    void journalIsCheckpointedAsItGrows() {
        UploadQueueDatabase store(file());
        QVERIFY(store.isOpen());
        qint64 largestJournal = 0;
        int written = 0;
        for (int batch = 0; batch < 40; ++batch) {
            QVERIFY(store.begin());
            for (int i = 0; i < 500; ++i) {
                UploadQueueItem item;
                item.path = QStringLiteral("/w/%1-%2.jpg").arg(written++).arg(QString(300, QLatin1Char('x')));
                item.id = item.path + QStringLiteral("|1|1");
                item.fileName = item.path.mid(3);
                item.localPath = item.path.toUtf8();
                QVERIFY2(store.write(item), qPrintable(store.lastError()));
            }
            QVERIFY2(store.commit(), qPrintable(store.lastError()));
            if (batch % 5 == 4) {
                QTest::qWait(UploadQueueDatabase::kQuietBeforeCheckpoint.count() + 200);  // a pause
            }
            largestJournal = std::max(largestJournal, QFileInfo(file() + QStringLiteral("-wal")).size());
        }
        QVERIFY2(largestJournal < 3 * UploadQueueDatabase::kCheckpointBytes,
                 qPrintable(QString::number(largestJournal)));
        QVERIFY(QFileInfo(file()).size() > 2 * UploadQueueDatabase::kCheckpointBytes);
        QCOMPARE(storedRows().size(), written);
    }

    // A damaged file is set aside, and what can still be read of its ledger goes into the new one:
    // the versions it names are not sent again, in this run or the next.
    void damagedFileLedgerIsCarriedOver() {
        const UploadTarget target{QStringLiteral("gala"), std::nullopt};
        {
            auto queue = openQueue();
            QVERIFY(queue);
            addQueued(*queue, QStringLiteral("sent.jpg"), 2000, 1);
            queue->markDone(QStringLiteral("/w/sent.jpg|2000|1"), target, QByteArray(16, '\x11'));
            // Enough items that the file's last pages hold nothing but items.
            for (int i = 0; i < 400; ++i) {
                add(*queue, QStringLiteral("later-%1-%2.jpg").arg(i).arg(QString(40, QLatin1Char('x'))), 3000,
                    1);
            }
        }
        {
            QFile damaged(file());
            QVERIFY(damaged.open(QIODevice::ReadWrite));
            QVERIFY(damaged.seek(damaged.size() - 8192));
            damaged.write(QByteArray(8192, '\x5a'));
        }
        const UploadQueueDatabase::Prepared prepared = UploadQueueDatabase::prepare(file(), clock->now());
        QVERIFY(prepared.usable);
        QVERIFY(prepared.setAside);
        auto queue = openQueue();
        QVERIFY(queue);
        QVERIFY(queue->wasUploaded("/w/sent.jpg", target, 2000, 1));
        QVERIFY(queue->containsContent(target, 2000, QByteArray(16, '\x11')));
    }

    // A write that fails (here: the file may not grow, as on a full disk) is kept with every later
    // change and written once the file takes writes again; the next start reads all of it.
    void missedCommitsAreWrittenLater() {
        const UploadTarget target{QStringLiteral("gala"), std::nullopt};
        {
            auto queue = openQueue();
            QVERIFY(queue);
            queue->setStoreRetryInterval(milliseconds(50));
            add(*queue, QStringLiteral("a.jpg"), 2000, 1);
            queue->markQueued(QStringLiteral("/w/a.jpg|2000|1"));
            QVERIFY(!queue->storageProblem());

            FilesCannotGrow full;
            QVERIFY(full.engaged());
            queue->markUploading(QStringLiteral("/w/a.jpg|2000|1"));
            queue->markDone(QStringLiteral("/w/a.jpg|2000|1"), target, QByteArray(16, '\x22'));
            add(*queue, QStringLiteral("b.jpg"), 2000, 2);
            queue->markQueued(QStringLiteral("/w/b.jpg|2000|2"));
            QTest::qWait(200);
            const bool failed = queue->storageProblem().has_value();
            full.lift();
            QVERIFY(failed);
            QTRY_VERIFY(!queue->storageProblem());
        }
        QVERIFY(UploadQueueDatabase::prepare(file(), clock->now()).usable);
        QCOMPARE(storedRows(), (QStringList{"a.jpg:done", "b.jpg:queued"}));
        const UploadQueueDatabase stored(file());
        QVERIFY(stored.ledgerHas("/w/a.jpg", target, 2000, 1));
        QVERIFY(stored.containsContent(target, 2000, QByteArray(16, '\x22')));
    }

    // What the file does not take (its folder gone, a file in its place) goes to the journal at once,
    // which the next start writes into the file; only what the journal cannot take either would be
    // lost by ending the run (the quit asks then). Once the file takes writes, the journal goes.
    void whatTheFileDoesNotTakeGoesToTheJournal_data() {
        QTest::addColumn<bool>("journalFails");
        QTest::newRow("the journal takes it") << false;
        QTest::newRow("nothing takes it") << true;
    }
    void whatTheFileDoesNotTakeGoesToTheJournal() {
        QFETCH(bool, journalFails);
        const QString folder =
            dir.filePath(journalFails ? QStringLiteral("lost") : QStringLiteral("journaled"));
        const QString path = folder + QStringLiteral("/queue.sqlite");
        const QString journal = UploadQueueDatabase::journalPathFor(path);
        QVERIFY(QDir().mkpath(folder));
        const UploadTarget target{QStringLiteral("gala"), std::nullopt};
        {
            UploadQueueRepository queue(clock);
            queue.attachStore(std::make_unique<UploadQueueDatabase>(path));
            queue.setStoreRetryInterval(milliseconds(50));
            add(queue, QStringLiteral("a.jpg"), 2000, 1);
            queue.markQueued(QStringLiteral("/w/a.jpg|2000|1"));
            QVERIFY(!queue.storageProblem() && !queue.wouldLoseChanges());

            QVERIFY(QDir(folder).removeRecursively());
            QFile blocker(folder);  // the file cannot be written anew where it was
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            std::optional<FilesCannotGrow> full;
            if (journalFails) {
                full.emplace();
                QVERIFY(full->engaged());
            }
            queue.markUploading(QStringLiteral("/w/a.jpg|2000|1"));
            queue.markDone(QStringLiteral("/w/a.jpg|2000|1"), target, QByteArray(16, '\x33'));
            const bool failed = queue.storageProblem().has_value();
            const bool wouldLose = queue.wouldLoseChanges();
            full.reset();
            QVERIFY(failed);
            QCOMPARE(wouldLose, journalFails);
            if (!journalFails) {
                // What a start now finds (its own connection): the item done, its version in the ledger.
                const UploadQueueDatabase kept(journal);
                QVERIFY(kept.ledgerHas("/w/a.jpg", target, 2000, 1));
            }
            QVERIFY(QFile::remove(folder));
            QVERIFY(QDir().mkpath(folder));
            QTRY_VERIFY(!queue.storageProblem());
            QVERIFY(!queue.wouldLoseChanges());
            QVERIFY(!QFile::exists(journal));
        }
        QVERIFY(UploadQueueDatabase(path).ledgerHas("/w/a.jpg", target, 2000, 1));
    }

    // A journal left by a run that ended while the file took no writes is written into the file at the
    // next start (each item where it is newer), then removed.
    void aJournalLeftBehindIsWrittenIntoTheFile() {
        const UploadTarget target{QStringLiteral("gala"), std::nullopt};
        {
            auto queue = openQueue();
            QVERIFY(queue);
            add(*queue, QStringLiteral("a.jpg"), 2000, 1);
            add(*queue, QStringLiteral("b.jpg"), 2000, 2);
        }
        const QString journal = UploadQueueDatabase::journalPathFor(file());
        {
            // As a run that sent a.jpg while the disk was full leaves it.
            UploadQueueDatabase kept(journal);
            UploadQueueItem sent = *UploadQueueDatabase(file()).find(QStringLiteral("/w/a.jpg|2000|1"));
            sent.status = UploadStatus::Done;
            sent.updatedAt = clock->now() + seconds(5);
            QVERIFY(kept.begin() && kept.write(sent) &&
                    kept.record({sent.localPath, target, 2000, 1, sent.updatedAt, QByteArray(16, '\x44')}) &&
                    kept.commit());
        }
        QVERIFY(UploadQueueDatabase::prepare(file(), clock->now()).usable);
        QCOMPARE(storedRows(), (QStringList{"a.jpg:done", "b.jpg:settling"}));
        QVERIFY(!QFile::exists(journal));
        const UploadQueueDatabase stored(file());
        QVERIFY(stored.ledgerHas("/w/a.jpg", target, 2000, 1));
        QVERIFY(stored.containsContent(target, 2000, QByteArray(16, '\x44')));
    }

    // The file deleted, or another put in its place, under the running queue: the next commit notices
    // and writes the whole queue anew at its path; a file that took its place is kept beside it.
    void fileDeletedOrReplacedIsWrittenAnew_data() {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("deleted") << false;
        QTest::newRow("replaced") << true;
    }
    void fileDeletedOrReplacedIsWrittenAnew() {
        QFETCH(bool, replaced);
        const UploadTarget target{QStringLiteral("gala"), std::nullopt};
        {
            auto queue = openQueue();
            QVERIFY(queue);
            addQueued(*queue, QStringLiteral("sent.jpg"), 2000, 1);
            queue->markDone(QStringLiteral("/w/sent.jpg|2000|1"), target);
            for (const char* suffix : {"", "-wal", "-shm"}) {
                QFile::remove(file() + QLatin1StringView(suffix));
            }
            if (replaced) {
                QFile other(file());
                QVERIFY(other.open(QIODevice::WriteOnly));
                other.write("someone else's file");
            }
            add(*queue, QStringLiteral("new.jpg"), 2000, 2);
            queue->markQueued(QStringLiteral("/w/new.jpg|2000|2"));
            QVERIFY(!queue->storageProblem());
        }
        const UploadQueueDatabase::Prepared prepared = UploadQueueDatabase::prepare(file(), clock->now());
        QVERIFY(prepared.usable);
        QVERIFY(!prepared.setAside);
        QCOMPARE(storedRows().size(), 2);
        QVERIFY(UploadQueueDatabase(file()).ledgerHas("/w/sent.jpg", target, 2000, 1));
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("*.replaced-*")});
        QCOMPARE(aside.size(), replaced ? 1 : 0);
        if (replaced) {
            QFile kept(dir.filePath(aside.first()));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("someone else's file"));
        }
    }

    void unusableLocationIsReported() {
        QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const UploadQueueDatabase::Prepared prepared = UploadQueueDatabase::prepare(
            dir.filePath(QStringLiteral("not-a-folder/queue.sqlite")), clock->now());
        QVERIFY(!prepared.usable);
        QVERIFY(prepared.problem);
    }
};

// Runs without a GUI but with a QCoreApplication, whose event loop the delayed writes, the store's
// retries and the waiting test macros depend on.
QTEST_GUILESS_MAIN(TestUploadQueueDatabase)
#include "tst_upload_queue_database.moc"
