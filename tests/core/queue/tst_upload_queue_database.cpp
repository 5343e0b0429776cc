#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "queue/UploadQueueDatabase.h"
#include "queue/UploadQueueRepository.h"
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

    std::unique_ptr<UploadQueueRepository> openQueue() {
        auto queue = std::make_unique<UploadQueueRepository>(clock);
        UploadQueueDatabase::Contents contents = UploadQueueDatabase::load(file(), clock->now());
        if (!contents.usable) {
            return nullptr;
        }
        queue->restore(std::move(contents.items), std::move(contents.ledger));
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
            add(*queue, QStringLiteral("d.jpg"), 3000, 2);  // a newer version replaces the queued one
            queue->markUploading(QStringLiteral("/w/a.jpg|2000|1"));
            queue->markDone(QStringLiteral("/w/a.jpg|2000|1"), target);
            queue->markUploading(QStringLiteral("/w/b.jpg|2000|1"));  // the app dies mid-upload
            queue->markUploading(QStringLiteral("/w/c.jpg|2000|1"));
            queue->markFailed(QStringLiteral("/w/c.jpg|2000|1"), QStringLiteral("HTTP 503"));
            QVERIFY(!queue->storageProblem());
        }
        clock->advance(seconds(3));
        auto queue = openQueue();
        QVERIFY(queue);
        QCOMPARE(queue->size(), 5);
        const auto a = queue->item(QStringLiteral("/w/a.jpg|2000|1"));
        QVERIFY(a && a->status == UploadStatus::Done);
        const auto b = queue->item(QStringLiteral("/w/b.jpg|2000|1"));
        QVERIFY(b && b->status == UploadStatus::Queued);
        QCOMPARE(b->attempts, 1);
        const auto c = queue->item(QStringLiteral("/w/c.jpg|2000|1"));
        QVERIFY(c && c->status == UploadStatus::Failed);
        QCOMPARE(c->lastError, QStringLiteral("HTTP 503"));
        QCOMPARE(c->attempts, 1);
        QVERIFY(c->nextRetryAt && *c->nextRetryAt == c->updatedAt + seconds(10));
        QVERIFY(queue->item(QStringLiteral("/w/d.jpg|2000|1"))->status == UploadStatus::Superseded);
        QVERIFY(queue->item(QStringLiteral("/w/d.jpg|3000|2"))->status == UploadStatus::Queued);
        QCOMPARE(queue->counters(), (UploadCounters{2, 0, 1, 1}));
        // Queue order is kept: b was enqueued before the new d.
        QCOMPARE(queue->nextProcessableItem()->fileName, QStringLiteral("b.jpg"));
        QVERIFY(queue->wasUploaded("/w/a.jpg", target, 2000, 1));
        QVERIFY(!queue->wasUploaded("/w/a.jpg", target, 2000, 2));
        QVERIFY(!queue->wasUploaded("/w/a.jpg", UploadTarget{QStringLiteral("gala"), std::nullopt}, 2000, 1));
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
        QCOMPARE(queue->nextProcessableItem()->fileName, QStringLiteral("waiting.jpg"));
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
