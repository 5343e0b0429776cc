/*
 * Drives UploadQueueRepository through its public calls and checks status changes, retry times,
 * processing order and change signals against a clock that moves only when told to. Most tests add
 * an item, which starts out settling, take it through queued, uploading and then done or failed,
 * and ask the queue what comes next. The clock is shared with the repository, so advancing it is
 * what makes a retry due. The last test plays random operations on the repository and on a plain
 * reference queue and compares their answers after each step, in memory and on a queue file.
 */
#include <QSignalSpy>
#include <QtTest>
#include <random>

#include "queue/MediaType.h"
#include "queue/UploadQueueDatabase.h"
#include "queue/UploadQueueRepository.h"
#include "support/ManualClock.h"
#include "support/ReferenceUploadQueue.h"

using namespace quillmora;
using namespace quillmora::test;
using namespace std::chrono;

namespace {

// Gives an empty string when the two items agree in the compared fields, otherwise a text naming
// both. Callers compare the result with an empty QString, so a failing QCOMPARE prints the ids,
// statuses and attempts instead of a bare false.
QString sameItem(const UploadQueueItem& a, const UploadQueueItem& b) {
    if (a.id != b.id || a.path != b.path || a.fileName != b.fileName || a.sizeBytes != b.sizeBytes ||
        a.modifiedMs != b.modifiedMs || a.status != b.status || a.attempts != b.attempts ||
        a.createdAt != b.createdAt || a.updatedAt != b.updatedAt || a.nextRetryAt != b.nextRetryAt ||
        a.lastError != b.lastError || a.failureKind != b.failureKind || a.httpStatus != b.httpStatus) {
        // The two-string arg() fills the two lowest markers at once and the next call takes the
        // lowest one left, so the chain runs %1 and %2, %3, %4 and %5, %6. Reordering the calls
        // would mix up the two items in the message.
        return QStringLiteral("items differ: %1 (%2, %3) vs %4 (%5, %6)")
            .arg(a.id, toString(a.status))
            .arg(a.attempts)
            .arg(b.id, toString(b.status))
            .arg(b.attempts);
    }
    return {};
}

}  // namespace

// Qt Test runs the private slots as tests, apart from init() and the slots ending in _data, which
// supply rows to the test of the same name. The helpers above the slots are ordinary members and
// are not run by themselves.
class TestUploadQueue : public QObject {
    Q_OBJECT

    std::shared_ptr<ManualClock> clock;
    // Holds the same clock object as the tests, so a move of the clock is seen by the queue at
    // once.
    std::unique_ptr<UploadQueueRepository> queue;

    // Enqueues without a status, which leaves the item settling: it is not offered for upload
    // until markQueued(). The id doubles as the file name, so an id such as "a" has no suffix.
    void add(const QString& id) { queue->enqueue(id, QStringLiteral("/w/") + id, id, 2048, 1000); }
    // Takes a settling item through `attempts` uploads that failed while the way was blocked (each
    // retried); it ends queued.
    void failAttempts(const QString& id, int attempts) {
        // Each round adds one attempt. The hour is longer than the longest delay (1800 s), so the
        // retry is due in each round however many went before, and Unreachable keeps the retries
        // from running out at ten.
        for (int i = 0; i < attempts; ++i) {
            queue->markQueued(id);
            queue->markUploading(id);
            queue->markFailed(id, Failure{FailureKind::Unreachable, std::nullopt, QStringLiteral("x")});
            clock->advance(hours(1));
            queue->settleDueRetries();
        }
        // The last settleDueRetries() left the item settling; with zero attempts asked for, it is
        // still settling from add(). Either way this call makes it ready for the caller's
        // markUploading().
        queue->markQueued(id);
    }

private Q_SLOTS:
    // Qt Test calls this before each test and again before each data row, so no item, attempt or
    // clock movement carries over. The clock has to be made first because the repository takes it
    // on construction.
    void init() {
        clock = std::make_shared<ManualClock>();
        queue = std::make_unique<UploadQueueRepository>(clock);
    }

    void textForms() {
        QCOMPARE(toString(UploadStatus::Queued), QStringLiteral("UploadStatus.queued"));
        QCOMPARE(toString(UploadStatus::Failed), QStringLiteral("UploadStatus.failed"));
        QCOMPARE(toString(MediaType::Video), QStringLiteral("MediaType.video"));
        // The suffix is matched without regard to case, and in the next check only the last suffix
        // counts: "a.mp4.jpg" is a photo.
        QVERIFY(mediaTypeForFileName(QStringLiteral("CLIP.MOV")) == MediaType::Video);
        QVERIFY(mediaTypeForFileName(QStringLiteral("a.mp4.jpg")) == MediaType::Photo);
        // Pins the number behind the enumerator, so inserting or moving a status ahead of Failed
        // is noticed here.
        QCOMPARE(static_cast<int>(UploadStatus::Failed), 3);
    }

    void copyWithKeepsAbsentAndClearsOnRequest() {
        UploadQueueItem item;
        item.id = QStringLiteral("x");
        item.createdAt = clock->now();
        item.nextRetryAt = clock->now() + seconds(5);
        item.lastError = QStringLiteral("boom");
        const TimePoint later = clock->now() + seconds(1);
        // Fields left out of the braces must keep the item's values: only the status and the
        // update time are named, so the retry time and the error survive.
        const auto kept = item.copyWith({.status = UploadStatus::Failed, .updatedAt = later});
        QCOMPARE(kept.nextRetryAt, item.nextRetryAt);
        QCOMPARE(kept.lastError, item.lastError);
        QCOMPARE(kept.createdAt, item.createdAt);
        QCOMPARE(kept.id, item.id);
        // Gives new values and the clear flags together, and the flags must win. Clearing the last
        // error also drops the failure kind and the HTTP status, so no 503 remains without its
        // message.
        const auto cleared =
            item.copyWith({.status = UploadStatus::Queued,
                           .updatedAt = later,
                           .nextRetryAt = later,
                           .failure = Failure{FailureKind::ServerError, 503, QStringLiteral("new")},
                           .clearNextRetryAt = true,
                           .clearLastError = true});
        QVERIFY(!cleared.nextRetryAt && !cleared.lastError && !cleared.failureKind && !cleared.httpStatus);
    }

    // A wall clock set while an item waits (an NTP step, a clock fixed by hand) moves no retry: the
    // delay elapses on the steady clock, and the retry time shown follows the wall clock as it is now.
    void retriesComeOnTimeWhenTheWallClockJumps_data() {
        QTest::addColumn<qint64>("stepSeconds");
        QTest::newRow("set back an hour") << qint64{-3600};
        QTest::newRow("set forward an hour") << qint64{3600};
        QTest::newRow("set back a day") << qint64{-86400};
    }
    void retriesComeOnTimeWhenTheWallClockJumps() {
        QFETCH(qint64, stepSeconds);
        add(QStringLiteral("a"));
        queue->markUploading(QStringLiteral("a"));
        queue->markFailed(QStringLiteral("a"),
                          Failure{FailureKind::Unreachable, std::nullopt, QStringLiteral("x")});
        // The first failed upload has one attempt counted, which gives the 10 s delay.
        QCOMPARE(queue->item(QStringLiteral("a"))->nextRetryAt, std::optional<TimePoint>(clock->now() + 10s));
        clock->advance(4s);
        // Example for the row set back an hour, with the failure at T: the wall clock now reads T
        // + 4 s - 3600 s and the retry shown must be T + 10 s - 3600 s, still 6 s ahead.
        clock->stepWall(seconds(stepSeconds));
        QCOMPARE(queue->item(QStringLiteral("a"))->nextRetryAt, std::optional<TimePoint>(clock->now() + 6s));
        QCOMPARE(queue->nextRetryTime(), std::optional<TimePoint>(clock->now() + 6s));
        // Stops one microsecond short of the delay, so a retry that comes early by any rounding is
        // caught before the last microsecond is added below.
        clock->advance(6s - microseconds(1));
        QVERIFY(!queue->nextProcessableItem());
        QCOMPARE(queue->settleDueRetries(), 0);
        clock->advance(microseconds(1));
        // A due failed item is offered even before it is settled. This must be asked before
        // settleDueRetries(), which moves the item back to settling, where it is no longer
        // offered.
        QCOMPARE(queue->nextProcessableItem()->id, QStringLiteral("a"));
        QCOMPARE(queue->settleDueRetries(), 1);
    }

    // The schedule by attempts made; past it, a failure of the upload's own ends the retries, one that
    // passes by itself (the network or the service in the way) goes on at the longest delay.
    void retryDelayByAttempts_data() {
        QTest::addColumn<int>("attempts");
        QTest::addColumn<qint64>("delaySeconds");  // -1: none
        QTest::addColumn<FailureKind>("kind");
        // Pairs of attempts made and expected delay in seconds. The delay stops growing at 1800
        // from the fifth attempt on, and the tenth is the first without a retry for a failure of
        // kind Other.
        const QList<std::pair<int, qint64>> table = {{0, 10},   {1, 10},   {2, 30},  {3, 120}, {4, 600},
                                                     {5, 1800}, {9, 1800}, {10, -1}, {11, -1}};
        for (const auto& [attempts, delay] : table) {
            QTest::addRow("%d attempts", attempts) << attempts << delay << FailureKind::Other;
        }
        // The same counts that end the retries for Other, 10 and beyond, must still give 1800 s
        // for each of these three kinds.
        for (const FailureKind kind :
             {FailureKind::Unreachable, FailureKind::ServerError, FailureKind::Stalled}) {
            QTest::addRow("%d attempts, the way blocked (%s)", 10, qPrintable(Failure::code(kind)))
                << 10 << qint64{1800} << kind;
            QTest::addRow("%d attempts, the way blocked (%s)", 25, qPrintable(Failure::code(kind)))
                << 25 << qint64{1800} << kind;
        }
        QTest::addRow("5 attempts, the way blocked") << 5 << qint64{1800} << FailureKind::Unreachable;
    }
    void retryDelayByAttempts() {
        QFETCH(int, attempts);
        QFETCH(qint64, delaySeconds);
        QFETCH(FailureKind, kind);
        add(QStringLiteral("a"));
        // The last upload is made here and not in the helper, so that it can fail with the row's
        // own kind. For 3 attempts the helper fails two uploads and this markUploading() counts
        // the third. With 0 the item fails while settling, without an upload.
        if (attempts > 0) {
            failAttempts(QStringLiteral("a"), attempts - 1);
            queue->markUploading(QStringLiteral("a"));
        }
        // A span that is no whole number of seconds or milliseconds, so the retry time is compared
        // down to the microsecond.
        clock->advance(microseconds(1'234'567));
        const TimePoint failedAt = clock->now();
        queue->markFailed(QStringLiteral("a"), Failure{kind, std::nullopt, QStringLiteral("boom")});
        const auto item = *queue->item(QStringLiteral("a"));
        QCOMPARE(item.attempts, attempts);
        QVERIFY(item.status == UploadStatus::Failed);
        if (delaySeconds < 0) {
            QVERIFY(!item.nextRetryAt);
            // Far beyond the longest delay: an item whose retries have ended must not come back
            // through time alone.
            clock->advance(hours(100));
            QVERIFY(!queue->nextProcessableItem());
        } else {
            QCOMPARE(item.nextRetryAt, std::optional<TimePoint>(failedAt + seconds(delaySeconds)));
            clock->set(failedAt + seconds(delaySeconds) - microseconds(1));
            QVERIFY(!queue->nextProcessableItem());
            clock->advance(microseconds(1));  // due exactly at its retry time
            QCOMPARE(queue->nextProcessableItem()->id, QStringLiteral("a"));
        }
    }

    void processingOrder_data() {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("expected");
        // Script: "q:id" enqueue and find ready, "s:id" enqueue only (settling), "f:id" fail (attempt
        // counted), "r" settle the due retries, "t:secs" advance time.
        QTest::newRow("queued before long-due failed")
            << QStringList{"q:old", "f:old", "t:3600", "q:new"} << QStringLiteral("new");
        // Both are due after 60 s. The failure at 0 s goes ahead of the one at 1 s, although a was
        // enqueued first.
        QTest::newRow("earliest failure first")
            << QStringList{"q:a", "q:b", "f:b", "t:1", "f:a", "t:60"} << QStringLiteral("b");
        QTest::newRow("equal failure times: insertion order")
            << QStringList{"q:a", "q:b", "f:b", "f:a", "t:60"} << QStringLiteral("a");
        // The ids are added against the alphabet, so an order by id would give a and fail the row.
        QTest::newRow("equal enqueue times: insertion order")
            << QStringList{"q:b", "q:a"} << QStringLiteral("b");
        // One second short of the 10 s delay after a first attempt.
        QTest::newRow("failed not yet due") << QStringList{"q:a", "f:a", "t:9"} << QString();
        QTest::newRow("uploading and done never returned")
            << QStringList{"q:a", "q:b", "u:a", "d:b"} << QString();
        QTest::newRow("settling never returned") << QStringList{"s:a"} << QString();
        // After "r" item a is settling and no longer a due failure, so b, enqueued later, is the
        // only one on offer.
        QTest::newRow("due retry settles again")
            << QStringList{"q:a", "f:a", "t:10", "r", "q:b"} << QStringLiteral("b");
        // The second "q:a" enqueues a known id, which changes nothing, and then marks it queued.
        // Its place still follows the first enqueue, so it comes before b.
        QTest::newRow("due retry found ready again: its old place")
            << QStringList{"q:a", "q:b", "f:a", "t:10", "r", "q:a"} << QStringLiteral("a");
    }
    void processingOrder() {
        QFETCH(QStringList, script);
        QFETCH(QString, expected);
        for (const QString& step : script) {
            // Drops the letter and the colon: "t:3600" leaves "3600". For the bare "r" mid(2) is
            // past the end and gives an empty string, which that case does not use.
            const QString arg = step.mid(2);
            switch (step.at(0).toLatin1()) {
                case 'q':
                    add(arg);
                    queue->markQueued(arg);
                    break;
                case 's':
                    add(arg);
                    break;
                case 'r':
                    queue->settleDueRetries();
                    break;
                case 'f':
                    queue->markUploading(arg);
                    queue->markFailed(arg, Failure{FailureKind::Other, std::nullopt, QStringLiteral("x")});
                    break;
                case 'u':
                    queue->markUploading(arg);
                    break;
                case 'd':
                    // The upload step is needed: the queue refuses markDone() on an item that is
                    // not being uploaded, as the "done-settling" row of notifications() shows for
                    // a settling one.
                    queue->markUploading(arg);
                    queue->markDone(arg);
                    break;
                case 't':
                    clock->advance(seconds(arg.toInt()));
                    break;
            }
        }
        const auto next = queue->nextProcessableItem();
        QCOMPARE(next ? next->id : QString(), expected);
    }

    void photosFirstTakesQueuedPhotosBeforeVideos() {
        // Lists the queue in upload order by file name. The limit of 10 is above the five items
        // used, so nothing is cut off.
        const auto ids = [this] {
            QStringList order;
            for (const UploadQueueItem& item : queue->nextQueuedItems(10)) {
                order << item.fileName;
            }
            return order;
        };
        for (const QString name : {"a.mov", "b.jpg", "c.MP4", "d.png", "e.jpeg"}) {
            // Passing Queued skips the settling step, so no markQueued() is needed. Photo or video
            // is told from the file name, "c.MP4" in capitals included.
            queue->enqueue(name, QStringLiteral("/w/") + name, name, 2048, 1000, {}, std::nullopt,
                           UploadStatus::Queued);
            clock->advance(seconds(1));
        }
        QCOMPARE(ids(), (QStringList{"a.mov", "b.jpg", "c.MP4", "d.png", "e.jpeg"}));
        QSignalSpy changed(queue.get(), &UploadQueueRepository::changed);
        queue->setPhotosFirst(true);
        QCOMPARE(changed.count(), 1);
        // Photos move ahead as a group, while each group keeps its enqueue order: b, d, e, then a,
        // c.
        QCOMPARE(ids(), (QStringList{"b.jpg", "d.png", "e.jpeg", "a.mov", "c.MP4"}));
        queue->markUploading(QStringLiteral("b.jpg"));
        QCOMPARE(queue->nextProcessableItem()->fileName, QStringLiteral("d.png"));
        // With b.jpg uploading, four items are still queued, so the limit of 2 is what sets the
        // size.
        QCOMPARE(queue->nextQueuedItems(2).size(), 2);
        queue->setPhotosFirst(false);
        QCOMPARE(queue->nextQueuedItem()->fileName, QStringLiteral("a.mov"));
    }

    void exhaustedItemStaysFailedUntilManualRetry() {
        add(QStringLiteral("a"));
        // Nine failures here and the upload below make ten attempts, the first count at which a
        // failure of this kind gets no further retry.
        failAttempts(QStringLiteral("a"), 9);
        queue->markUploading(QStringLiteral("a"));
        queue->markFailed(QStringLiteral("a"), Failure{FailureKind::FileNotReady, std::nullopt,
                                                       QStringLiteral("File not ready (timeout).")});
        QVERIFY(queue->hasFailedItems());
        QVERIFY(!queue->nextProcessableItem());

        // Set up after the failures, so it counts only the signal of the manual retry.
        QSignalSpy changed(queue.get(), &UploadQueueRepository::changed);
        clock->advance(seconds(5));
        queue->retryFailedNow();
        QCOMPARE(changed.count(), 1);
        const auto item = *queue->item(QStringLiteral("a"));
        QVERIFY(item.status == UploadStatus::Settling);  // its file is looked at again first
        // A settling item is counted under queued; the counters do not tell the two apart.
        QCOMPARE(queue->counters().queued, 1);
        // Starting again from zero gives the item the whole retry schedule once more. Left at 10,
        // its next failure of this kind would be final.
        QCOMPARE(item.attempts, 0);
        QCOMPARE(item.updatedAt, clock->now());
        QVERIFY(!item.nextRetryAt);
        QCOMPARE(item.lastError, QStringLiteral("File not ready (timeout)."));
        QCOMPARE(item.failureKind, FailureKind::FileNotReady);  // the failure stays with the item
        QVERIFY(!queue->hasFailedItems());
        QVERIFY(!queue->nextProcessableItem());
        queue->markQueued(QStringLiteral("a"));
        QCOMPARE(queue->nextProcessableItem()->id, QStringLiteral("a"));
    }

    void readinessTimeoutDoesNotCountAnAttempt() {
        add(QStringLiteral("a"));
        // Failed straight from settling. Attempts are counted by markUploading(), so the count
        // stays 0, and the delay is the 10 s of the zero row in retryDelayByAttempts_data().
        queue->markFailed(QStringLiteral("a"), Failure{FailureKind::FileNotReady, std::nullopt,
                                                       QStringLiteral("File not ready (timeout).")});
        const auto item = *queue->item(QStringLiteral("a"));
        QCOMPARE(item.attempts, 0);
        QCOMPARE(item.nextRetryAt, std::optional<TimePoint>(clock->now() + seconds(10)));
    }

    void notifications_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("expected");
        QTest::newRow("duplicate enqueue") << QStringLiteral("enqueue-dup") << 0;
        QTest::newRow("uploading unknown") << QStringLiteral("uploading-unknown") << 0;
        QTest::newRow("done unknown") << QStringLiteral("done-unknown") << 0;
        QTest::newRow("failed unknown") << QStringLiteral("failed-unknown") << 0;
        QTest::newRow("retry without failed") << QStringLiteral("retry-none") << 0;
        QTest::newRow("new enqueue") << QStringLiteral("enqueue-new") << 1;
        QTest::newRow("mark known") << QStringLiteral("superseded-known") << 1;
        QTest::newRow("a change the queue does not allow") << QStringLiteral("done-settling") << 0;
        QTest::newRow("queries") << QStringLiteral("queries") << 0;
        QTest::newRow("found ready") << QStringLiteral("ready") << 1;
        // The second markQueued() finds the item already queued and must not signal again.
        QTest::newRow("found ready twice") << QStringLiteral("ready-twice") << 1;
        QTest::newRow("no retry due") << QStringLiteral("settle-none") << 0;
    }
    void notifications() {
        QFETCH(QString, operation);
        QFETCH(int, expected);
        // One settling item is present for each operation, added before the spy so that its own
        // signal is not counted.
        add(QStringLiteral("a"));
        const UploadCounters before = queue->counters();
        QSignalSpy changed(queue.get(), &UploadQueueRepository::changed);
        const QString unknown = QStringLiteral("nope");
        if (operation == QLatin1StringView("enqueue-dup")) {
            // The known id comes with another path, name and size. The path check at the end shows
            // that the first entry is kept and not overwritten.
            queue->enqueue(QStringLiteral("a"), QStringLiteral("/other"), QStringLiteral("other"), 1, 1);
        } else if (operation == QLatin1StringView("uploading-unknown")) {
            queue->markUploading(unknown);
        } else if (operation == QLatin1StringView("done-unknown")) {
            queue->markDone(unknown);
        } else if (operation == QLatin1StringView("failed-unknown")) {
            queue->markFailed(unknown, Failure{FailureKind::Other, std::nullopt, QStringLiteral("x")});
        } else if (operation == QLatin1StringView("retry-none")) {
            queue->retryFailedNow();
        } else if (operation == QLatin1StringView("ready")) {
            queue->markQueued(QStringLiteral("a"));
        } else if (operation == QLatin1StringView("ready-twice")) {
            queue->markQueued(QStringLiteral("a"));
            queue->markQueued(QStringLiteral("a"));
        } else if (operation == QLatin1StringView("settle-none")) {
            queue->settleDueRetries();
        } else if (operation == QLatin1StringView("enqueue-new")) {
            add(QStringLiteral("b"));
        } else if (operation == QLatin1StringView("superseded-known")) {
            queue->markSuperseded(QStringLiteral("a"));
        } else if (operation == QLatin1StringView("done-settling")) {
            queue->markDone(QStringLiteral("a"));
        } else {
            queue->counters();
            queue->recentItems();
            queue->nextProcessableItem();
            queue->hasFailedItems();
        }
        QCOMPARE(changed.count(), expected);
        // No signal must also mean no change: a silent change would leave listeners of changed()
        // with old figures.
        if (expected == 0) {
            QCOMPARE(queue->counters(), before);
            QCOMPARE(queue->item(QStringLiteral("a"))->path, QStringLiteral("/w/a"));
        }
    }

    void recentItemsAreTheNewestTwentyNewestFirst() {
        for (int i = 0; i < 25; ++i) {
            // The one-second steps give each item its own update time, so the order below has no
            // ties.
            add(QStringLiteral("f%1").arg(i));
            clock->advance(seconds(1));
        }
        queue->markQueued(QStringLiteral("f0"));  // the oldest becomes the newest
        const auto recent = queue->recentItems();
        QCOMPARE(recent.size(), 20);
        QCOMPARE(recent.first().id, QStringLiteral("f0"));
        QCOMPARE(recent.at(1).id, QStringLiteral("f24"));
        // f0 takes the first place and f24 down to f6 the other nineteen; f1 to f5 fall off the
        // list.
        QCOMPARE(recent.last().id, QStringLiteral("f6"));
        QCOMPARE(queue->counters(), (UploadCounters{25, 0, 0, 0}));
    }

    // Many random operation sequences, each applied to the repository and to the literal reference;
    // every query must answer the same after every step.
    // Ids of any form (kept as they are), and ids that are the file's signature "path|size|time", as the
    // scanner makes them (the queue derives those from the path's bytes; the path holds a "|").
    // Stored: on the queue file instead of a database in memory. Changes of state the queue does not
    // allow (a done item marked uploading, say) are refused by both.
    void agreesWithTheReferenceModel_data() {
        QTest::addColumn<bool>("signatures");
        QTest::addColumn<bool>("stored");
        QTest::newRow("ids of any form") << false << false;
        QTest::newRow("signatures") << true << false;
        QTest::newRow("signatures, stored") << true << true;
        QTest::newRow("ids of any form, stored") << false << true;
    }
    void agreesWithTheReferenceModel() {
        QFETCH(bool, signatures);
        QFETCH(bool, stored);
        // A fixed seed, so a failing sequence comes back the same on the next run.
        std::mt19937 random(20261216);
        QTemporaryDir dir;
        // Fewer sequences for the stored rows, each on a queue file of its own in the temporary
        // directory, so no sequence finds items of the one before.
        for (int sequence = 0; sequence < (stored ? 40 : 100); ++sequence) {
            auto sharedClock = std::make_shared<ManualClock>();
            UploadQueueRepository real(sharedClock);
            if (stored) {
                real.attachStore(std::make_unique<UploadQueueDatabase>(
                    dir.filePath(QStringLiteral("queue-%1.sqlite").arg(sequence))));
                // Without this check a store that did not open could leave the stored rows testing
                // the queue in memory.
                QVERIFY(real.isStored());
            }
            ReferenceUploadQueue reference(sharedClock);
            int notifications = 0;
            // Connected after the store is attached, so only signals from the operations below are
            // counted.
            connect(&real, &UploadQueueRepository::changed, &real, [&] { ++notifications; });
            // From 5 to 44 ids for 400 steps, so operations keep hitting the same items, and both
            // duplicates and unknown ids occur.
            const int idSpace = 5 + static_cast<int>(random() % 40);
            for (int step = 0; step < 400; ++step) {
                const auto number = random() % idSpace;
                // Some are videos: the queue keeps those apart and must still give queue order.
                const QString name =
                    QStringLiteral("id%1").arg(number) + QLatin1StringView(number % 3 == 0 ? ".mov" : ".jpg");
                const QString path =
                    signatures ? QStringLiteral("/p/d|x/") + name : QStringLiteral("/p/id%1").arg(number);
                const qint64 modifiedMs = 2;
                // For number 7 with signatures the id is "/p/d|x/id7.jpg|8|2": the path, the size
                // 1 + 7 and the modified time. The "|" within the path means the id cannot be
                // split at its first one.
                const QString id = signatures
                                       ? QStringLiteral("%1|%2|%3").arg(path).arg(1 + number).arg(modifiedMs)
                                       : QStringLiteral("id%1").arg(number);
                const unsigned operation = random() % 15;
                switch (operation) {
                    case 0:
                    case 1:
                    case 2:
                        real.enqueue(id, path, name, 1 + number, modifiedMs);
                        reference.enqueue(id, path, name, 1 + number, modifiedMs);
                        break;
                    case 3:
                    case 4:
                        real.markUploading(id);
                        reference.markUploading(id);
                        break;
                    case 5:
                        real.markDone(id);
                        reference.markDone(id);
                        break;
                    case 6:
                    case 7: {
                        // An answer of the service's own, or the way blocked (no end to its retries).
                        const FailureKind kind =
                            operation == 6 ? FailureKind::Refused : FailureKind::Unreachable;
                        // The step serves as HTTP status and error text, so an error kept from an
                        // earlier failure shows up as a difference.
                        real.markFailed(id, Failure{kind, step, QStringLiteral("e%1").arg(step)});
                        reference.markFailed(id, Failure{kind, step, QStringLiteral("e%1").arg(step)});
                        break;
                    }
                    case 8:
                        // Rare on purpose of the odds, about 1 step in 120: each call resets the
                        // attempts of failed items, and frequent calls would keep them from
                        // reaching the end of the schedule.
                        if (random() % 8 == 0) {
                            real.retryFailedNow();
                            reference.retryFailedNow();
                        }
                        break;
                    case 9: {
                        // Equal times are common; now and then the wall clock steps back.
                        const int kind = static_cast<int>(random() % 10);
                        if (kind < 4) {
                            break;
                        }
                        if (kind == 9) {
                            // The minus applies to the seconds value, which is signed; negating
                            // the unsigned random number itself would wrap round to a huge one.
                            sharedClock->advance(-seconds(random() % 60));
                        } else {
                            // Under 40 s a step, so the short delays of 10 and 30 s can pass in
                            // one move, while the longer ones need several.
                            sharedClock->advance(microseconds(random() % 40'000'000));
                        }
                        break;
                    }
                    case 10:
                    case 11:
                        real.markQueued(id);
                        reference.markQueued(id);
                        break;
                    case 12:
                        real.settleDueRetries();
                        reference.settleDueRetries();
                        break;
                    case 13:
                        real.markStopped(id);
                        reference.markStopped(id);
                        break;
                    default:
                        // Plays the uploader taking the next item. The reference's choice serves
                        // both queues, since the two were found equal at the end of the previous
                        // step; with nothing to process the step does nothing.
                        if (auto next = reference.nextProcessableItem()) {
                            real.markUploading(next->id);
                            reference.markUploading(next->id);
                        }
                        break;
                }
                // Running totals, compared after each step, so a signal too many or too few is
                // caught at the operation that caused it.
                QCOMPARE(notifications, reference.notifications);
                QCOMPARE(real.counters(), reference.counters());
                qint64 left = 0;
                for (const UploadQueueItem& item : reference.items()) {
                    // Only these three statuses still have bytes to send; a failed item adds
                    // nothing until it is retried.
                    if (item.status == UploadStatus::Queued || item.status == UploadStatus::Settling ||
                        item.status == UploadStatus::Uploading) {
                        left += item.sizeBytes;
                    }
                }
                QCOMPARE(real.bytesLeft(), left);
                QCOMPARE(real.hasFailedItems(), reference.hasFailedItems());
                const auto a = real.nextProcessableItem();
                const auto b = reference.nextProcessableItem();
                QCOMPARE(a.has_value(), b.has_value());
                if (a) {
                    QCOMPARE(sameItem(*a, *b), QString());
                }
                const auto qa = real.nextQueuedItem();
                const auto qb = reference.nextQueuedItem();
                QCOMPARE(qa ? qa->id : QString(), qb ? qb->id : QString());
                if (step % 10 == 0) {
                    const auto ra = real.recentItems();
                    const auto rb = reference.recentItems();
                    QCOMPARE(ra.size(), rb.size());
                    for (int i = 0; i < ra.size(); ++i) {
                        // Compares times by position but not ids, and then checks each entry
                        // against the repository's own item(), so a list that shows old data fails
                        // even where the order is free.
                        QCOMPARE(ra[i].updatedAt, rb[i].updatedAt);  // ties may differ in order
                        QCOMPARE(sameItem(ra[i], *real.item(ra[i].id)), QString());
                    }
                }
            }
            // Looks each item up by its id and compares it in full, id included, so ids that the
            // queue derives must come back exactly as they were given.
            for (const UploadQueueItem& item : reference.items()) {
                QCOMPARE(sameItem(*real.item(item.id), item), QString());
            }
        }
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The .moc include after it
// brings in the meta-object code that Q_OBJECT needs for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestUploadQueue)
#include "tst_upload_queue.moc"
