#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <exiv2/exiv2.hpp>
#include <set>

#include "StandInServer.h"
#include "app/AppController.h"
#include "app/ControllerErrors.h"
#include "app/SkippedFiles.h"
#include "ports/SleepInhibitor.h"
#include "queue/UploadQueueDatabase.h"
#include "queue/UploadQueueRepository.h"
#include "support/CameraPhoto.h"
#include "support/FakeCredentialStore.h"
#include "support/FakePreferencesStore.h"
#include "support/FakeSleeper.h"
#include "support/FileHash.h"
#include "support/JpegBytes.h"
#include "support/ManualClock.h"
#include "support/TaskResult.h"
#include "support/TempTree.h"

using namespace quillmora;
using namespace quillmora::test;
using namespace quillmora::standin;
using namespace std::chrono_literals;

namespace {

// Records what the controller asks of the sleep lock.
struct RecordingInhibitor : SleepInhibitor {
    bool held = false;
    int holds = 0;
    void hold() override {
        held = true;
        ++holds;
    }
    void release() override { held = false; }
};

}  // namespace

// The real scanner, readiness check and client against the stand-in service, on real folders. Scans
// and ticks run every 100 ms; the queue's clock is a manual one so retry delays are stepped over.
class TestUploadPipeline : public QObject {
    Q_OBJECT

    std::unique_ptr<TempTree> tree;
    std::unique_ptr<StandInServer> service;
    std::shared_ptr<ManualClock> queueClock;
    std::unique_ptr<AppController> controller;
    std::chrono::seconds lowSpeedTime = 3s;
    std::shared_ptr<FakeSleeper> readinessSleeper;
    std::shared_ptr<FakePreferencesStore> keptPreferences;
    std::shared_ptr<FakeCredentialStore> keptCredentials;

    QString watch() const { return tree->filePath(QStringLiteral("watch")); }

    std::chrono::milliseconds probeInterval = UploadPipeline::kProbeInterval;

    AppSettings settings() const {
        AppSettings s;
        s.watchFolder = watch();
        s.apiKey = QStringLiteral("demo-key");
        s.linkId = QStringLiteral("summer-gala-2026");
        s.albumId = QStringLiteral("party");
        return s;
    }

    // Real readiness (real clock and timers) where a test writes a file over time. With a record
    // path, a run of the app as a user has it: the settings too are kept from one run to the next.
    void makeController(const AppSettings& s, bool realReadiness = false,
                        std::optional<QString> database = std::nullopt,
                        std::optional<QString> record = std::nullopt) {
        controller.reset();
        controller = std::make_unique<AppController>(controllerServices(realReadiness, database, record));
        QVERIFY(outcome(controller->initialize()));
        QVERIFY(outcome(controller->saveSettings(s)));
    }

    AppControllerServices controllerServices(bool realReadiness, std::optional<QString> database,
                                             std::optional<QString> record) {
        AppControllerServices services;
        services.preferences = record ? keptPreferences : std::make_shared<FakePreferencesStore>();
        services.credentials = record ? keptCredentials : std::make_shared<FakeCredentialStore>();
        services.watchRecordPath = record;
        services.clock = queueClock;
        services.queueDatabasePath = database;
        services.activityLogPath = tree->filePath(QStringLiteral("activity.log"));
        if (!realReadiness) {
            auto readinessClock = std::make_shared<ManualClock>();
            services.readinessClock = readinessClock;
            readinessSleeper = std::make_shared<FakeSleeper>(readinessClock);
            services.readinessSleeper = readinessSleeper;
        }
        services.apiBaseUrl = QUrl(QString::fromStdString(service->baseUrl()));
        services.httpOptions.lowSpeedTime = lowSpeedTime;
        services.pollInterval = 100ms;
        services.processInterval = 100ms;
        services.probeInterval = probeInterval;
        return services;
    }

    // Completed PUTs of one file name (a PUT cut off mid-body records a shorter length).
    std::vector<RecordedRequest> putsOf(const QString& name, qint64 length) const {
        std::vector<RecordedRequest> found;
        for (const RecordedRequest& put : puts()) {
            if (QString::fromStdString(put.path).endsWith(QLatin1Char('/') + name) &&
                static_cast<qint64>(put.bodyLength) == length) {
                found.push_back(put);
            }
        }
        return found;
    }

    // The next PUT's body (the next `times`; -1: all) is read this slowly, so that a test can act
    // while it runs.
    void slowPuts(int bytesPerSecond, int times = 1) {
        StandInRule slow;
        slow.method = "PUT";
        slow.pathPrefix = "/upload/";
        slow.throttleBytesPerSecond = bytesPerSecond;
        slow.times = times;
        service->addRule(slow);
    }

    // The next PUT's body stops being read after this many bytes, for 8 s.
    void stallPutAfter(qint64 bytes) {
        StandInRule stall;
        stall.method = "PUT";
        stall.pathPrefix = "/upload/";
        stall.stallAfterBytes = bytes;
        stall.stallMs = 8000;
        service->addRule(stall);
    }

    int countWithStatus(UploadStatus status) const {
        int count = 0;
        for (const UploadQueueItem& item : controller->recentItems()) {
            count += item.status == status ? 1 : 0;
        }
        return count;
    }

    bool start() {
        auto started = wait(controller->startWatching());
        return started.ok() && *started.value;
    }

    std::vector<RecordedRequest> puts() const { return service->requestsTo("/upload/"); }

    // Waits until the scanner's baseline is surely done (a few poll intervals).
    static void settle() { QTest::qWait(400); }

private Q_SLOTS:
    void init() {
        lowSpeedTime = 3s;
        probeInterval = UploadPipeline::kProbeInterval;
        tree = std::make_unique<TempTree>();
        tree->mkdir(QStringLiteral("watch"));
        StandInServer::Options options;
        options.storeDir = tree->filePath(QStringLiteral("store")).toStdString();
        service = std::make_unique<StandInServer>(options);
        QVERIFY(service->start() > 0);
        queueClock = std::make_shared<ManualClock>();
        keptPreferences = std::make_shared<FakePreferencesStore>();
        keptCredentials = std::make_shared<FakeCredentialStore>();
        makeController(settings());
    }
    void cleanup() {
        controller.reset();
        service.reset();
    }

    void newPhotoIsUploadedOnceWithTheSettingsTargets() {
        tree->write(QStringLiteral("watch/old.jpg"), 5000);
        QVERIFY(start());
        settle();
        // Every state the item passes through, once each, in order.
        QStringList states;
        connect(&controller->queue(), &UploadQueueRepository::changed, this, [&] {
            for (const UploadQueueItem& item : controller->queue().recentItems()) {
                if (item.fileName == QStringLiteral("new.jpg") &&
                    (states.isEmpty() || states.last() != toString(item.status))) {
                    states.append(toString(item.status));
                }
            }
        });
        const QString path = tree->write(QStringLiteral("watch/new.jpg"), 300'000, 'n');
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        QTest::qWait(500);
        QCOMPARE(states, (QStringList{toString(UploadStatus::Settling), toString(UploadStatus::Queued),
                                      toString(UploadStatus::Uploading), toString(UploadStatus::Done)}));
        QCOMPARE(puts().size(), 1u);
        QCOMPARE(QString::fromStdString(puts()[0].sha256), sha256Of(path));
        const auto request = service->requestsTo("/getuploadurl").at(0);
        QVERIFY(request.body.find(R"("linkId":"summer-gala-2026")") != std::string::npos);
        QVERIFY(request.body.find(R"("albumId":"party")") != std::string::npos);
        QVERIFY(request.body.find(R"("fileName":"new.jpg")") != std::string::npos);
        QCOMPARE(request.header("authorization"), std::string("Bearer demo-key"));
        QCOMPARE(controller->recentItems().at(0).fileName, QStringLiteral("new.jpg"));
        // The activity log says where it went, and never the key.
        const auto logged = [&] {
            QFile file(tree->filePath(QStringLiteral("activity.log")));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QTRY_VERIFY(logged().contains(
            QStringLiteral("uploaded %1 (0.3 MiB) to event summer-gala-2026, album party").arg(path)));
        QVERIFY(logged().contains(QStringLiteral("watching %1").arg(watch())));
        QVERIFY(!logged().contains(QStringLiteral("demo-key")));
    }

    // A start after a pause picks up what arrived meanwhile, with no click; what was there before the
    // first start stays offered.
    void filesAddedWhilePausedGoAtTheNextStart() {
        tree->write(QStringLiteral("watch/before.jpg"), 5000);
        QVERIFY(start());
        settle();
        QVERIFY(wait(controller->pauseWatching()).ok());
        QVERIFY(!controller->isWatching());
        tree->write(QStringLiteral("watch/during-pause.jpg"), 5000, 'd');
        QVERIFY(start());
        settle();
        tree->write(QStringLiteral("watch/after.jpg"), 5000, 'a');
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 2, 10000);
        QTest::qWait(300);
        QCOMPARE(puts().size(), 2u);
        QCOMPARE(putsOf(QStringLiteral("during-pause.jpg"), 5000).size(), 1u);
        QCOMPARE(putsOf(QStringLiteral("after.jpg"), 5000).size(), 1u);
        QCOMPARE(controller->skippedFileCount(), 1);
    }

    // Quit, photos taken while the app was closed, a new launch: Start sends them, no other click;
    // what was there before the very first start is still only offered.
    void filesAddedWhileClosedGoAtTheNextStart() {
        QTemporaryDir data;
        const QString database = data.filePath(QStringLiteral("queue.sqlite"));
        const QString record = data.filePath(QStringLiteral("watch-record"));
        tree->write(QStringLiteral("watch/before.jpg"), 5000);
        makeController(settings(), false, database, record);
        QVERIFY(start());
        QTRY_COMPARE_WITH_TIMEOUT(controller->skippedFileCount(), 1, 5000);
        tree->write(QStringLiteral("watch/while-open.jpg"), 5000, 'o');
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        controller->userQuit();
        controller.reset();

        tree->write(QStringLiteral("watch/while-closed.jpg"), 7000);
        makeController(settings(), false, database, record);
        QVERIFY(!controller->isWatching());  // the user quit: no start by itself
        QVERIFY(start());
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 2, 10000);
        QTest::qWait(300);
        QCOMPARE(puts().size(), 2u);
        QCOMPARE(putsOf(QStringLiteral("while-closed.jpg"), 7000).size(), 1u);
        QCOMPARE(controller->skippedFileCount(), 1);  // before.jpg, still offered
    }

    // The record an earlier version kept in a file of its own (its format, for these settings): the
    // first start reads it from the queue file it was carried into, the old file gone.
    void aRecordFileOfAnEarlierVersionIsCarriedOver() {
        QTemporaryDir data;
        const QString database = data.filePath(QStringLiteral("queue.sqlite"));
        const QString record = data.filePath(QStringLiteral("watch-record"));
        tree->write(QStringLiteral("watch/seen.jpg"), 5000);
        tree->write(QStringLiteral("watch/new.jpg"), 6000);
        const AppSettings s = settings();
        {
            QFile file(record);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QDataStream out(&file);
            out.setVersion(QDataStream::Qt_6_4);
            const QByteArray scope = QStringList{*s.watchFolder,
                                                 *s.linkId,
                                                 *s.albumId,
                                                 QStringLiteral("sub"),
                                                 QStringLiteral("photos"),
                                                 QStringLiteral("videos")}
                                         .join(QChar(0))
                                         .toUtf8();
            const qint64 modified = QFileInfo(tree->filePath(QStringLiteral("watch/seen.jpg")))
                                        .lastModified()
                                        .toMSecsSinceEpoch();
            out << quint32(0x514D534C) << quint32(1) << scope << quint64(1) << QByteArray("seen.jpg")
                << qint64(5000) << modified;
        }
        makeController(s, false, database, record);
        QVERIFY(start());
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        QTest::qWait(300);
        QCOMPARE(puts().size(), 1u);
        QCOMPARE(putsOf(QStringLiteral("new.jpg"), 6000).size(), 1u);
        // Seen by the earlier run and never sent: still offered (a new baseline would offer both).
        QCOMPARE(controller->skippedFileCount(), 1);
        QVERIFY(!QFile::exists(record));
        QVERIFY(recordHolds(database, "seen.jpg"));
    }

    // A run that ended while watching, not by a pause or a quit (a crash, a kill, a power cut): the
    // next launch watches again by itself and sends what arrived meanwhile. Turned off, it does not.
    void runEndedWhileWatchingResumesByItself_data() {
        QTest::addColumn<bool>("resume");
        QTest::newRow("resume (default)") << true;
        QTest::newRow("turned off") << false;
    }
    void runEndedWhileWatchingResumesByItself() {
        QFETCH(bool, resume);
        QTemporaryDir data;
        const QString database = data.filePath(QStringLiteral("queue.sqlite"));
        const QString record = data.filePath(QStringLiteral("watch-record"));
        AppSettings s = settings();
        s.resumeAfterInterruption = resume;
        makeController(s, false, database, record);
        QVERIFY(start());
        settle();
        controller.reset();  // no pause, no quit

        tree->write(QStringLiteral("watch/while-down.jpg"), 5000);
        makeController(s, false, database, record);
        QCOMPARE(controller->isWatching(), resume);
        if (resume) {
            QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
            QCOMPARE(putsOf(QStringLiteral("while-down.jpg"), 5000).size(), 1u);
        } else {
            QTest::qWait(500);
            QCOMPARE(puts().size(), 0u);
        }
    }

    // A card copied in reaches the queue a chunk at a time; a pause or a quit in between must leave
    // none of its files counted as seen but never queued: they all go, once, after the next start.
    void filesFoundAsTheWatchEndsAllGo_data() {
        QTest::addColumn<bool>("quit");
        QTest::newRow("paused") << false;
        QTest::newRow("quit") << true;
    }
    void filesFoundAsTheWatchEndsAllGo() {
        QFETCH(bool, quit);
        QTemporaryDir data;
        const QString database = data.filePath(QStringLiteral("queue.sqlite"));
        const QString record = data.filePath(QStringLiteral("watch-record"));
        const AppSettings s = settings();
        makeController(s, false, database, record);
        QVERIFY(start());
        settle();
        // The baseline is surely taken once a file written after it is queued.
        tree->write(QStringLiteral("watch/first.jpg"), 19000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        constexpr int kCard = 300;
        for (int i = 0; i < kCard; ++i) {
            tree->write(QStringLiteral("watch/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')), 20000 + i);
        }
        std::optional<QCoro::Task<void>> pausing;
        bool ended = false;
        int endedAt = -1;
        UploadQueueRepository* queue = &controller->queue();
        connect(queue, &UploadQueueRepository::changed, this, [&] {
            const UploadCounters counters = queue->counters();
            const int known = counters.queued + counters.uploading + counters.done + counters.failed;
            if (ended || known <= 1 || known >= kCard) {
                return;
            }
            ended = true;
            // As a click would come: between two turns of the event loop, in the middle of the card.
            QMetaObject::invokeMethod(
                this,
                [&] {
                    endedAt = queue->size();
                    if (quit) {
                        controller->userQuit();
                        controller->dispose();
                    } else {
                        pausing.emplace(controller->pauseWatching());
                    }
                },
                Qt::QueuedConnection);
        });
        QTRY_VERIFY_WITH_TIMEOUT(endedAt >= 0, 10000);
        QVERIFY2(endedAt < kCard, "the watch ended after the whole card was queued: nothing was tested");
        if (pausing) {
            QVERIFY(wait(std::move(*pausing)).ok());
        }
        QTest::qWait(300);
        disconnect(queue, nullptr, this, nullptr);
        makeController(s, false, database, record);
        if (!controller->isWatching()) {
            QVERIFY(start());
        }
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, kCard + 1, 60000);
        QTest::qWait(500);
        QCOMPARE(puts().size(), std::size_t(kCard + 1));
        QCOMPARE(controller->skippedFileCount(), 0);
    }

    // Whether the scanner's record in the queue file has that name.
    static bool recordHolds(const QString& database, const QByteArray& name) {
        bool found = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("record"));
            db.setDatabaseName(database);
            if (db.open()) {
                QSqlQuery query(db);
                query.prepare(QStringLiteral("SELECT 1 FROM seen WHERE name = ?"));
                query.addBindValue(name);
                found = query.exec() && query.next();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("record"));
        return found;
    }

    // The data folder removed while watching (a clean-up tool, a user): the queue file, the record and
    // the watching marker are written anew with the next change, so a crash still resumes by itself.
    void aRemovedDataFolderIsWrittenAnew() {
        QTemporaryDir parent;
        const QString data = parent.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data));
        const QString database = data + QStringLiteral("/queue.sqlite");
        const QString record = data + QStringLiteral("/watch-record");
        makeController(settings(), false, database, record);
        QVERIFY(start());
        settle();
        QVERIFY(QFile::exists(record + QStringLiteral(".watching")));
        QVERIFY(QDir(data).removeRecursively());
        tree->write(QStringLiteral("watch/after-removal.jpg"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        QVERIFY(QFile::exists(database));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record + QStringLiteral(".watching")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(recordHolds(database, "after-removal.jpg"), 10000);
        controller.reset();  // no pause, no quit: as a crash
        makeController(settings(), false, database, record);
        QVERIFY(controller->isWatching());
    }

    // The files that were there before watching began stay offered across a pause and a Start, with
    // the record kept in the queue file and without it: never quietly dropped.
    void filesThereBeforeStayOfferedAfterAPause_data() {
        QTest::addColumn<bool>("kept");
        QTest::newRow("record kept") << true;
        QTest::newRow("no record") << false;
    }
    void filesThereBeforeStayOfferedAfterAPause() {
        QFETCH(bool, kept);
        QTemporaryDir data;
        const QString database = data.filePath(QStringLiteral("queue.sqlite"));
        tree->write(QStringLiteral("watch/before.jpg"), 5000);
        makeController(settings(), false, database,
                       kept ? std::optional(data.filePath(QStringLiteral("watch-record"))) : std::nullopt);
        QVERIFY(start());
        QTRY_COMPARE_WITH_TIMEOUT(controller->skippedFileCount(), 1, 5000);
        QVERIFY(wait(controller->pauseWatching()).ok());
        QVERIFY(start());
        settle();
        QTRY_COMPARE_WITH_TIMEOUT(controller->skippedFileCount(), 1, 5000);
        QCOMPARE(puts().size(), 0u);
    }

    // Files the first scan only records are counted, and one action uploads them; an uploaded
    // version is never counted again, across restarts of the queue file.
    void filesNotUploadedAtStartAreOfferedOnce() {
        QTemporaryDir data;
        const QString database = data.filePath(QStringLiteral("queue.sqlite"));
        makeController(settings(), false, database);
        tree->write(QStringLiteral("watch/before.jpg"), 5000);
        QVERIFY(start());
        QTRY_COMPARE_WITH_TIMEOUT(controller->skippedFileCount(), 1, 5000);
        QVERIFY(wait(controller->uploadSkippedFiles()).ok());
        QCOMPARE(controller->skippedFileCount(), 0);
        QCOMPARE(controller->counters().done, 1);
        QVERIFY(wait(controller->pauseWatching()).ok());
        tree->write(QStringLiteral("watch/during-pause.jpg"), 6000);

        makeController(settings(), false, database);  // a new run on the same queue file
        QVERIFY(start());
        QTRY_COMPARE_WITH_TIMEOUT(controller->skippedFileCount(), 1, 5000);  // only the new one
        QCOMPARE(controller->counters().done, 1);                            // restored
        QCOMPARE(puts().size(), 1u);
    }

    // A card of many photos found at start is looked at, and queued when asked, a part at a time
    // (here three parts): every file is offered and queued once.
    void manyFilesFoundAtStartAreOfferedAndQueuedWhole() {
        QTemporaryDir data;
        makeController(settings(), false, data.filePath(QStringLiteral("queue.sqlite")));
        constexpr int kFiles = 2 * static_cast<int>(SkippedFiles::kPerTurn) + 7;
        for (int i = 0; i < kFiles; ++i) {
            tree->write(QStringLiteral("watch/IMG_%1.JPG").arg(i), 5000 + i);
        }
        QVERIFY(start());
        QTRY_COMPARE_WITH_TIMEOUT(controller->skippedFileCount(), kFiles, 10000);
        QVERIFY(wait(controller->uploadSkippedFiles()).ok());
        QCOMPARE(controller->skippedFileCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(controller->queue().size(), kFiles, 10000);
    }

    // The screen shows once the settings are in, before a long stored queue is; a Start pressed then
    // waits for the queue: a file uploaded last run is not offered again, and no stored item is lost.
    void startRightAfterTheSettingsKeepsTheStoredQueue() {
        QTemporaryDir data;
        const QString database = data.filePath(QStringLiteral("queue.sqlite"));
        const QString record = data.filePath(QStringLiteral("watch-record"));
        makeController(settings(), false, database, record);
        QVERIFY(start());
        settle();
        tree->write(QStringLiteral("watch/sent.jpg"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        controller.reset();
        constexpr int kStored = 20'000;
        {
            // Failed for good, as an earlier run left them; written in one transaction, as the queue's
            // own writes would take a commit each.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stored"));
            db.setDatabaseName(database);
            QVERIFY(db.open());
            QVERIFY(db.transaction());
            QSqlQuery insert(db);
            QVERIFY(insert.prepare(QStringLiteral(
                "INSERT INTO items (id, path, local_path, file_name, size, modified_ms, status, attempts, "
                "created_us, updated_us, last_error, failure_kind) VALUES (?, ?, ?, ?, 1, 1, 3, 1, 1, 1, "
                "'gone', 'file_gone')")));
            for (int i = 0; i < kStored; ++i) {
                const QString path = QStringLiteral("/gone/IMG_%1.JPG").arg(i);
                insert.addBindValue(path + QStringLiteral("|1|1"));
                insert.addBindValue(path);
                insert.addBindValue(QFile::encodeName(path));
                insert.addBindValue(path.mid(6));
                QVERIFY(insert.exec());
            }
            QVERIFY(db.commit());
            insert.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("stored"));
        controller = std::make_unique<AppController>(controllerServices(false, database, record));
        std::optional<QCoro::Task<bool>> starting;
        bool restoredAtSettings = true;
        connect(controller.get(), &AppController::settingsLoaded, this, [&] {
            restoredAtSettings = controller->counters().failed > 0;
            starting.emplace(controller->startWatching());
        });
        QVERIFY(outcome(controller->initialize()));
        QVERIFY(starting);
        const auto started = wait(std::move(*starting));
        QVERIFY(started.ok() && *started.value);
        settle();
        QCOMPARE(controller->skippedFileCount(), 0);
        tree->write(QStringLiteral("watch/new.jpg"), 5000, 'n');
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 2, 10000);
        QCOMPARE(controller->counters().failed, kStored);
        QCOMPARE(puts().size(), 2u);
        if (restoredAtSettings) {
            QSKIP("the queue was read before the settings: nothing to wait for in this run");
        }
    }

    // Each poll sees another version; only the last one is sent, once, whole.
    void fileGrownOverFivePollsIsPutOnceWithItsFinalBytes() {
        makeController(settings(), true);
        QVERIFY(start());
        settle();
        tree->write(QStringLiteral("watch/clip.mp4"), 40'000);
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(150);
            tree->append(QStringLiteral("watch/clip.mp4"), 40'000);
        }
        const QString path = tree->filePath(QStringLiteral("watch/clip.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 15000);
        QTest::qWait(600);
        QCOMPARE(puts().size(), 1u);
        QCOMPARE(QString::fromStdString(puts()[0].sha256), sha256Of(path));
        QCOMPARE(controller->counters().queued + controller->counters().failed, 0);
        QVERIFY(countWithStatus(UploadStatus::Superseded) >= 2);
    }

    // A camera over wifi: pieces with pauses longer than the readiness window.
    void photoWrittenInPiecesWithPausesArrivesOnceAndWhole() {
        makeController(settings(), true);
        QVERIFY(start());
        settle();
        const QByteArray whole = TempTree::contentFor(QStringLiteral("slow.jpg"), 90'000, 's');
        const QString path = tree->filePath(QStringLiteral("watch/slow.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int piece = 0; piece < 3; ++piece) {
            file.write(whole.mid(piece * 30'000, 30'000));
            file.flush();
            if (piece < 2) {
                QTest::qWait(1500);
            }
        }
        file.close();
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 15000);
        QTest::qWait(600);
        QCOMPARE(puts().size(), 1u);
        QCOMPARE(QString::fromStdString(puts()[0].sha256), sha256Of(path));
    }

    // A camera that stops right after the thumbnail inside the Exif data: that end marker is not the
    // photo's; the photo goes once, whole.
    void photoPausedAfterItsThumbnailGoesOnceWhole() {
        makeController(settings(), true);
        QVERIFY(start());
        settle();
        const QByteArray whole = JpegBytes::photoWithThumbnail(200'000);
        const QString path = tree->filePath(QStringLiteral("watch/thumb.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(whole.left(JpegBytes::thumbnailEnd()));
        file.flush();
        QTest::qWait(2500);
        file.write(whole.mid(JpegBytes::thumbnailEnd()));
        file.close();
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 15000);
        QTest::qWait(600);
        QCOMPARE(puts().size(), 1u);
        QCOMPARE(QString::fromStdString(puts()[0].sha256), sha256Of(path));
    }

    // The photos behind a running upload are checked for readiness meanwhile: when it ends, the next
    // one's upload starts at once instead of after another readiness wait (three looks, 0.8 s).
    void readinessOfTheNextPhotosOverlapsTheRunningUpload() {
        makeController(settings(), true);
        QVERIFY(start());
        settle();
        slowPuts(200'000);
        tree->write(QStringLiteral("watch/first.jpg"), 400'000, 'f');
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().uploading, 1, 10000);
        tree->write(QStringLiteral("watch/second.jpg"), 5000, 's');
        tree->write(QStringLiteral("watch/third.jpg"), 5000, 't');
        qint64 firstDoneAtMs = 0;
        connect(controller.get(), &AppController::changed, this, [&] {
            if (firstDoneAtMs == 0 && controller->counters().done >= 1) {
                firstDoneAtMs = QDateTime::currentMSecsSinceEpoch();
            }
        });
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 3, 20000);
        QCOMPARE(puts().size(), 3u);
        QVERIFY(QString::fromStdString(puts()[1].path).endsWith(QStringLiteral("/second.jpg")));
        const qint64 gap = puts()[1].receivedAtMs - firstDoneAtMs;
        // Serially this gap is at least two readiness pauses (800 ms).
        QVERIFY2(gap < 400,
                 qPrintable(QStringLiteral("next PUT began %1 ms after the first ended").arg(gap)));
    }

    // A video that arrived first is waited for; photos that arrive and settle during its wait do not
    // wait behind it, whatever the order setting (which orders the files ready to go). Each file goes
    // exactly once.
    void photosFirstLetsPhotosPassAWaitingVideo_data() {
        QTest::addColumn<bool>("photosFirst");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("queue order") << false << QStringList{"a.jpg", "b.jpg", "clip.mp4"};
        QTest::newRow("photos first") << true << QStringList{"a.jpg", "b.jpg", "clip.mp4"};
    }
    void photosFirstLetsPhotosPassAWaitingVideo() {
        QFETCH(bool, photosFirst);
        QFETCH(QStringList, order);
        AppSettings s = settings();
        s.photosFirst = photosFirst;
        makeController(s, true);
        QVERIFY(start());
        settle();
        tree->write(QStringLiteral("watch/clip.mp4"), 300'000, 'v');
        QTest::qWait(250);  // queued; its readiness wait (at least 800 ms) is under way
        tree->write(QStringLiteral("watch/a.jpg"), 5000, 'a');
        tree->write(QStringLiteral("watch/b.jpg"), 5000, 'b');
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 3, 20000);
        QTest::qWait(300);
        QStringList sent;
        for (const RecordedRequest& put : puts()) {
            sent << QFileInfo(QString::fromStdString(put.path)).fileName();
        }
        QCOMPARE(sent, order);
    }

    // A photo rewritten in place while its PUT runs: that body is never finished (no object mixes two
    // versions), and the version on disk goes to the same URL, where it is the one object.
    void photoRewrittenDuringItsPutLeavesNoMixedObject() {
        QVERIFY(start());
        settle();
        slowPuts(4'000'000);
        constexpr qint64 kSize = 24'000'000;  // more than the socket buffers take: read as it goes
        const QString path = tree->write(QStringLiteral("watch/rewritten.jpg"), kSize, 'a');
        const QString before = sha256Of(path);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().uploading, 1, 10000);
        QTest::qWait(2000);  // well into the body
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));  // in place: no truncation, the same inode
            const QByteArray other = TempTree::contentFor(QStringLiteral("x.jpg"), kSize, 'b');
            QCOMPARE(file.write(other), kSize);
        }
        const QString after = sha256Of(path);
        QVERIFY(after != before);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 30000);
        QTest::qWait(500);
        QCOMPARE(service->objectCount("summer-gala-2026"), 1);
        std::set<std::string> urls;
        for (const RecordedRequest& put : puts()) {
            urls.insert(put.path);
            if (put.bodyLength == static_cast<uint64_t>(kSize)) {
                // A whole body is one version or the other, never a mix of both.
                const QString sent = QString::fromStdString(put.sha256);
                QVERIFY2(sent == before || sent == after,
                         qPrintable(sent + QStringLiteral(" before ") + before));
            }
        }
        QCOMPARE(urls.size(), 1u);  // the new version replaced the first PUT's object at its URL
        QCOMPARE(sha256Of(tree->filePath(QStringLiteral("store/summer-gala-2026/party/rewritten.jpg"))),
                 after);
    }

    // A photo renamed (or moved to a subfolder) while its PUT runs is one object: the PUT that was under
    // way counts (its bytes came from the open file), and the photo under its new name is found
    // already there, never sent again; no row says it failed. With one and with four uploads at once.
    void photoRenamedDuringItsPutArrivesOnce_data() {
        QTest::addColumn<int>("parallel");
        QTest::addColumn<QString>("newName");
        QTest::newRow("renamed, one at a time") << 1 << "renamed.jpg";
        QTest::newRow("moved to a subfolder, four at a time") << 4 << "day2/renamed.jpg";
    }
    void photoRenamedDuringItsPutArrivesOnce() {
        QFETCH(int, parallel);
        QFETCH(QString, newName);
        AppSettings s = settings();
        s.parallelUploads = parallel;
        makeController(s);
        QVERIFY(start());
        settle();
        slowPuts(400'000);
        const QString path = tree->write(QStringLiteral("watch/original.jpg"), 1'200'000, 'r');
        const QString content = sha256Of(path);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().uploading, 1, 10000);
        QTest::qWait(1000);
        QVERIFY(QDir().mkpath(QFileInfo(watch() + QLatin1Char('/') + newName).path()));
        QVERIFY(QFile::rename(path, watch() + QLatin1Char('/') + newName));
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done + controller->counters().alreadyUploaded, 2,
                                  20000);
        QTest::qWait(1000);
        QCOMPARE(service->objectCount("summer-gala-2026"), 1);
        std::size_t whole = 0;
        for (const RecordedRequest& put : puts()) {
            whole += put.bodyLength == 1'200'000u && QString::fromStdString(put.sha256) == content;
        }
        QCOMPARE(whole, 1u);
        QCOMPARE(controller->counters().failed, 0);
    }

    // A rename storm: 20 photos moved back and forth between two subfolders, all of them every 100 ms for
    // 5 s, while they
    // wait and while they go. Each photo's content arrives once, and no row says a delivered photo
    // failed (a file gone from its path that turns up under another follows its new name).
    void renameStormSendsEachPhotoOnce_data() {
        QTest::addColumn<int>("parallel");
        QTest::newRow("one at a time") << 1;
        QTest::newRow("four at a time") << 4;
    }
    void renameStormSendsEachPhotoOnce() {
        QFETCH(int, parallel);
        AppSettings s = settings();
        s.parallelUploads = parallel;
        makeController(s, true);  // real readiness: files found gone as a user sees them
        QVERIFY(start());
        settle();
        slowPuts(500'000, -1);
        constexpr int kPhotos = 20;
        QStringList where;
        QSet<QString> contents;
        for (int i = 0; i < kPhotos; ++i) {
            const QString name = QStringLiteral("storm%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            where << QStringLiteral("a/") + name;
            contents << sha256Of(
                tree->write(QStringLiteral("watch/a/") + name, 60'000 + 1'000 * i, char('a' + i)));
        }
        tree->mkdir(QStringLiteral("watch/b"));
        for (int round = 0; round < 50; ++round) {
            QTest::qWait(100);
            for (int i = 0; i < kPhotos; ++i) {
                const QString to =
                    (where[i].startsWith(QLatin1Char('a')) ? QStringLiteral("b/") : QStringLiteral("a/")) +
                    where[i].mid(2);
                QVERIFY(
                    QFile::rename(watch() + QLatin1Char('/') + where[i], watch() + QLatin1Char('/') + to));
                where[i] = to;
            }
        }
        const auto delivered = [&] {
            QMap<QString, int> whole;
            for (const RecordedRequest& put : puts()) {
                const QString sha = QString::fromStdString(put.sha256);
                if (contents.contains(sha)) {
                    ++whole[sha];
                }
            }
            return whole;
        };
        QTRY_VERIFY_WITH_TIMEOUT(delivered().size() == kPhotos && controller->counters().queued == 0 &&
                                     controller->counters().uploading == 0,
                                 30000);
        QTest::qWait(2000);  // the last scans and readiness rounds
        const QMap<QString, int> sent = delivered();
        for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        }
        QCOMPARE(controller->counters().failed, 0);
        QCOMPARE(service->objectCount("summer-gala-2026"), kPhotos);
    }

    // One upload URL per photo: the one asked for ahead of a photo's turn is the one its PUT uses, also
    // when its turn comes while that request is still on the way (at most 1.02 requests a photo).
    void oneUploadUrlRequestPerPhoto_data() {
        QTest::addColumn<int>("parallel");
        QTest::newRow("one at a time") << 1;
        QTest::newRow("four at a time") << 4;
    }
    void oneUploadUrlRequestPerPhoto() {
        QFETCH(int, parallel);
        AppSettings s = settings();
        s.parallelUploads = parallel;
        makeController(s);
        QVERIFY(start());
        settle();
        slowPuts(2'000'000, -1);
        StandInRule slowAnswers;  // the URL takes a while, so turns come while it is on the way
        slowAnswers.method = "POST";
        slowAnswers.pathPrefix = "/getuploadurl";
        slowAnswers.stallBeforeMs = 30;
        slowAnswers.times = -1;
        service->addRule(slowAnswers);
        constexpr int kPhotos = 50;
        for (int i = 0; i < kPhotos; ++i) {
            tree->write(QStringLiteral("watch/burst%1.jpg").arg(i, 2, 10, QLatin1Char('0')), 20'000 + i,
                        char('a' + i % 26));
        }
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, kPhotos, 60000);
        QCOMPARE(puts().size(), size_t(kPhotos));
        const auto asked = service->requestsTo("/getuploadurl").size();
        QVERIFY2(asked <= size_t(kPhotos * 102 / 100), qPrintable(QString::number(asked)));
    }

    // As many uploads run at once as the setting allows, never more; each file still goes once.
    void uploadsRunSideBySideUpToTheSetting_data() {
        QTest::addColumn<int>("parallel");
        QTest::newRow("one at a time") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("four") << 4;
    }
    void uploadsRunSideBySideUpToTheSetting() {
        QFETCH(int, parallel);
        AppSettings s = settings();
        s.parallelUploads = parallel;
        makeController(s);
        QVERIFY(start());
        settle();
        slowPuts(400'000, -1);
        int most = 0;
        connect(controller.get(), &AppController::changed, this,
                [&] { most = std::max(most, controller->counters().uploading); });
        QStringList written;
        for (int i = 0; i < 6; ++i) {
            written << sha256Of(
                tree->write(QStringLiteral("watch/shot%1.jpg").arg(i), 200'000 + i, char('a' + i)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 6, 30000);
        QTest::qWait(300);
        QCOMPARE(most, parallel);
        QStringList sent;
        for (const RecordedRequest& put : puts()) {
            sent << QString::fromStdString(put.sha256);
        }
        QCOMPARE(puts().size(), 6u);
        std::sort(written.begin(), written.end());
        std::sort(sent.begin(), sent.end());
        QCOMPARE(sent, written);
        QCOMPARE(controller->counters().uploading, 0);
        QVERIFY(!controller->currentUpload());
    }

    // While a PUT runs, the next photo's upload URL is asked for, so its PUT follows at once; one URL
    // per photo all the same.
    void nextUploadUrlIsAskedWhileAPutRuns() {
        QVERIFY(start());
        settle();
        slowPuts(200'000);  // the first PUT takes 1.5 s
        tree->write(QStringLiteral("watch/a.jpg"), 300'000, 'a');
        tree->write(QStringLiteral("watch/b.jpg"), 300'000, 'b');
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 2, 20000);
        std::vector<RecordedRequest> urls;
        for (const RecordedRequest& request : service->requests()) {
            if (request.method != "PUT") {
                urls.push_back(request);
            }
        }
        QCOMPARE(urls.size(), 2u);
        QCOMPARE(puts().size(), 2u);
        QVERIFY2(urls[1].receivedAtMs < puts()[0].receivedAtMs + 1000,
                 qPrintable(QStringLiteral("second URL asked %1 ms after the first PUT began")
                                .arg(urls[1].receivedAtMs - puts()[0].receivedAtMs)));
    }

    // The upload-URL requests and the PUTs of several photos share one kept-alive connection, also
    // when the exchanges ran on different worker threads.
    void uploadsReuseOneConnection() {
        QVERIFY(start());
        settle();
        for (int i = 0; i < 4; ++i) {
            tree->write(QStringLiteral("watch/shot%1.jpg").arg(i), 20'000 + i);
            QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, i + 1, 10000);
        }
        std::set<int> connections;
        for (const RecordedRequest& request : service->requests()) {
            connections.insert(request.remotePort);
        }
        QCOMPARE(service->requests().size(), 8u);
        QCOMPARE(connections.size(), 1u);
    }

    // The computer is kept awake while photos upload or wait to, and let sleep once the queue is idle.
    void sleepIsHeldOffWhileUploadingOnly() {
        auto inhibitor = std::make_shared<RecordingInhibitor>();
        controller->setSleepInhibitor(inhibitor);
        QVERIFY(start());
        settle();
        QVERIFY(!inhibitor->held);
        slowPuts(200'000);
        tree->write(QStringLiteral("watch/held.jpg"), 400'000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().uploading, 1, 10000);
        QVERIFY(inhibitor->held);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 15000);
        QTRY_VERIFY(!inhibitor->held);
        QVERIFY(inhibitor->holds > 0);
    }

    // Rewritten in place (same inode) while its PUT runs: the mixed upload never counts as done;
    // the new version goes instead.
    void fileRewrittenDuringItsPutIsNeverDoneWithMixedBytes() {
        QVERIFY(start());
        settle();
        slowPuts(300'000);
        const QString path = tree->write(QStringLiteral("watch/edit.jpg"), 300'000, 'a');
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().uploading, 1, 10000);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.write(TempTree::contentFor(QStringLiteral("edit.jpg"), 300'000, 'b'));
        }
        tree->setModified(QStringLiteral("watch/edit.jpg"), 1'900'000'000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 15000);
        QTest::qWait(400);
        QCOMPARE(puts().size(), 2u);
        QCOMPARE(QString::fromStdString(puts()[1].sha256), sha256Of(path));
        const UploadQueueItem done = controller->recentItems().at(0);
        QVERIFY(done.status == UploadStatus::Done);
        QCOMPARE(done.modifiedMs, qint64(1'900'000'000'000));
        QCOMPARE(countWithStatus(UploadStatus::Superseded), 1);
    }

    // A queued photo's subfolder swapped for a link to a folder outside, holding a file of the same
    // name, size and time: nothing outside is read or sent.
    void subfolderSwappedForALinkSendsNothingOutside() {
        QVERIFY(start());
        settle();
        slowPuts(200'000);
        tree->write(QStringLiteral("watch/first.jpg"), 400'000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().uploading, 1, 10000);
        const QString inside = tree->write(QStringLiteral("watch/day1/a.jpg"), 5000, 'i');
        const auto queued = [this] {
            const QList<UploadQueueItem> items = controller->recentItems();
            return std::any_of(items.begin(), items.end(), [](const UploadQueueItem& item) {
                return item.fileName == QLatin1StringView("a.jpg") && item.status == UploadStatus::Queued;
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(queued(), 10000);
        tree->write(QStringLiteral("outside/a.jpg"), 5000, 'o');
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(inside).constData(), &status), 0);
        tree->setModified(QStringLiteral("outside/a.jpg"), status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
        QVERIFY(
            QDir().rename(watch() + QStringLiteral("/day1"), tree->filePath(QStringLiteral("day1-away"))));
        QVERIFY(QFile::link(tree->filePath(QStringLiteral("outside")), watch() + QStringLiteral("/day1")));
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done + controller->counters().failed, 2, 15000);
        QTest::qWait(300);
        QCOMPARE(puts().size(), 1u);
        QCOMPARE(countWithStatus(UploadStatus::Failed), 1);
    }

    void putAnsweredTwoHundredWithAnyBodyIsDone() {
        QVERIFY(start());
        settle();
        StandInRule html;
        html.method = "PUT";
        html.pathPrefix = "/upload/";
        html.status = 200;
        html.contentType = "text/html";
        html.body = "<html><body>" + std::string(200'000, 'x') + "</body>";
        service->addRule(html);
        tree->write(QStringLiteral("watch/html.jpg"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        QCOMPARE(controller->counters().failed, 0);
        QCOMPARE(puts().size(), 1u);
    }

    // Latin-1 bytes from an old card reader: not UTF-8, uploaded all the same.
    // At web size the service receives a copy made for the upload: a JPEG of at most 2048 px on its
    // long side, upright, with the capture time and the caption kept, under the photo's own name.
    void webSizeReachesTheServiceAsAnUprightCopy() {
        AppSettings s = settings();
        s.uploadSize = UploadSize::Web;
        makeController(s);
        QVERIFY(start());
        settle();
        CameraPhoto camera;
        camera.width = 4000;
        camera.height = 3000;
        camera.orientation = 6;
        camera.noise = true;
        camera.captureTime = QStringLiteral("2026:07:04 21:15:03");
        camera.caption = QStringLiteral("Erster Tanz");
        QFile photo(tree->filePath(QStringLiteral("watch/IMG_0042.JPG")));
        QVERIFY(photo.open(QIODevice::WriteOnly));
        const QByteArray original = camera.bytes();
        photo.write(original);
        photo.close();
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 20000);

        const QString stored = tree->filePath(QStringLiteral("store/summer-gala-2026/party/IMG_0042.JPG"));
        const QImage image(stored, "JPEG");
        QCOMPARE(image.size(), QSize(1536, 2048));  // turned upright: no orientation left to apply
        QVERIFY(QFileInfo(stored).size() < original.size() / 4);
        auto metadata = Exiv2::ImageFactory::open(QFile::encodeName(stored).toStdString());
        metadata->readMetadata();
        const Exiv2::ExifData& exif = metadata->exifData();
        QCOMPARE(
            QString::fromStdString(exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"))->toString()),
            camera.captureTime);
        QCOMPARE(QString::fromStdString(
                     metadata->iptcData().findKey(Exiv2::IptcKey("Iptc.Application2.Caption"))->toString()),
                 camera.caption);
        QCOMPARE(controller->recentItems().first().sentLongSide, 2048);
    }

    void nameThatIsNotUtf8IsUploaded() {
        QVERIFY(start());
        settle();
        const QByteArray raw = QFile::encodeName(watch()) + "/M\xFCller.jpg";
        const QByteArray content = TempTree::contentFor(QStringLiteral("x.jpg"), 5000);
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, content.constData(), static_cast<size_t>(content.size())),
                 ssize_t(content.size()));
        ::close(fd);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        QCOMPARE(puts().size(), 1u);
        QCOMPARE(controller->recentItems().at(0).fileName, QStringLiteral("M\uFFFDller.jpg"));
        const auto request = service->requestsTo("/getuploadurl").at(0);
        QVERIFY(request.body.find("\"fileName\":\"M\xEF\xBF\xBDller.jpg\"") != std::string::npos);
    }

    // A file that never stops changing: the item fails as not ready, without an attempt counted and
    // without touching the controller's last error; it is retried later.
    void fileThatNeverSettlesFailsAsNotReady() {
        QVERIFY(start());
        settle();
        readinessSleeper->onSleep = [&] { tree->append(QStringLiteral("watch/busy.jpg"), 10); };
        const QString path = tree->write(QStringLiteral("watch/busy.jpg"), 5000);
        // Pausing keeps the loop on this item but stops the scanner from reporting each new version.
        QTRY_VERIFY_WITH_TIMEOUT(controller->counters().queued + controller->counters().failed >= 1, 5000);
        QVERIFY(wait(controller->pauseWatching()).ok());
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().failed, 1, 20000);
        readinessSleeper->onSleep = nullptr;
        const UploadQueueItem item = controller->recentItems().at(0);
        QCOMPARE(item.lastError, Failure::plain(FailureKind::FileNotReady).detail);
        QCOMPARE(item.failureKind, FailureKind::FileNotReady);
        QCOMPARE(item.attempts, 0);
        QVERIFY(item.nextRetryAt.has_value());
        QVERIFY(!controller->lastError());
        QCOMPARE(puts().size(), 0u);
        Q_UNUSED(path);
    }

    void fileDeletedWhileQueuedFailsAsGoneAndIsNotRetried() {
        QVERIFY(start());
        settle();
        slowPuts(300'000);
        tree->write(QStringLiteral("watch/first.jpg"), 300'000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().uploading, 1, 10000);
        tree->write(QStringLiteral("watch/second.jpg"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().queued, 1, 10000);
        tree->remove(QStringLiteral("watch/second.jpg"));
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().failed, 1, 15000);
        const UploadQueueItem item = controller->recentItems().at(0).status == UploadStatus::Failed
                                         ? controller->recentItems().at(0)
                                         : controller->recentItems().at(1);
        QCOMPARE(item.lastError, Failure::plain(FailureKind::FileGone).detail);
        QCOMPARE(item.failureKind, FailureKind::FileGone);
        QVERIFY(!item.nextRetryAt);
        queueClock->advance(std::chrono::hours(2));
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 15000);  // the first, still going
        QTest::qWait(500);
        QCOMPARE(controller->counters().failed, 1);
        QCOMPARE(puts().size(), 1u);
    }

    void rejectedUploadIsRecordedAndTheNextFileStillGoes() {
        QVERIFY(start());
        settle();
        StandInRule reject;
        reject.pathPrefix = "/getuploadurl";
        reject.status = 400;
        reject.body = R"({"error":"Event closed"})";
        service->addRule(reject);
        tree->write(QStringLiteral("watch/a.jpg"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().failed, 1, 10000);
        const UploadQueueItem failed = controller->recentItems().at(0);
        QVERIFY(failed.lastError->startsWith(QStringLiteral("ServiceRequestError [bad response]")));
        QCOMPARE(failed.failureKind, FailureKind::Refused);
        QCOMPARE(failed.httpStatus, 400);
        QCOMPARE(controller->lastError(), failed.lastError);
        QCOMPARE(controller->problem()->failure(), failed.failure());
        QVERIFY(controller->hasFailedUploads());
        tree->write(QStringLiteral("watch/b.jpg"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        QFile log(tree->filePath(QStringLiteral("activity.log")));
        QTRY_VERIFY(log.exists());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY2(logged.contains(QStringLiteral("failed %1 (0.0 MiB; attempt 1, next try ")
                                     .arg(watch() + QStringLiteral("/a.jpg"))) &&
                     logged.contains(QStringLiteral("): ServiceRequestError [bad response]")),
                 qPrintable(logged));
    }

    void serviceDownThenBackDeliversEveryFile() {
        QVERIFY(start());
        settle();
        StandInRule down;
        down.pathPrefix = "/getuploadurl";
        down.status = 503;
        down.times = -1;
        service->addRule(down);
        QStringList paths;
        for (int i = 0; i < 4; ++i) {
            paths << tree->write(QStringLiteral("watch/f%1.jpg").arg(i), 3000 + i);
        }
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().failed, 4, 10000);
        service->clearRules();
        QTest::qWait(300);
        QCOMPARE(controller->counters().done, 0);  // not due yet: 10 s have not passed
        queueClock->advance(10s);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 4, 10000);
        QCOMPARE(puts().size(), 4u);
        for (const QString& path : std::as_const(paths)) {
            const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
            QCOMPARE(sha256Of(tree->filePath(QStringLiteral("store/summer-gala-2026/party/") + name)),
                     sha256Of(path));
        }
    }

    // The service out of reach, then back: the waiting uploads go within seconds of its return, not at
    // their scheduled retry (the queue's clock stands still here, so that never comes). Found by asking
    // the service while they wait, or told by the system that the network is back.
    void serviceBackSendsTheWaitingUploadsAtOnce_data() {
        QTest::addColumn<bool>("systemSays");
        QTest::newRow("the service answers again") << false;
        QTest::newRow("the system reports the network back") << true;
    }
    void serviceBackSendsTheWaitingUploadsAtOnce() {
        QFETCH(bool, systemSays);
        probeInterval = systemSays ? std::chrono::milliseconds(1h) : std::chrono::milliseconds(500ms);
        makeController(settings());
        QVERIFY(start());
        settle();
        StandInRule down;
        down.pathPrefix = "/";
        down.status = 503;
        down.times = -1;
        service->addRule(down);
        for (int i = 0; i < 3; ++i) {
            tree->write(QStringLiteral("watch/w%1.jpg").arg(i), 4000 + i, char('p' + i));
        }
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().failed, 3, 10000);
        QTest::qWait(1200);  // a probe or two find it still down
        QCOMPARE(controller->counters().failed, 3);
        QVERIFY(controller->retryWait());
        service->clearRules();
        if (systemSays) {
            controller->networkCameBack();
        }
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 3, 5000);
        QCOMPARE(puts().size(), 3u);
        QVERIFY(!controller->retryWait());
    }

    // An outage longer than the whole schedule (ten attempts, about 2 h 43 min): the photo still waits
    // for the way, retried every 30 min, and goes without a click once the service answers, in the
    // same run or after a restart.
    void outageLongerThanTheScheduleEndsNoUpload_data() {
        QTest::addColumn<bool>("restart");
        QTest::newRow("the service back in the same run") << false;
        QTest::newRow("the service back after a restart") << true;
    }
    void outageLongerThanTheScheduleEndsNoUpload() {
        QFETCH(bool, restart);
        QTemporaryDir data;
        const QString database = data.filePath(QStringLiteral("queue.sqlite"));
        const QString record = data.filePath(QStringLiteral("watch-record"));
        probeInterval = 300ms;
        makeController(settings(), false, database, record);
        QVERIFY(start());
        settle();
        StandInRule down;
        down.pathPrefix = "/";
        down.status = 503;
        down.times = -1;
        service->addRule(down);
        tree->write(QStringLiteral("watch/outage.jpg"), 4000, 'o');
        const auto attempts = [&] {
            const QList<UploadQueueItem> failed = controller->queue().recentFailedItems();
            return failed.isEmpty() ? 0 : failed.first().attempts;
        };
        for (int attempt = 1; attempt <= UploadQueueRepository::kMaxAttempts + 2; ++attempt) {
            QTRY_COMPARE_WITH_TIMEOUT(attempts(), attempt, 10000);
            queueClock->advance(UploadQueueRepository::kLongestRetryDelay);
        }
        QTRY_COMPARE_WITH_TIMEOUT(attempts(), UploadQueueRepository::kMaxAttempts + 3, 10000);
        const UploadQueueItem waiting = controller->queue().recentFailedItems().first();
        QVERIFY(waiting.nextRetryAt);  // not "max retries reached"
        QCOMPARE(puts().size(), 0u);
        service->clearRules();
        if (restart) {
            controller.reset();  // as at a crash or a log-out: the watch resumes by itself
            makeController(settings(), false, database, record);
            QVERIFY(controller->isWatching());
        }
        // The queue's clock stands still: only the service's answer lets it go.
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        QCOMPARE(puts().size(), 1u);
        QCOMPARE(service->objectCount("summer-gala-2026"), 1);
    }

    // The PUT's body arrived but its answer never did: the retry goes to the same URL, which replaces
    // what the first stored. One object in the event, one upload URL asked for.
    void lostAnswerIsRetriedOnTheSameUrl() {
        QVERIFY(start());
        settle();
        StandInRule lost;
        lost.method = "PUT";
        lost.pathPrefix = "/upload/";
        lost.dropAnswer = true;
        service->addRule(lost);
        tree->write(QStringLiteral("watch/lost.jpg"), 6000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().failed, 1, 10000);
        QCOMPARE(service->objectCount("summer-gala-2026"), 1);
        queueClock->advance(10s);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        QCOMPARE(puts().size(), 2u);
        QCOMPARE(puts()[0].path, puts()[1].path);
        QCOMPARE(service->requestsTo("/getuploadurl").size(), 1u);
        QCOMPARE(service->objectCount("summer-gala-2026"), 1);
    }

    // A kept URL the storage turns down (expired) is replaced once by a new one.
    void refusedKeptUrlAsksForANewOne() {
        QVERIFY(start());
        settle();
        StandInRule lost;
        lost.method = "PUT";
        lost.pathPrefix = "/upload/";
        lost.dropAnswer = true;
        service->addRule(lost);
        tree->write(QStringLiteral("watch/expired.jpg"), 6000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().failed, 1, 10000);
        StandInRule expired;
        expired.method = "PUT";
        expired.pathPrefix = "/upload/";
        expired.status = 403;
        expired.body = "<Error><Code>AccessDenied</Code><Message>Request has expired</Message></Error>";
        expired.contentType = "application/xml";
        service->addRule(expired);
        queueClock->advance(10s);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        QCOMPARE(puts().size(), 3u);
        QCOMPARE(service->requestsTo("/getuploadurl").size(), 2u);
        QVERIFY(puts()[2].path != puts()[0].path);
    }

    // A fresh URL the storage turns down at once (403) is never used again: the attempt fails, and the
    // retry asks for a new URL, whose PUT goes through.
    void urlRefusedAtItsFirstPutIsNotUsedAgain() {
        QVERIFY(start());
        settle();
        StandInRule refused;
        refused.method = "PUT";
        refused.pathPrefix = "/upload/";
        refused.status = 403;
        refused.body = "<Error><Code>AccessDenied</Code></Error>";
        refused.contentType = "application/xml";
        service->addRule(refused);
        tree->write(QStringLiteral("watch/refused.jpg"), 6000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().failed, 1, 10000);
        QCOMPARE(service->requestsTo("/getuploadurl").size(), 1u);
        queueClock->advance(10s);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        QCOMPARE(puts().size(), 2u);
        QCOMPARE(service->requestsTo("/getuploadurl").size(), 2u);
        QVERIFY(puts()[1].path != puts()[0].path);
        QCOMPARE(service->objectCount("summer-gala-2026"), 1);
    }

    // The app ends during PUTs (as at a kill: the items stay "uploading" in the queue file) and starts
    // again, five times over: every photo is one object in the event.
    void restartsDuringPutsAddNoCopies() {
        QTemporaryDir data;
        const QString database = data.filePath(QStringLiteral("queue.sqlite"));
        makeController(settings(), false, database);
        QVERIFY(start());
        settle();
        slowPuts(200'000, -1);
        for (int i = 0; i < 3; ++i) {
            tree->write(QStringLiteral("watch/k%1.jpg").arg(i), 150'000, char('a' + i));
        }
        for (int round = 0; round < 5; ++round) {
            QTRY_COMPARE_WITH_TIMEOUT(controller->counters().uploading, 1, 10000);
            QTest::qWait(300);
            controller.reset();  // the PUT under way goes on, unheard, like one a killed app left
            makeController(settings(), false, database);
            QVERIFY(start());
            if (controller->counters().done == 3) {
                break;
            }
        }
        service->clearRules();
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 3, 30000);
        QTest::qWait(1500);  // the PUTs left behind end too
        QCOMPARE(service->objectCount("summer-gala-2026"), 3);
    }

    // The same photo copied under another name (a card imported twice) and the photo touched after it
    // went: nothing more is sent, both end "Already uploaded", also after a restart. With "Upload
    // copies again" both go.
    void copiesAndTouchesAreNotSentAgain_data() {
        QTest::addColumn<bool>("again");
        QTest::addColumn<bool>("restart");
        QTest::newRow("copies not sent") << false << false;
        QTest::newRow("copies not sent, across a restart") << false << true;
        QTest::newRow("upload copies again") << true << false;
    }
    void copiesAndTouchesAreNotSentAgain() {
        QFETCH(bool, again);
        QFETCH(bool, restart);
        QTemporaryDir data;
        const QString database = data.filePath(QStringLiteral("queue.sqlite"));
        AppSettings s = settings();
        s.uploadCopiesAgain = again;
        makeController(s, false, database);
        QVERIFY(start());
        settle();
        tree->write(QStringLiteral("watch/IMG_1.jpg"), 8000, 'p');
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        if (restart) {
            makeController(s, false, database);
            QVERIFY(start());
            settle();
        }
        tree->write(QStringLiteral("watch/card2/IMG_1.jpg"), 8000, 'p');  // the same bytes
        tree->setModified(QStringLiteral("watch/IMG_1.jpg"), 1'800'000'000);
        const int sent = again ? 3 : 1;
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done + controller->counters().alreadyUploaded, 3,
                                  10000);
        QTest::qWait(300);
        QCOMPARE(puts().size(), static_cast<std::size_t>(sent));
        QCOMPARE(controller->counters().alreadyUploaded, 3 - sent);
        QCOMPARE(countWithStatus(UploadStatus::AlreadyUploaded), 3 - sent);
    }

    // The event is switched while three files wait for the old one: each answer to the question does
    // what it says. Kept, they go to their event; moved, to the new one; left, nowhere, shown as failed.
    void eventSwitchedWithFilesWaiting_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("landed");
        QTest::newRow("to their event")
            << int(AppController::WaitingChoice::KeepTheirTarget) << "store/summer-gala-2026/party/";
        QTest::newRow("to the new event")
            << int(AppController::WaitingChoice::MoveToNewTarget) << "store/after-party/_event/";
        QTest::newRow("not sent") << int(AppController::WaitingChoice::Leave) << QString();
    }
    void eventSwitchedWithFilesWaiting() {
        QFETCH(int, choice);
        QFETCH(QString, landed);
        QVERIFY(start());
        settle();
        StandInRule down;
        down.pathPrefix = "/getuploadurl";
        down.status = 503;
        down.times = -1;
        service->addRule(down);
        for (int i = 0; i < 3; ++i) {
            tree->write(QStringLiteral("watch/w%1.jpg").arg(i), 3000 + i, char('a' + i));
        }
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().failed, 3, 10000);
        AppSettings next = settings();
        next.linkId = QStringLiteral("after-party");
        next.albumId.reset();
        QCOMPARE(controller->waitingForOtherTarget(next), 3);
        QCOMPARE(controller->waitingForOtherTarget(settings()), 0);
        QVERIFY(outcome(controller->saveSettings(next)));
        controller->settleWaiting(static_cast<AppController::WaitingChoice>(choice));
        service->clearRules();
        queueClock->advance(10s);
        if (landed.isEmpty()) {
            QTest::qWait(1000);
            QCOMPARE(puts().size(), 0u);
            QCOMPARE(controller->counters().failed, 3);
            QCOMPARE(controller->recentItems().at(0).failureKind, std::optional(FailureKind::LeftBehind));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 3, 10000);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(QFile::exists(tree->filePath(landed + QStringLiteral("w%1.jpg").arg(i))));
        }
    }

    // Pause lets the upload under way finish and claims nothing more; the next start sends the rest.
    void pausingDuringTheFirstOfFourUploadsSendsOnlyThatOne() {
        QVERIFY(start());
        settle();
        slowPuts(400'000);
        for (int i = 0; i < 4; ++i) {
            tree->write(QStringLiteral("watch/p%1.jpg").arg(i), 400'000, char('a' + i));
        }
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().uploading, 1, 10000);
        QTRY_VERIFY(controller->currentUpload().has_value());
        QVERIFY(wait(controller->pauseWatching()).ok());
        QVERIFY(!controller->isWatching());
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        QVERIFY(!controller->currentUpload());
        QTest::qWait(1000);
        QCOMPARE(puts().size(), 1u);
        QCOMPARE(controller->counters().queued, 3);
        QVERIFY(start());
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 4, 15000);
        QCOMPARE(puts().size(), 4u);
    }

    // "Pause now" ends the running PUT at once; the next start sends the file again, to the same URL,
    // so the event holds one object, whole.
    void pauseNowStopsTheRunningUploadAndStartFinishesIt() {
        QVERIFY(start());
        settle();
        slowPuts(2'000'000);
        const qint64 size = 60'000'000;
        tree->write(QStringLiteral("watch/video.mp4"), size, 'v');
        QTRY_VERIFY_WITH_TIMEOUT(controller->currentUpload() && controller->currentUpload()->sentBytes > 0,
                                 15000);
        QElapsedTimer stopping;
        stopping.start();
        QVERIFY(wait(controller->pauseNow()).ok());
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().uploading, 0, 5000);
        const qint64 stoppedAfter = stopping.elapsed();
        qInfo("The upload stopped %lld ms after Pause now", static_cast<long long>(stoppedAfter));
        QVERIFY2(stoppedAfter < 1000, qPrintable(QString::number(stoppedAfter)));
        QVERIFY(!controller->isWatching());
        QCOMPARE(controller->counters().queued, 1);
        QCOMPARE(controller->counters().failed, 0);
        QTest::qWait(300);
        QCOMPARE(service->objectCount("summer-gala-2026"), 0);
        QVERIFY(start());
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 30000);
        QCOMPARE(service->objectCount("summer-gala-2026"), 1);
        QCOMPARE(putsOf(QStringLiteral("video.mp4"), size).size(), 1u);
        QCOMPARE(service->requestsTo("/getuploadurl").size(), 1u);
        for (const RecordedRequest& put : puts()) {
            QCOMPARE(put.path, puts().front().path);  // the cut-off one too, when it was recorded
        }
    }

    // The service stops reading mid-body: the bar stays at what it received, not at what went into
    // the socket, and says the upload stalled.
    void aStalledUploadShowsWhatArrived() {
        controller.reset();
        StandInServer::Options options;
        options.storeDir = tree->filePath(QStringLiteral("store")).toStdString();
        options.receiveBufferBytes = 64 * 1024;
        service = std::make_unique<StandInServer>(options);
        QVERIFY(service->start() > 0);
        lowSpeedTime = 60s;
        makeController(settings());
        QVERIFY(start());
        settle();
        stallPutAfter(2'000'000);
        tree->write(QStringLiteral("watch/clip.mp4"), 24'000'000, 'c');
        QTRY_VERIFY_WITH_TIMEOUT(controller->currentUpload() && controller->currentUpload()->stalled, 10000);
        const qint64 shown = controller->currentUpload()->sentBytes;
        qInfo("Stalled after 2,000,000 bytes read: %lld shown", static_cast<long long>(shown));
        QVERIFY2(shown <= 2'000'000 + 512 * 1024, qPrintable(QString::number(shown)));
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 30000);
        QCOMPARE(service->objectCount("summer-gala-2026"), 1);
    }

    // A pause for a while ends by itself, on the steady clock; a start before it ends the wait.
    void pauseForAWhileResumesByItself() {
        QVERIFY(start());
        QVERIFY(wait(controller->pauseFor(400ms)).ok());
        QVERIFY(!controller->isWatching());
        QVERIFY(controller->resumesAt().has_value());
        QTRY_VERIFY_WITH_TIMEOUT(controller->isWatching(), 5000);
        QVERIFY(!controller->resumesAt());
        tree->write(QStringLiteral("watch/after.jpg"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);

        QVERIFY(wait(controller->pauseFor(300ms)).ok());
        QVERIFY(wait(controller->pauseWatching()).ok());
        QVERIFY(!controller->resumesAt());
        QTest::qWait(600);
        QVERIFY(!controller->isWatching());
    }

    // Fewer uploads at once takes effect after the items under way: from then on one PUT at a time.
    void loweringUploadsAtOnceEndsTheExtraLanes() {
        AppSettings s = settings();
        s.parallelUploads = 4;
        makeController(s);
        QVERIFY(start());
        settle();
        slowPuts(300'000, 4);
        for (int i = 0; i < 7; ++i) {
            tree->write(QStringLiteral("watch/l%1.jpg").arg(i), 200'000, char('a' + i));
        }
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().uploading, 4, 10000);
        s.parallelUploads = 1;
        QVERIFY(outcome(controller->saveSettings(s)));
        int most = 0;
        connect(controller.get(), &AppController::changed, this, [&] {
            if (controller->counters().done >= 4) {
                most = std::max(most, controller->counters().uploading);
            }
        });
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 7, 20000);
        QCOMPARE(most, 1);
        QCOMPARE(puts().size(), 7u);
    }

    // The speed shown follows a stall: it falls to 0 and says so within a few seconds.
    void speedFallsToZeroWhenNothingMoves() {
        lowSpeedTime = 60s;
        makeController(settings());
        QVERIFY(start());
        settle();
        stallPutAfter(600'000);
        tree->write(QStringLiteral("watch/stuck.jpg"), 3'000'000);
        QTRY_VERIFY_WITH_TIMEOUT(controller->currentUpload() && controller->currentUpload()->sentBytes > 0,
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(controller->currentUpload() && controller->currentUpload()->stalled, 7000);
        QCOMPARE(controller->currentUpload()->bytesPerSecond, 0.0);
        service.reset();  // ends the stall
    }

    void retryFailedWhilePausedUploads() {
        QVERIFY(start());
        settle();
        StandInRule down;
        down.pathPrefix = "/getuploadurl";
        down.status = 500;
        down.times = -1;
        service->addRule(down);
        tree->write(QStringLiteral("watch/r.jpg"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().failed, 1, 10000);
        QVERIFY(wait(controller->pauseWatching()).ok());
        service->clearRules();
        QVERIFY(wait(controller->retryFailedNow()).ok());
        QCOMPARE(controller->counters().done, 1);
        QVERIFY(!controller->isWatching());
    }

    void startRefusals_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("code");
        QTest::newRow("missing setup") << "no-link" << QString(controller_errors::kMissingSetup);
        QTest::newRow("missing folder")
            << "missing-folder" << QString(controller_errors::kWatchFolderMissing);
        QTest::newRow("a file as folder") << "file-folder" << QString(controller_errors::kWatchFolderMissing);
        QTest::newRow("no file kinds") << "no-kinds" << QString(controller_errors::kNoFileTypesSelected);
        QTest::newRow("missing folder before no kinds")
            << "missing-folder-no-kinds" << QString(controller_errors::kWatchFolderMissing);
        QTest::newRow("no access") << "no-access" << QString(controller_errors::kWatchFolderNoAccess);
        // stat itself fails (no search right on the parent): not "missing", but no access.
        QTest::newRow("no access to the parent")
            << "no-access-parent" << QString(controller_errors::kWatchFolderNoAccess);
    }
    void startRefusals() {
        QFETCH(QString, setup);
        QFETCH(QString, code);
        AppSettings s = settings();
        if (setup == QLatin1StringView("no-link")) {
            s.linkId = QString();
        } else if (setup.startsWith(QLatin1StringView("missing-folder"))) {
            s.watchFolder = tree->filePath(QStringLiteral("nope"));
        } else if (setup == QLatin1StringView("file-folder")) {
            s.watchFolder = tree->write(QStringLiteral("plain.txt"), 10);
        } else if (setup == QLatin1StringView("no-access-parent")) {
            if (geteuid() == 0) {
                QSKIP("permissions do not apply to root; run through run_unprivileged.sh");
            }
            tree->mkdir(QStringLiteral("closed/watch"));
            s.watchFolder = tree->filePath(QStringLiteral("closed/watch"));
            ::chmod(QFile::encodeName(tree->filePath(QStringLiteral("closed"))).constData(), 0);
        } else if (setup == QLatin1StringView("no-access")) {
            if (geteuid() == 0) {
                QSKIP(
                    "permissions do not apply to root; the scanner's unprivileged test covers listing "
                    "errors");
            }
            ::chmod(QFile::encodeName(watch()).constData(), 0);
        }
        if (setup.endsWith(QLatin1StringView("no-kinds"))) {
            s.includePhotos = false;
            s.includeVideos = false;
        }
        QVERIFY(outcome(controller->saveSettings(s)));
        QSignalSpy changed(controller.get(), &AppController::changed);
        auto started = wait(controller->startWatching());
        QVERIFY(started.ok());
        QVERIFY(!*started.value);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(controller->lastError(), code);
        QVERIFY(!controller->isWatching());
        ::chmod(QFile::encodeName(watch()).constData(), 0755);
        ::chmod(QFile::encodeName(tree->filePath(QStringLiteral("closed"))).constData(), 0755);
    }

    // The stored options take effect at the next start: watching resumes (or says why it cannot), and
    // the queue order is the chosen one.
    void storedOptionsApplyAtTheNextStart_data() {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("folderThere");
        QTest::addColumn<QString>("error");
        QTest::newRow("chosen") << true << true << QString();
        QTest::newRow("chosen, folder gone")
            << true << false << QString(controller_errors::kWatchFolderMissing);
        QTest::newRow("not chosen") << false << true << QString();
    }
    void storedOptionsApplyAtTheNextStart() {
        QFETCH(bool, chosen);
        QFETCH(bool, folderThere);
        QFETCH(QString, error);
        AppControllerServices services;
        services.preferences = std::make_shared<FakePreferencesStore>();
        services.credentials = std::make_shared<FakeCredentialStore>();
        services.apiBaseUrl = QUrl(QString::fromStdString(service->baseUrl()));
        AppSettings s = settings();
        s.startWatchingAtLaunch = chosen;
        s.photosFirst = chosen;
        if (!folderThere) {
            s.watchFolder = tree->filePath(QStringLiteral("nope"));
        }
        {
            AppController before(services);
            QVERIFY(outcome(before.initialize()));
            QVERIFY(outcome(before.saveSettings(s)));
        }
        AppController after(services);
        QVERIFY(outcome(after.initialize()));
        QCOMPARE(after.isWatching(), chosen && folderThere);
        QCOMPARE(after.lastError().value_or(QString()), error);
        QCOMPARE(after.queue().photosFirst(), chosen);
    }

    void startWhileWatchingAndOverlappingStartsKeepOneWatch() {
        auto first = controller->startWatching();
        auto second = controller->startWatching();
        QTRY_VERIFY(first.isReady() && second.isReady());
        QVERIFY(controller->isWatching());
        QSignalSpy changed(controller.get(), &AppController::changed);
        QVERIFY(*wait(controller->startWatching()).value);
        QCOMPARE(changed.count(), 0);
        settle();
        tree->write(QStringLiteral("watch/once.jpg"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        QTest::qWait(400);
        QCOMPARE(puts().size(), 1u);
        QCOMPARE(service->requestsTo("/getuploadurl").size(), 1u);
    }

    void scannerErrorsAreReportedAndWatchingGoesOn() {
        if (geteuid() == 0) {
            QSKIP("permissions do not apply to root");
        }
        tree->mkdir(QStringLiteral("watch/locked"));
        QVERIFY(start());
        settle();
        ::chmod(QFile::encodeName(tree->filePath(QStringLiteral("watch/locked"))).constData(), 0);
        QTRY_VERIFY(
            controller->lastError().value_or(QString()).startsWith(QStringLiteral("Scanner error: ")));
        QVERIFY(controller->isWatching());
        // Which folder, for the screen to name in plain words.
        QCOMPARE(controller->problem()->failure()->path, tree->filePath(QStringLiteral("watch/locked")));
        ::chmod(QFile::encodeName(tree->filePath(QStringLiteral("watch/locked"))).constData(), 0755);
    }

    void disposeDuringAnUploadTouchesNothingFreed() {
        QVERIFY(start());
        settle();
        slowPuts(200'000);
        tree->write(QStringLiteral("watch/x.jpg"), 300'000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().uploading, 1, 10000);
        QSignalSpy changed(controller.get(), &AppController::changed);
        controller->dispose();
        // The loop finishes its item, unheard: the PUT completes, and no listener hears of it.
        QTRY_VERIFY_WITH_TIMEOUT(!putsOf(QStringLiteral("x.jpg"), 300'000).empty(), 10000);
        QTest::qWait(300);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(controller->counters().done, 1);
        controller.reset();
    }

    void disposeThenDestroyDuringAnUploadTouchesNothingFreed() {
        QVERIFY(start());
        settle();
        slowPuts(200'000);
        tree->write(QStringLiteral("watch/y.jpg"), 300'000);
        // The PUT under way (an app going away starts none).
        QTRY_VERIFY_WITH_TIMEOUT(controller->currentUpload() && controller->currentUpload()->sentBytes > 0,
                                 10000);
        controller->dispose();
        controller.reset();
        // The PUT ends meanwhile; its continuation must find nothing to touch (ASan watches).
        QTRY_VERIFY_WITH_TIMEOUT(!putsOf(QStringLiteral("y.jpg"), 300'000).empty(), 10000);
        QTest::qWait(300);
    }

    // Overlapping starts keep one scanner run, one subscription and one processing timer.
    void overlappingStartsMakeOneProcessingTimer() {
        auto first = controller->startWatching();
        auto second = controller->startWatching();
        QTRY_VERIFY(first.isReady() && second.isReady());
        QCOMPARE(controller->findChildren<QTimer*>(QStringLiteral("processTimer")).size(), 1);
    }

    // The target is fixed when a file is queued: a retry after the user switched event still goes to the
    // event the file was found for, never in front of another event's guests.
    void retryGoesWhereTheFileWasQueuedFor() {
        QVERIFY(start());
        settle();
        StandInRule refuse;
        refuse.pathPrefix = "/getuploadurl";
        refuse.status = 503;
        service->addRule(refuse);
        tree->write(QStringLiteral("watch/moved.jpg"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().failed, 1, 10000);
        const UploadQueueItem failed = controller->recentItems().at(0);
        QVERIFY(failed.destination);
        QCOMPARE(failed.destination->target.linkId, *settings().linkId);
        AppSettings changed = settings();
        changed.linkId = QStringLiteral("conference-day-1");
        changed.albumId = QStringLiteral("keynote");
        QVERIFY(outcome(controller->saveSettings(changed)));
        queueClock->advance(10s);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        const auto asked = service->requestsTo("/getuploadurl");
        QCOMPARE(asked.size(), 2u);
        const std::string linkId = "\"linkId\":\"" + settings().linkId->toStdString() + '"';
        QVERIFY(asked[1].body.find(linkId) != std::string::npos);
        QVERIFY(asked[1].body.find("conference-day-1") == std::string::npos);
        QVERIFY(asked[1].body.find("keynote") == std::string::npos);
        // Files found after the switch go to the new event.
        tree->write(QStringLiteral("watch/later.jpg"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 2, 10000);
        QVERIFY(service->requestsTo("/getuploadurl").back().body.find(R"("linkId":"conference-day-1")") !=
                std::string::npos);
    }

    // One enqueue, one notification of the controller's listeners.
    void oneNotificationPerEnqueue() {
        QSignalSpy changed(controller.get(), &AppController::changed);
        controller->queue().enqueue(QStringLiteral("/w/a.jpg|2000|1"), QStringLiteral("/w/a.jpg"),
                                    QStringLiteral("a.jpg"), 2000, 1);
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestUploadPipeline)
#include "tst_upload_pipeline.moc"
