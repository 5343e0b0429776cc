#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include "StandInServer.h"
#include "app/AppController.h"
#include "app/ControllerErrors.h"
#include "support/FakeCredentialStore.h"
#include "support/FakePreferencesStore.h"
#include "support/FakeSleeper.h"
#include "support/FileHash.h"
#include "support/ManualClock.h"
#include "support/TaskResult.h"
#include "support/TempTree.h"

using namespace quillmora;
using namespace quillmora::test;
using namespace quillmora::standin;
using namespace std::chrono_literals;

namespace {}  // namespace

// The real scanner, readiness check and client against the stand-in service, on real folders. Scans
// and ticks run every 100 ms; the queue's clock is a manual one so retry delays are stepped over.
class TestUploadPipeline : public QObject {
    Q_OBJECT

    std::unique_ptr<TempTree> tree;
    std::unique_ptr<StandInServer> service;
    std::shared_ptr<ManualClock> queueClock;
    std::unique_ptr<AppController> controller;

    QString watch() const { return tree->filePath(QStringLiteral("watch")); }

    AppSettings settings() const {
        AppSettings s;
        s.watchFolder = watch();
        s.apiKey = QStringLiteral("demo-key");
        s.linkId = QStringLiteral("summer-gala-2026");
        s.albumId = QStringLiteral("party");
        return s;
    }

    void makeController(const AppSettings& s) {
        AppControllerServices services;
        services.preferences = std::make_shared<FakePreferencesStore>();
        services.credentials = std::make_shared<FakeCredentialStore>();
        services.clock = queueClock;
        auto readinessClock = std::make_shared<ManualClock>();
        services.readinessClock = readinessClock;
        services.readinessSleeper = std::make_shared<FakeSleeper>(readinessClock);
        services.apiBaseUrl = QUrl(QString::fromStdString(service->baseUrl()));
        services.httpOptions.lowSpeedTime = 3s;
        services.pollInterval = 100ms;
        services.processInterval = 100ms;
        controller = std::make_unique<AppController>(services);
        QVERIFY(wait(controller->saveSettings(s)).ok());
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
        tree = std::make_unique<TempTree>();
        tree->mkdir(QStringLiteral("watch"));
        StandInServer::Options options;
        options.storeDir = tree->filePath(QStringLiteral("store")).toStdString();
        service = std::make_unique<StandInServer>(options);
        QVERIFY(service->start() > 0);
        queueClock = std::make_shared<ManualClock>();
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
        const QString path = tree->write(QStringLiteral("watch/new.jpg"), 300'000, 'n');
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        QTest::qWait(500);
        QCOMPARE(puts().size(), 1u);
        QCOMPARE(QString::fromStdString(puts()[0].sha256), sha256Of(path));
        const auto request = service->requestsTo("/getuploadurl").at(0);
        QVERIFY(request.body.find(R"("linkId":"summer-gala-2026")") != std::string::npos);
        QVERIFY(request.body.find(R"("albumId":"party")") != std::string::npos);
        QVERIFY(request.body.find(R"("fileName":"new.jpg")") != std::string::npos);
        QCOMPARE(request.header("authorization"), std::string("Bearer demo-key"));
        QCOMPARE(controller->recentItems().at(0).fileName, QStringLiteral("new.jpg"));
    }

    void filesAddedWhilePausedAreNotUploaded() {
        QVERIFY(start());
        settle();
        QVERIFY(wait(controller->pauseWatching()).ok());
        QVERIFY(!controller->isWatching());
        tree->write(QStringLiteral("watch/during-pause.jpg"), 5000);
        QVERIFY(start());
        settle();
        tree->write(QStringLiteral("watch/after.jpg"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        QTest::qWait(300);
        QCOMPARE(puts().size(), 1u);
        QVERIFY(puts()[0].path.find("after.jpg") != std::string::npos);
    }

    void fileGrowingOverTwoScansBecomesTwoItemsBothUploaded() {
        QVERIFY(start());
        settle();
        StandInRule slowUrl;  // keep the first upload busy while the file grows
        slowUrl.pathPrefix = "/getuploadurl";
        slowUrl.stallBeforeMs = 500;
        service->addRule(slowUrl);
        tree->write(QStringLiteral("watch/clip.mp4"), 4000);
        QTest::qWait(250);
        tree->append(QStringLiteral("watch/clip.mp4"), 4000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 2, 15000);
        QCOMPARE(puts().size(), 2u);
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
        QCOMPARE(controller->lastError(), failed.lastError);
        QVERIFY(controller->hasFailedUploads());
        tree->write(QStringLiteral("watch/b.jpg"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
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

    void pausingDuringAnUploadLetsItFinish() {
        QVERIFY(start());
        settle();
        StandInRule slow;
        slow.method = "PUT";
        slow.pathPrefix = "/upload/";
        slow.throttleBytesPerSecond = 400'000;
        service->addRule(slow);
        tree->write(QStringLiteral("watch/big.jpg"), 400'000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().uploading, 1, 10000);
        QTRY_VERIFY(controller->currentUpload().has_value());
        QVERIFY(wait(controller->pauseWatching()).ok());
        QVERIFY(!controller->isWatching());
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().done, 1, 10000);
        QVERIFY(!controller->currentUpload());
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
        QVERIFY(wait(controller->saveSettings(s)).ok());
        QSignalSpy changed(controller.get(), &AppController::changed);
        auto started = wait(controller->startWatching());
        QVERIFY(started.ok());
        QVERIFY(!*started.value);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(controller->lastError(), code);
        QVERIFY(!controller->isWatching());
        ::chmod(QFile::encodeName(watch()).constData(), 0755);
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
        ::chmod(QFile::encodeName(tree->filePath(QStringLiteral("watch/locked"))).constData(), 0755);
    }

    void disposeDuringAnUploadTouchesNothingFreed() {
        QVERIFY(start());
        settle();
        StandInRule slow;
        slow.method = "PUT";
        slow.pathPrefix = "/upload/";
        slow.throttleBytesPerSecond = 200'000;
        service->addRule(slow);
        tree->write(QStringLiteral("watch/x.jpg"), 300'000);
        QTRY_COMPARE_WITH_TIMEOUT(controller->counters().uploading, 1, 10000);
        QSignalSpy changed(controller.get(), &AppController::changed);
        controller->dispose();
        controller.reset();
        QTest::qWait(2500);  // the PUT ends meanwhile; its continuation must find nothing to touch
        QCOMPARE(changed.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestUploadPipeline)
#include "tst_upload_pipeline.moc"
