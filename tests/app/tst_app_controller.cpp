/*
 * Checks how an application controller loads, saves and reports its settings, and how the upload
 * queue reacts to them. Before each test and each data row a new controller is built on new fake
 * stores, so no state passes from one to the next. The tests start tasks on the controller, let
 * outcome() or wait() bring them to their result, then compare the settings, the changed signal
 * and the queue's item states. The last test leaves the controller aside and follows a queue on a
 * real SQLite file from a failed opening to a later successful one.
 */
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "app/AppController.h"
#include "app/QueueStorage.h"
#include "queue/UploadQueueRepository.h"
#include "support/FakeCredentialStore.h"
#include "support/FakePreferencesStore.h"
#include "support/ManualClock.h"
#include "support/TaskResult.h"

// QTest keeps data columns as QVariants, so a type used in addColumn and QFETCH has to be a known
// metatype. The macro belongs at global scope, ahead of the using lines, which is why the name is
// fully qualified.
Q_DECLARE_METATYPE(quillmora::AppSettings)

using namespace quillmora;
using namespace quillmora::test;

class TestAppController : public QObject {
    Q_OBJECT

    std::shared_ptr<FakePreferencesStore> prefs;
    std::shared_ptr<FakeCredentialStore> creds;
    std::unique_ptr<AppController> controller;

    // The smallest record that counts as a finished setup: folder, key and link id. The tests
    // start from it and spoil one field at a time, so a changed result can be traced to that
    // field.
    static AppSettings complete() {
        AppSettings s;
        s.watchFolder = QStringLiteral("/w");
        s.apiKey = QStringLiteral("k");
        s.linkId = QStringLiteral("ev");
        return s;
    }

private Q_SLOTS:
    // QTest calls this before each test function and again for each data row. The shared pointers
    // stay in the fixture so that a test can preset values or failures and read the counters after
    // the controller has used the stores.
    void init() {
        prefs = std::make_shared<FakePreferencesStore>();
        creds = std::make_shared<FakeCredentialStore>();
        AppControllerServices services;
        services.preferences = prefs;
        services.credentials = creds;
        controller = std::make_unique<AppController>(services);
    }

    void constructionDoesNoIo() {
        QCOMPARE(prefs->opens, 0);
        QVERIFY(creds->calls.isEmpty());
        QVERIFY(!controller->initialized());
        QVERIFY(!controller->isSetupComplete());
        const AppSettings& s = controller->settings();
        // The defaults before anything is loaded: photos, videos and subfolders are on, while
        // folder and key are unset optionals rather than empty strings.
        QVERIFY(s.includeSubfolders && s.includePhotos && s.includeVideos && !s.watchFolder && !s.apiKey);
    }

    void initializeLoadsAndNotifiesOnce() {
        prefs->values.insert(QStringLiteral("language_code"), QStringLiteral("de"));
        QSignalSpy changed(controller.get(), &AppController::changed);
        QVERIFY(outcome(controller->initialize()));
        QVERIFY(controller->initialized());
        QCOMPARE(controller->settings().languageCode, QStringLiteral("de"));
        QCOMPARE(changed.count(), 1);
    }

    void failedInitializeChangesNothing() {
        prefs->failOpen = true;
        QSignalSpy changed(controller.get(), &AppController::changed);
        QVERIFY(!outcome(controller->initialize()));
        QVERIFY(!controller->initialized());
        QCOMPARE(changed.count(), 0);
    }

    void isSetupComplete_data() {
        QTest::addColumn<AppSettings>("settings");
        QTest::addColumn<bool>("expected");
        QTest::newRow("complete") << complete() << true;
        AppSettings spaces = complete();
        // Three blanks make a non-empty string, so a mere emptiness check would accept this key.
        spaces.apiKey = QStringLiteral("   ");
        QTest::newRow("key of spaces") << spaces << false;
        AppSettings noAlbum = complete();
        noAlbum.albumId.reset();
        QTest::newRow("no album needed") << noAlbum << true;
        AppSettings noLink = complete();
        noLink.linkId.reset();
        QTest::newRow("no link id") << noLink << false;
        AppSettings noFolder = complete();
        // This optional holds a value, an empty string, unlike the link id above, which is reset
        // to hold none. Both cases have to count as incomplete.
        noFolder.watchFolder = QString();
        QTest::newRow("empty folder") << noFolder << false;
    }
    void isSetupComplete() {
        QFETCH(AppSettings, settings);
        QFETCH(bool, expected);
        // Saving works without a prior initialize(), and the setup state is derived from the
        // record just saved.
        QVERIFY(outcome(controller->saveSettings(settings)));
        QCOMPARE(controller->isSetupComplete(), expected);
    }

    void saveNotifiesOnceAndTheFailingSaveKeepsTheNewRecordSilently() {
        QSignalSpy changed(controller.get(), &AppController::changed);
        QVERIFY(outcome(controller->saveSettings(complete())));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!controller->lastError());

        // Only the write of this one key fails. The save as a whole then reports failure, yet the
        // controller goes on with the new link id in memory, and the signal count stays at the 1
        // from the first save.
        prefs->failWriteOfKey = QStringLiteral("watch_folder");
        AppSettings next = complete();
        next.linkId = QStringLiteral("other");
        QVERIFY(!outcome(controller->saveSettings(next)));
        QCOMPARE(controller->settings().linkId, QStringLiteral("other"));
        QCOMPARE(changed.count(), 1);
    }

    // Photos not picked are looked at again when the mark is lowered (or lifted), not when it is raised.
    void aLowerMarkLooksAtThePhotosNotPickedAgain_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("lookedAt");
        // A mark of 0 means no minimum, so going from 3 to 0 lowers it as far as it goes. Going
        // from 4 to 2 may let photos in that were left out; going from 2 to 4 cannot.
        QTest::newRow("lowered") << 4 << 2 << true;
        QTest::newRow("lifted") << 3 << 0 << true;
        QTest::newRow("raised") << 2 << 4 << false;
        QTest::newRow("the same") << 3 << 3 << false;
    }
    void aLowerMarkLooksAtThePhotosNotPickedAgain() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, lookedAt);
        QVERIFY(outcome(controller->initialize()));
        AppSettings s = complete();
        s.minRating = from;
        QVERIFY(outcome(controller->saveSettings(s)));
        UploadQueueRepository& queue = controller->queue();
        const QString id = QStringLiteral("/w/a.jpg|1|1");
        queue.enqueue(id, QStringLiteral("/w/a.jpg"), QStringLiteral("a.jpg"), 1, 1, {}, std::nullopt,
                      UploadStatus::Queued);
        queue.markNotPicked(id);
        s.minRating = to;
        QVERIFY(outcome(controller->saveSettings(s)));
        // The two checks are complementary: the item is either back in Settling to be examined
        // anew or still NotPicked, and no third state passes.
        QCOMPARE(queue.item(id)->status == UploadStatus::Settling, lookedAt);
        QCOMPARE(queue.item(id)->status == UploadStatus::NotPicked, !lookedAt);
    }

    void destroyedWhileLoadingDoesNotTouchFreedMemory() {
        // The task is held here on purpose: it outlives the controller, so its end can still be
        // awaited.
        auto task = controller->initialize();
        controller.reset();
        // The pending load resumes and ends without touching the dead controller (ASan watches).
        QTRY_VERIFY(task.isReady());
    }

    // A queue file that cannot be opened at start (here: written by a newer version) is left as it is;
    // the run keeps its changes and, once the file opens, takes its ledger and writes them into it.
    void queueFileThatOpensLaterGetsWhatChangedMeanwhile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("queue.sqlite"));
        auto clock = std::make_shared<ManualClock>();
        const UploadTarget target{QStringLiteral("gala"), std::nullopt};
        const auto setVersion = [&](int version) {
            {
                // The connection object lives in a block of its own because removeDatabase() must
                // run when no QSqlDatabase for that name is left.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v"));
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version=%1").arg(version)));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("v"));
        };
        {
            // An earlier run: it uploads old.jpg and leaves it in the ledger. The block ends the
            // repository and its database before the version is changed from outside.
            UploadQueueRepository before(clock);
            before.attachStore(std::make_unique<UploadQueueDatabase>(path));
            before.enqueue(QStringLiteral("/w/old.jpg|2000|1"), QStringLiteral("/w/old.jpg"),
                           QStringLiteral("old.jpg"), 2000, 1);
            before.markQueued(QStringLiteral("/w/old.jpg|2000|1"));
            before.markDone(QStringLiteral("/w/old.jpg|2000|1"), target);
        }
        setVersion(99);

        QueueStorage storage(path, clock, std::chrono::milliseconds(100));
        UploadQueueRepository queue(clock);
        // Restoring succeeds as a task even though the file was refused. The refusal shows in
        // problem() and in the queue not being stored.
        QVERIFY(wait(storage.restoreInto(queue, [] { return false; })).ok());
        QVERIFY(storage.problem());
        QVERIFY(!queue.isStored());
        queue.enqueue(QStringLiteral("/w/new.jpg|3000|1"), QStringLiteral("/w/new.jpg"),
                      QStringLiteral("new.jpg"), 3000, 1);
        queue.markQueued(QStringLiteral("/w/new.jpg|3000|1"));
        queue.markDone(QStringLiteral("/w/new.jpg|3000|1"), target);

        setVersion(UploadQueueDatabase::kSchemaVersion);
        // Nothing here asks for another attempt: the storage tries again by itself, at the 100 ms
        // interval given above, and succeeds once the version fits.
        QTRY_VERIFY(queue.isStored());
        QVERIFY(!storage.problem());
        QVERIFY(queue.wasUploaded("/w/old.jpg", target, 2000, 1));
        // One is new.jpg from this run, the other old.jpg taken over from the file.
        QCOMPARE(queue.counters().done, 2);

        // A second database object on the same path reads what really reached the file,
        // independent of what the queue holds in memory.
        const UploadQueueDatabase stored(path);
        QCOMPARE(stored.tally().count[static_cast<std::size_t>(UploadStatus::Done)], 2);
        QVERIFY(stored.ledgerHas("/w/new.jpg", target, 3000, 1));
        QVERIFY(stored.ledgerHas("/w/old.jpg", target, 2000, 1));
    }
};

QTEST_GUILESS_MAIN(TestAppController)
#include "tst_app_controller.moc"
