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
    std::shared_ptr<ManualClock> clock;

    QString file() const { return dir.filePath(QStringLiteral("queue.sqlite")); }

    // As the app opens it: the items restored as they are read, a batch at a time.
    std::unique_ptr<UploadQueueRepository> openQueue() {
        auto queue = std::make_unique<UploadQueueRepository>(clock);
        queue->beginRestore();
        const UploadQueueDatabase::ItemSink sink{
            [&](std::vector<UploadQueueItem>& batch) { queue->restoreSome(batch); },
            [&] { queue->beginRestore(); }};
        UploadQueueDatabase::Contents contents =
            UploadQueueDatabase::load(file(), clock->now(), UploadQueueDatabase::kLoadAttempts, &sink);
        if (!contents.usable) {
            return nullptr;
        }
        queue->endRestore(std::move(contents.ledger), contents.unloaded);
        queue->attachStore(std::make_unique<UploadQueueDatabase>(file()));
        return queue;
    }

    static void add(UploadQueueRepository& queue, const QString& name, qint64 size, qint64 mtime) {
        const QString path = QStringLiteral("/w/") + name;
        queue.enqueue(path + QStringLiteral("|%1|%2").arg(size).arg(mtime), path, name, size, mtime);
    }

private Q_SLOTS:
    void init() {
        QVERIFY(dir.isValid());
        for (const char* suffix : {"", "-wal", "-shm"}) {
            QFile::remove(file() + QLatin1StringView(suffix));
        }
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
            add(*queue, QStringLiteral("a.jpg"), 2000, 1);
            add(*queue, QStringLiteral("b.jpg"), 2000, 1);
            add(*queue, QStringLiteral("c.jpg"), 2000, 1);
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
    // A long queue is read in batches: the same items in the same order as read whole, none held twice.
    void longQueueIsReadInBatches() {
        const int count = 2 * static_cast<int>(UploadQueueDatabase::kItemBatch) + 7;
        {
            auto queue = openQueue();
            QVERIFY(queue);
            for (int i = 0; i < count; ++i) {
                add(*queue, QStringLiteral("p%1.jpg").arg(i), 2000 + i, 1);
                clock->advance(microseconds(1));
            }
        }
        QStringList whole;
        for (const UploadQueueItem& item : UploadQueueDatabase::load(file(), clock->now()).items) {
            whole.append(item.id);
        }
        QCOMPARE(whole.size(), count);
        QStringList batched;
        std::size_t largest = 0;
        int discarded = 0;
        const UploadQueueDatabase::ItemSink sink{[&](std::vector<UploadQueueItem>& batch) {
                                                     largest = std::max(largest, batch.size());
                                                     for (const UploadQueueItem& item : batch) {
                                                         batched.append(item.id);
                                                     }
                                                 },
                                                 [&] { ++discarded; }};
        const UploadQueueDatabase::Contents contents =
            UploadQueueDatabase::load(file(), clock->now(), UploadQueueDatabase::kLoadAttempts, &sink);
        QVERIFY(contents.usable);
        QVERIFY(contents.items.empty());
        QCOMPARE(batched, whole);
        QCOMPARE(largest, UploadQueueDatabase::kItemBatch);
        QCOMPARE(discarded, 0);
        auto queue = openQueue();
        QCOMPARE(queue->size(), count);
        QCOMPARE(queue->settlingItems(1).first().id, whole.first());
    }

    void newItemsAreStoredByTheEndOfTheTurn() {
        auto queue = openQueue();
        QVERIFY(queue);
        const auto stored = [this] {
            QStringList names;
            for (const UploadQueueItem& item : UploadQueueDatabase::load(file(), clock->now()).items) {
                names << item.fileName + QLatin1Char(':') +
                             toString(item.status).section(QLatin1Char('.'), 1);
            }
            return names;
        };
        add(*queue, QStringLiteral("a.jpg"), 1, 1);
        add(*queue, QStringLiteral("b.jpg"), 1, 1);
        queue->markQueued(QStringLiteral("/w/b.jpg|1|1"));
        QCOMPARE(stored(), (QStringList{"a.jpg:settling", "b.jpg:queued"}));
        add(*queue, QStringLiteral("c.jpg"), 1, 1);
        QTRY_COMPARE(stored().size(), 3);
        QVERIFY(!queue->storageProblem());
    }

    // A file of the release before failures had kinds: its rows get the kind of the pipeline's own fixed
    // texts; any other text stays a failure of no known kind, shown as it is.
    void failuresOfAnOlderFileGetTheirKind() {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
            db.setDatabaseName(file());
            QVERIFY(db.open());
            QSqlQuery sql(db);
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
            QVERIFY(
                sql.exec(QStringLiteral("INSERT INTO items VALUES "
                                        "(1, '/w/a.jpg|2000|1', '/w/a.jpg', X'2F772F612E6A7067', 'a.jpg', "
                                        "2000, 1, 3, 1, %1, %1, NULL, 'File not ready (timeout).'), "
                                        "(2, '/w/b.jpg|2000|1', '/w/b.jpg', X'2F772F622E6A7067', 'b.jpg', "
                                        "2000, 1, 3, 1, %1, %1, NULL, 'ServiceRequestError [unknown]: x')")
                             .arg(now)));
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

    // Finished items leave memory once the file holds them, and the queue still knows them: the same
    // file reported again is not queued, the recent list, the counters, the item and the ledger still
    // answer, and a restart loads only the newest of them.
    void finishedItemsAreAskedOfTheFile() {
        const UploadTarget target{QStringLiteral("gala"), std::nullopt};
        const auto id = [](int i) { return QStringLiteral("/w/p%1.jpg|2000|1").arg(i); };
        {
            auto queue = openQueue();
            QVERIFY(queue);
            for (int i = 0; i < 30; ++i) {
                add(*queue, QStringLiteral("p%1.jpg").arg(i), 2000, 1);
                clock->advance(std::chrono::seconds(1));
                queue->markUploading(id(i));
                queue->markDone(id(i), target, QByteArray(16, static_cast<char>(i + 1)));
            }
            add(*queue, QStringLiteral("waiting.jpg"), 2000, 1);
            QCOMPARE(queue->size(), 1);
            QCOMPARE(queue->counters().done, 30);
            const QList<UploadQueueItem> recent = queue->recentItems();
            QCOMPARE(recent.size(), UploadQueueRepository::kRecentItemsLimit);
            QCOMPARE(recent[0].fileName, QStringLiteral("waiting.jpg"));
            QCOMPARE(recent[1].id, id(29));
            QCOMPARE(recent.last().id, id(11));
            const std::optional<UploadQueueItem> first = queue->item(id(0));
            QVERIFY(first && first->status == UploadStatus::Done);
            add(*queue, QStringLiteral("p0.jpg"), 2000, 1);
            QCOMPARE(queue->size(), 1);
            QCOMPARE(queue->counters().queued, 1);
            QVERIFY(queue->wasUploaded("/w/p0.jpg", target, 2000, 1));
            QVERIFY(!queue->wasUploaded("/w/p0.jpg", target, 2000, 2));
            QVERIFY(queue->hasContentOfSize(target, 2000));
            QVERIFY(queue->containsContent(target, 2000, QByteArray(16, '\x01')));
            QVERIFY(!queue->containsContent(target, 2000, QByteArray(16, '\x7f')));
        }
        auto queue = openQueue();
        QVERIFY(queue);
        QCOMPARE(queue->size(), 1 + UploadQueueDatabase::kFinishedItemsLoaded);
        QCOMPARE(queue->counters().done, 30);
        QCOMPARE(queue->counters().queued, 1);
        QCOMPARE(queue->recentItems()[1].id, id(29));
        QVERIFY(queue->wasUploaded("/w/p0.jpg", target, 2000, 1));
    }

    void finishedItemsAreDroppedAfterTwoWeeks() {
        {
            auto queue = openQueue();
            add(*queue, QStringLiteral("old.jpg"), 2000, 1);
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
        const UploadQueueDatabase::Contents contents = UploadQueueDatabase::load(file(), clock->now());
        QVERIFY(contents.usable);
        QVERIFY(contents.problem);
        QVERIFY(contents.setAside);
        QFile kept(*contents.setAside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), garbage);
        QVERIFY(contents.items.empty());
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
            add(*queue, QStringLiteral("sent.jpg"), 2000, 1);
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
        const UploadQueueDatabase::Contents contents = UploadQueueDatabase::load(file(), clock->now());
        if (holder.joinable()) {
            holder.join();
        }
        QVERIFY(!contents.setAside);
        QVERIFY(QFile::exists(file()));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.broken-*")}).size(), 0);
        if (newer) {
            QVERIFY(!contents.usable);
            QVERIFY(contents.problem);
            QSqlDatabase::removeDatabase(QStringLiteral("newer"));
            return;
        }
        QVERIFY(contents.usable);
        QCOMPARE(contents.items.size(), 1u);
        UploadQueueRepository queue(clock);
        UploadQueueDatabase::Contents restored = contents;
        queue.restore(std::move(restored.items), std::move(restored.ledger));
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
            std::vector<UploadQueueItem> items(500);
            std::vector<const UploadQueueItem*> pointers;
            for (UploadQueueItem& item : items) {
                item.path = QStringLiteral("/w/%1-%2.jpg").arg(written++).arg(QString(300, QLatin1Char('x')));
                item.id = item.path + QStringLiteral("|1|1");
                item.fileName = item.path.mid(3);
                item.localPath = item.path.toUtf8();
                pointers.push_back(&item);
            }
            QVERIFY2(store.save(pointers), qPrintable(store.lastError()));
            if (batch % 5 == 4) {
                QTest::qWait(UploadQueueDatabase::kQuietBeforeCheckpoint.count() + 200);  // a pause
            }
            largestJournal = std::max(largestJournal, QFileInfo(file() + QStringLiteral("-wal")).size());
        }
        QVERIFY2(largestJournal < 3 * UploadQueueDatabase::kCheckpointBytes,
                 qPrintable(QString::number(largestJournal)));
        QVERIFY(QFileInfo(file()).size() > 2 * UploadQueueDatabase::kCheckpointBytes);
        QCOMPARE(UploadQueueDatabase::load(file(), clock->now()).items.size(), std::size_t(written));
    }

    // A damaged file is set aside, and what can still be read of its ledger goes into the new one:
    // the versions it names are not sent again, in this run or the next.
    void damagedFileLedgerIsCarriedOver() {
        const UploadTarget target{QStringLiteral("gala"), std::nullopt};
        {
            auto queue = openQueue();
            QVERIFY(queue);
            add(*queue, QStringLiteral("sent.jpg"), 2000, 1);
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
        const UploadQueueDatabase::Contents contents = UploadQueueDatabase::load(file(), clock->now());
        QVERIFY(contents.usable);
        QVERIFY(contents.setAside);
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
        const UploadQueueDatabase::Contents contents = UploadQueueDatabase::load(file(), clock->now());
        QVERIFY(contents.usable);
        QCOMPARE(contents.items.size(), 2u);
        QVERIFY(contents.items[0].status == UploadStatus::Done);
        QVERIFY(contents.items[1].status == UploadStatus::Queued);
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
            UploadQueueItem sent = UploadQueueDatabase::load(file(), clock->now()).items.at(0);
            sent.status = UploadStatus::Done;
            sent.updatedAt = clock->now() + seconds(5);
            QVERIFY(kept.save({&sent}, {{&sent, target, QByteArray(16, '\x44')}}));
        }
        const UploadQueueDatabase::Contents contents = UploadQueueDatabase::load(file(), clock->now());
        QVERIFY(contents.usable);
        QCOMPARE(contents.items.size(), 2u);
        QVERIFY(contents.items[0].status == UploadStatus::Done);
        QVERIFY(contents.items[1].status == UploadStatus::Settling);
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
            add(*queue, QStringLiteral("sent.jpg"), 2000, 1);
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
        const UploadQueueDatabase::Contents contents = UploadQueueDatabase::load(file(), clock->now());
        QVERIFY(contents.usable);
        QVERIFY(!contents.setAside);
        QCOMPARE(contents.items.size(), 2u);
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
        const UploadQueueDatabase::Contents contents = UploadQueueDatabase::load(
            dir.filePath(QStringLiteral("not-a-folder/queue.sqlite")), clock->now());
        QVERIFY(!contents.usable);
        QVERIFY(contents.problem);
    }
};

QTEST_GUILESS_MAIN(TestUploadQueueDatabase)
#include "tst_upload_queue_database.moc"
