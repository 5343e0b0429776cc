#include <QtTest>
#include <functional>

#include "app/UploadPipeline.h"
#include "features/status/StatusTexts.h"
#include "l10n/AppLocalizations.h"
#include "queue/UploadQueueRepository.h"
#include "scanner/ScanCandidate.h"
#include "support/FakePhotoService.h"
#include "support/FakeSleeper.h"
#include "support/ManualClock.h"
#include "support/TaskResult.h"
#include "support/TempTree.h"

using namespace quillmora;
using namespace quillmora::test;

namespace {

Failure failure(FailureKind kind, std::optional<int> status = std::nullopt) {
    return Failure{kind, status, QStringLiteral("technical detail")};
}

}  // namespace

// Every way an upload can end, from what the service or the folder does to the words on the item's
// row, in both languages: the pipeline's jobs on a queue in memory, against a service that answers at
// once.
class TestUploadOutcomes : public QObject {
    Q_OBJECT

    std::unique_ptr<TempTree> tree;
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<UploadQueueRepository> queue;
    std::unique_ptr<FakePhotoService> service;
    std::unique_ptr<UploadPipeline> pipeline;
    AppSettings settings;

    // Queued as the scanner and the readiness check leave a file that is there and ready.
    QString queueFile(const QString& name, qint64 size, char fill = 'x') {
        const QString path = tree->write(QStringLiteral("watch/") + name, size, fill);
        FileIdentity identity;
        OpenedFile::statPath(QFile::encodeName(path), &identity);
        const QString id = ScanCandidate::signatureOf(path, identity.sizeBytes, identity.modifiedMs);
        queue->enqueue(id, path, name, identity.sizeBytes, identity.modifiedMs, {}, std::nullopt,
                       UploadStatus::Queued);
        return id;
    }

    void pass() { QVERIFY(wait(pipeline->process()).ok()); }

    // The item's row as the status screen writes it.
    QStringList rowOf(const QString& id) const {
        const std::optional<UploadQueueItem> item = queue->item(id);
        if (!item) {
            return {};
        }
        return {StatusTexts::statusLabel(*item, AppLocalizationsEn()),
                StatusTexts::statusLabel(*item, AppLocalizationsDe())};
    }

private Q_SLOTS:
    void initTestCase() { qputenv("TZ", "UTC"); }

    void init() {
        tree = std::make_unique<TempTree>();
        tree->mkdir(QStringLiteral("watch"));
        clock = std::make_shared<ManualClock>();
        queue = std::make_unique<UploadQueueRepository>(clock);
        service = std::make_unique<FakePhotoService>();
        settings = AppSettings::defaults();
        settings.watchFolder = tree->filePath(QStringLiteral("watch"));
        settings.apiKey = QStringLiteral("demo-key");
        settings.linkId = QStringLiteral("summer-gala-2026");
        pipeline = std::make_unique<UploadPipeline>(
            *queue, *service, clock, std::make_shared<FakeSleeper>(clock), [this] { return settings; });
        pipeline->setPaused(false);
    }

    void cleanup() {
        pipeline.reset();
        queue.reset();
        service.reset();
    }

    void outcomeOnTheRow_data() {
        // What happens before the photo is queued, and after (before its turn).
        QTest::addColumn<std::function<void(TestUploadOutcomes*)>>("earlier");
        QTest::addColumn<std::function<void(TestUploadOutcomes*)>>("meanwhile");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        using Setup = std::function<void(TestUploadOutcomes*)>;
        const Setup nothing = [](TestUploadOutcomes*) {};
        const auto answerPut = [](Failure failed) -> Setup {
            return [failed](TestUploadOutcomes* test) { test->service->putAnswers.push_back(failed); };
        };
        const auto answerUrl = [](Failure failed) -> Setup {
            return [failed](TestUploadOutcomes* test) { test->service->urlAnswers.push_back(failed); };
        };
        const QString retry = QStringLiteral("Failed (auto retry at 22:13): ");
        const QString erneut = QStringLiteral("Fehlgeschlagen (Auto-Retry um 22:13): ");

        QTest::newRow("sent") << nothing << nothing << QStringLiteral("Done") << QStringLiteral("Erledigt");
        QTest::newRow("its content went under another name") << Setup([](TestUploadOutcomes* test) {
            test->queueFile(QStringLiteral("first.jpg"), 6000);
            test->pass();
        }) << nothing << QStringLiteral("Already uploaded") << QStringLiteral("Bereits hochgeladen");
        QTest::newRow("rewritten before its turn") << nothing << Setup([](TestUploadOutcomes* test) {
            test->tree->write(QStringLiteral("watch/photo.jpg"), 7000);
        }) << QStringLiteral("Replaced by a newer version")
                                                   << QStringLiteral("Durch neuere Version ersetzt");
        QTest::newRow("deleted before its turn")
            << nothing
            << Setup([](TestUploadOutcomes* test) { test->tree->remove(QStringLiteral("watch/photo.jpg")); })
            << QStringLiteral("Failed (The file is no longer in the folder.)")
            << QStringLiteral("Fehlgeschlagen (Die Datei ist nicht mehr im Ordner.)");
        QTest::newRow("replaced by a link")
            << nothing << Setup([](TestUploadOutcomes* test) {
                   test->tree->write(QStringLiteral("elsewhere.jpg"), 6000);
                   test->tree->remove(QStringLiteral("watch/photo.jpg"));
                   test->tree->symlink(test->tree->filePath(QStringLiteral("elsewhere.jpg")),
                                       QStringLiteral("watch/photo.jpg"));
               })
            << QStringLiteral("Failed (The file was replaced by a link or another kind of entry.)")
            << QStringLiteral(
                   "Fehlgeschlagen (Die Datei wurde durch einen Link oder einen anderen Eintrag "
                   "ersetzt.)");
        QTest::newRow("no event chosen")
            << nothing << Setup([](TestUploadOutcomes* test) { test->settings.linkId.reset(); })
            << retry + QStringLiteral("Missing API key or target event.")
            << erneut + QStringLiteral("API-Schlüssel oder Ziel-Event fehlt.");
        QTest::newRow("key refused") << answerUrl(FakePhotoService::answered(401)) << nothing
                                     << retry + QStringLiteral("Invalid API key. Please check your key.")
                                     << erneut + QStringLiteral("Ungültiger API-Schlüssel. Bitte prüfen.");
        QTest::newRow("too many requests")
            << nothing << answerUrl(FakePhotoService::answered(429))
            << retry + QStringLiteral("Too many requests. Please wait and try again.")
            << erneut + QStringLiteral("Zu viele Anfragen. Bitte kurz warten und erneut versuchen.");
        QTest::newRow("server error")
            << answerUrl(FakePhotoService::answered(503)) << nothing
            << retry + QStringLiteral("QuillMora server error. Please try again later.")
            << erneut + QStringLiteral(
                            "Serverfehler bei QuillMora. Bitte später erneut "
                            "versuchen.");
        QTest::newRow("refused") << answerUrl(FakePhotoService::answered(409)) << nothing
                                 << retry + QStringLiteral("The service refused the upload (HTTP 409).")
                                 << erneut +
                                        QStringLiteral("Der Dienst hat den Upload abgelehnt (HTTP 409).");
        QTest::newRow("unreachable")
            << nothing << answerUrl(failure(FailureKind::Unreachable))
            << retry + QStringLiteral("Could not reach the API. Please check your internet connection.")
            << erneut + QStringLiteral("Keine Verbindung zur API. Bitte Internetverbindung prüfen.");
        QTest::newRow("certificate")
            << nothing << answerPut(failure(FailureKind::Certificate))
            << retry + QStringLiteral("The server's certificate could not be verified.")
            << erneut + QStringLiteral("Das Zertifikat des Servers konnte nicht geprüft werden.");
        QTest::newRow("redirect refused")
            << nothing << answerPut(failure(FailureKind::RedirectRefused))
            << retry + QStringLiteral("The upload was redirected in a way that is not safe and was stopped.")
            << erneut + QStringLiteral("Der Upload wurde auf unsichere Weise umgeleitet und abgebrochen.");
        QTest::newRow("stalled") << answerPut(failure(FailureKind::Stalled)) << nothing
                                 << retry + QStringLiteral(
                                                "The connection stalled: the server stopped answering.")
                                 << erneut + QStringLiteral(
                                                 "Die Verbindung stockte: Der Server antwortete nicht "
                                                 "mehr.");
        QTest::newRow("connection broke") << answerPut(failure(FailureKind::ConnectionBroke)) << nothing
                                          << retry + QStringLiteral("The connection broke off.")
                                          << erneut + QStringLiteral("Die Verbindung ist abgebrochen.");
        QTest::newRow("upload failed") << answerPut(failure(FailureKind::UploadFailed)) << nothing
                                       << retry + QStringLiteral("The upload failed.")
                                       << erneut + QStringLiteral("Der Upload ist fehlgeschlagen.");
        QTest::newRow("other") << answerPut(failure(FailureKind::Other)) << nothing
                               << retry + QStringLiteral("technical detail")
                               << erneut + QStringLiteral("technical detail");
    }
    void outcomeOnTheRow() {
        QFETCH(std::function<void(TestUploadOutcomes*)>, earlier);
        QFETCH(std::function<void(TestUploadOutcomes*)>, meanwhile);
        earlier(this);
        QFETCH(QString, english);
        QFETCH(QString, german);
        const QString id = queueFile(QStringLiteral("photo.jpg"), 6000);
        meanwhile(this);
        if (QTest::currentTestFailed()) {
            return;
        }
        pass();
        QCOMPARE(rowOf(id), QStringList({english, german}));
    }

    // Stopped by the user during its PUT, an item waits in its place again, for the same URL; the next
    // start sends it there.
    void stoppedDuringItsPutWaitsForTheSameUrl() {
        const QString id = queueFile(QStringLiteral("photo.jpg"), 6000);
        service->holdPuts = true;
        pipeline->processDetached();
        QTRY_COMPARE(queue->counters().uploading, 1);
        pipeline->stopUploadsNow();
        QTRY_COMPARE(queue->counters().queued, 1);
        QCOMPARE(rowOf(id), QStringList({QStringLiteral("Queued"), QStringLiteral("Eingereiht")}));
        service->holdPuts = false;
        pipeline->setPaused(false);
        pass();
        QVERIFY(queue->item(id)->status == UploadStatus::Done);
        QCOMPARE(service->urlRequests.size(), 1u);
        QCOMPARE(service->puts.size(), 1u);
    }

    // Rewritten while its bytes went: what was sent does not count, and the version on disk goes to the
    // same URL, where it replaces the first.
    void rewrittenDuringItsPutGoesAgainToTheSameUrl() {
        const QString id = queueFile(QStringLiteral("photo.jpg"), 6000);
        service->holdPuts = true;
        pipeline->processDetached();
        QTRY_COMPARE(queue->counters().uploading, 1);
        tree->write(QStringLiteral("watch/photo.jpg"), 9000, 'y');
        service->holdPuts = false;
        QTRY_VERIFY(queue->item(id)->status == UploadStatus::Superseded);
        QCOMPARE(rowOf(id), QStringList({QStringLiteral("Replaced by a newer version"),
                                         QStringLiteral("Durch neuere Version ersetzt")}));
        const QList<UploadQueueItem> recent = queue->recentItems();
        QCOMPARE(recent.first().sizeBytes, 9000);
        QCOMPARE(recent.first().uploadUrl, service->puts.front().url.toString(QUrl::FullyEncoded));
    }
};

QTEST_GUILESS_MAIN(TestUploadOutcomes)
#include "tst_upload_outcomes.moc"
