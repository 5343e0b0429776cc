/*
 * Runs the real upload pipeline and queue from a file on disk to the finished row, with a scripted
 * photo service, a hand-moved clock and a temporary folder in place of the outside world. A test
 * changes the settings, queues files through the helpers, then either waits for a whole pass or
 * starts one detached and polls while a PUT is held open. It then checks the queue's status and
 * counters, the English and German row texts, and what the service received. The fixture is
 * rebuilt before each test function and each data row, so nothing queued or scripted carries over.
 * The pipeline works on the queue and service the fixture owns, so it has to be torn down before
 * them.
 */
#include <QImage>
#include <QtTest>
#include <functional>

#include "app/UploadPipeline.h"
#include "features/status/StatusTexts.h"
#include "imaging/UploadCopyMaker.h"
#include "l10n/AppLocalizations.h"
#include "queue/UploadQueueRepository.h"
#include "scanner/ScanCandidate.h"
#include "support/CameraPhoto.h"
#include "support/FakePhotoService.h"
#include "support/FakeSleeper.h"
#include "support/ManualClock.h"
#include "support/TaskResult.h"
#include "support/TempTree.h"

using namespace quillmora;
using namespace quillmora::test;

namespace {

// The detail text is a marker: the "other" rows expect it on screen word for word, while the kinds
// with wording of their own must not show it.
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
    // Shared by the queue, the pipeline and the sleeper, so holds, retry times and waits run on
    // one time that a test can move forward.
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<UploadQueueRepository> queue;
    std::unique_ptr<FakePhotoService> service;
    std::unique_ptr<UploadPipeline> pipeline;
    // The pipeline gets these through a callback that returns the current value, so a test can
    // change a field after init() and needs no new pipeline.
    AppSettings settings;

    // Queued as the scanner and the readiness check leave a file that is there and ready.
    QString queueFile(const QString& name, qint64 size, char fill = 'x') {
        // The bytes depend on size and fill: first.jpg and photo.jpg, both 6000 bytes with the
        // default fill, count as the same content. Tests that need distinct photos must vary one
        // of the two.
        return queuePath(tree->write(QStringLiteral("watch/") + name, size, fill));
    }
    QString queueBytes(const QString& name, const QByteArray& bytes) {
        const QString path = tree->filePath(QStringLiteral("watch/") + name);
        QFile file(path);
        // A failed open or a short write gives back an empty id, so a partly written file is not
        // queued.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return {};
        }
        // Closing flushes the buffer before the file is measured; otherwise the queued size could
        // be smaller than the finished file's.
        file.close();
        return queuePath(path);
    }
    QString queuePath(const QString& path) {
        const QString name = QFileInfo(path).fileName();
        FileIdentity identity;
        OpenedFile::statPath(QFile::encodeName(path), &identity);
        // The id comes from path, size and modification time, so the same path with other contents
        // is another item: photo.jpg at 6000 bytes and again at 9000 bytes gets two ids.
        const QString id = ScanCandidate::signatureOf(path, identity.sizeBytes, identity.modifiedMs);
        // Entering as Queued skips the separate readiness step. A configured hold still applies,
        // as the keeper in heldFilesCanBeTakenBack shows.
        queue->enqueue(id, path, name, identity.sizeBytes, identity.modifiedMs, {}, std::nullopt,
                       UploadStatus::Queued);
        return id;
    }

    // Waits until the pipeline has finished its work. A failing QVERIFY returns from this helper
    // alone, so the failure is recorded but the calling test runs on unless it checks for it.
    void pass() { QVERIFY(wait(pipeline->process()).ok()); }

    // The item's row as the status screen writes it.
    QStringList rowOf(const QString& id) const {
        // The result is English first, then German, and the expected lists must keep that order.
        // An unknown id gives an empty list, which makes the comparison fail instead of reading a
        // missing item.
        const std::optional<UploadQueueItem> item = queue->item(id);
        if (!item) {
            return {};
        }
        return {StatusTexts::statusLabel(*item, AppLocalizationsEn()),
                StatusTexts::statusLabel(*item, AppLocalizationsDe())};
    }

private Q_SLOTS:
    void initTestCase() {
        // Row texts contain clock times such as 22:13. Fixing the zone before anything formats a
        // time keeps them the same on machines in other time zones.
        qputenv("TZ", "UTC");
        UploadCopyMaker::initialize();
    }

    // Qt Test calls this before each test function and again for each data row. Starting from the
    // defaults undoes changes such as a cleared event or web size.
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
        // The queue and the service are handed over by reference and stay owned by the fixture, so
        // both must exist before this line and outlive the pipeline.
        pipeline = std::make_unique<UploadPipeline>(
            *queue, *service, clock, std::make_shared<FakeSleeper>(clock), [this] { return settings; });
        // A folder of its own beside the watch folder lets tests count the copies being held and
        // check that they are removed.
        pipeline->setCopyFolder(tree->filePath(QStringLiteral("copies")));
        pipeline->setPaused(false);
    }

    // The order matters: the pipeline goes first because it still refers to the queue and the
    // service. The folder stays until the next init() replaces it.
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
        // Qt Test runs the data function before init(), so the fixture of a row does not exist
        // yet. The rows therefore store functions that take the test object and act on it later.
        const Setup nothing = [](TestUploadOutcomes*) {};
        // Scripts one answer for the PUT, the step after the URL request. The failure is captured
        // by value because the setup runs long after this call has returned. With nothing scripted
        // the service accepts, as the "sent" row relies on.
        const auto answerPut = [](Failure failed) -> Setup {
            return [failed](TestUploadOutcomes* test) { test->service->putAnswers.push_back(failed); };
        };
        // Scripts the answer to the URL request, so the upload fails before any bytes are sent.
        const auto answerUrl = [](Failure failed) -> Setup {
            return [failed](TestUploadOutcomes* test) { test->service->urlAnswers.push_back(failed); };
        };
        // The first retry falls in the same minute the manual clock starts in. Rows with this
        // prefix are tried again by themselves; the file problems below, a deleted file or a link,
        // show no retry time.
        const QString retry = QStringLiteral("Failed (auto retry at 22:13): ");
        const QString erneut = QStringLiteral("Fehlgeschlagen (Auto-Retry um 22:13): ");

        QTest::newRow("sent") << nothing << nothing << QStringLiteral("Done") << QStringLiteral("Erledigt");
        // The first file is sent in a pass of its own, so its content is already on record when
        // photo.jpg, with equal bytes, gets its turn.
        QTest::newRow("its content went under another name") << Setup([](TestUploadOutcomes* test) {
            test->queueFile(QStringLiteral("first.jpg"), 6000);
            test->pass();
        }) << nothing << QStringLiteral("Already uploaded") << QStringLiteral("Bereits hochgeladen");
        // Going from 6000 to 7000 bytes changes the size, so the change is visible even if the
        // modification time stays the same.
        QTest::newRow("rewritten before its turn") << nothing << Setup([](TestUploadOutcomes* test) {
            test->tree->write(QStringLiteral("watch/photo.jpg"), 7000);
        }) << QStringLiteral("Replaced by a newer version")
                                                   << QStringLiteral("Durch neuere Version ersetzt");
        QTest::newRow("deleted before its turn")
            << nothing
            << Setup([](TestUploadOutcomes* test) { test->tree->remove(QStringLiteral("watch/photo.jpg")); })
            << QStringLiteral("Failed (The file is no longer in the folder.)")
            << QStringLiteral("Fehlgeschlagen (Die Datei ist nicht mehr im Ordner.)");
        // The link's target is also 6000 bytes long, so the size does not give the swap away. The
        // old file must be removed first, since a link cannot be created over an existing name.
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
        // The event is cleared after queueing, which shows that the pipeline looks at the settings
        // when it sends, not when the file came in.
        QTest::newRow("no event chosen")
            << nothing << Setup([](TestUploadOutcomes* test) { test->settings.linkId.reset(); })
            << retry + QStringLiteral("Missing API key or target event.")
            << erneut + QStringLiteral("API-Schlüssel oder Ziel-Event fehlt.");
        QTest::newRow("key refused") << answerUrl(FakePhotoService::answered(401)) << nothing
                                     << retry + QStringLiteral("Invalid API key. Please check your key.")
                                     << erneut + QStringLiteral("Ungültiger API-Schlüssel. Bitte prüfen.");
        // A scripted answer waits until the pass asks for it, so it makes no difference whether a
        // row lays it in before or after the photo is queued.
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
        // 409 has no wording of its own, unlike 401, 429 and 503, so the row falls back to the
        // general sentence that names the status code.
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
        // With no wording for this kind, the detail is shown as it is, the same in both languages.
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
        // The setups can call pass(), whose failed check does not end this function. Without this
        // stop, a broken setup would be followed by a misleading mismatch in the row text.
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
        // Held PUTs stay open, which makes the short uploading state long enough to observe. The
        // run must be detached, since waiting for it here would block on the held PUT.
        service->holdPuts = true;
        pipeline->processDetached();
        QTRY_COMPARE(queue->counters().uploading, 1);
        pipeline->stopUploadsNow();
        // Stopping takes effect through the event loop, so the return to the queue is polled for
        // and not read straight away.
        QTRY_COMPARE(queue->counters().queued, 1);
        QCOMPARE(rowOf(id), QStringList({QStringLiteral("Queued"), QStringLiteral("Eingereiht")}));
        service->holdPuts = false;
        pipeline->setPaused(false);
        pass();
        QVERIFY(queue->item(id)->status == UploadStatus::Done);
        // One request across both runs shows that the URL is kept with the item. The stopped PUT
        // is not in the service's list, so one entry there means just the second run went through.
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
        // Both size and fill change while the first PUT is held, so the later checks can tell
        // which version was sent.
        tree->write(QStringLiteral("watch/photo.jpg"), 9000, 'y');
        service->holdPuts = false;
        // The old id ends as Superseded though its PUT was accepted. The new version has an id of
        // its own, so the one done item counted below is that one.
        QTRY_VERIFY(queue->item(id)->status == UploadStatus::Superseded);
        QCOMPARE(rowOf(id), QStringList({QStringLiteral("Replaced by a newer version"),
                                         QStringLiteral("Durch neuere Version ersetzt")}));
        // The version on disk goes next, by itself, to the URL the first PUT went to.
        QTRY_COMPARE(queue->counters().done, 1);
        QCOMPARE(service->puts.size(), 2u);
        QCOMPARE(service->puts.back().bytes,
                 TempTree::contentFor(QStringLiteral("watch/photo.jpg"), 9000, 'y'));
        QCOMPARE(service->puts.back().url, service->puts.front().url);
        QCOMPARE(service->urlRequests.size(), 1u);
    }

    // At web size a camera's photo goes as a copy of at most 2048 px on its long side under its own
    // name, and the copy is gone once sent; the ledger keeps the original's content, so the same photo
    // under another name is not sent again. A video goes as it is.
    void webSizeSendsACopyAndKeepsTheOriginalInTheLedger() {
        settings.uploadSize = UploadSize::Web;
        CameraPhoto camera;
        camera.width = 4000;
        camera.height = 3000;
        // Orientation 6 means the picture is stored lying on its side. The copy may come out as
        // 2048 by 1536 or turned, so the check below takes the longer side.
        camera.orientation = 6;
        // Noise compresses badly and keeps the original large, which gives the size comparison
        // below something to measure.
        camera.noise = true;
        const QByteArray original = camera.bytes();
        const QString id = queueBytes(QStringLiteral("IMG_0001.JPG"), original);
        const QString video = queueFile(QStringLiteral("clip.mp4"), 5000);
        pass();
        QCOMPARE(service->puts.size(), 2u);
        // Items go in queue order, so the photo is first and the video last. The reference is not
        // used after the next pass, which may add to this container.
        const FakePhotoService::Put& sent = service->puts.front();
        QVERIFY(sent.path.endsWith(QLatin1StringView("/IMG_0001.JPG")));
        const QImage image = QImage::fromData(sent.bytes, "JPEG");
        QCOMPARE(std::max(image.width(), image.height()), 2048);
        // Scaled to 2048 by 1536, the copy keeps about 26 percent of the 12 million pixels, so
        // staying under a quarter of the bytes also needs tighter compression.
        QVERIFY(sent.bytes.size() < original.size() / 4);
        const UploadQueueItem done = *queue->item(id);
        QVERIFY(done.status == UploadStatus::Done);
        QCOMPARE(done.sentLongSide, 2048);
        QCOMPARE(done.sentBytes, sent.bytes.size());
        QCOMPARE(service->puts.back().bytes.size(), 5000);
        // A long side of 0 records that the file went unchanged and no copy was made.
        QCOMPARE(queue->item(video)->sentLongSide, 0);
        // Polled because the copy's removal may come shortly after the pass has finished.
        QTRY_VERIFY(QDir(tree->filePath(QStringLiteral("copies"))).isEmpty());

        // The bytes sent earlier were those of the smaller copy, so this match can only come from
        // the original's content.
        const QString again = queueBytes(QStringLiteral("IMG_0001 (copy).JPG"), original);
        pass();
        QVERIFY(queue->item(again)->status == UploadStatus::AlreadyUploaded);
        QCOMPARE(service->puts.size(), 2u);
    }

    // While one photo's PUT runs, the next one's copy is made, so the link never waits for a copy; that
    // photo waits for its turn, and a pause leaves it in the queue without its copy.
    void theNextCopyIsMadeWhileAPutRuns() {
        settings.uploadSize = UploadSize::Web;
        CameraPhoto camera;
        camera.width = 3000;
        camera.height = 2000;
        QStringList ids;
        for (int i = 0; i < 3; ++i) {
            camera.caption = QStringLiteral("frame %1").arg(i);  // each its own content
            ids << queueBytes(QStringLiteral("IMG_%1.JPG").arg(i), camera.bytes());
        }
        const QDir copies(tree->filePath(QStringLiteral("copies")));
        service->holdPuts = true;
        pipeline->processDetached();
        // Two files among three photos: the copy being sent and the one prepared ahead. The third
        // photo gets none yet, so copies do not pile up on disk.
        QTRY_COMPARE(copies.entryList(QDir::Files).size(), 2);
        QCOMPARE(queue->counters().uploading, 1);
        QVERIFY(queue->item(ids[1])->status == UploadStatus::Queued);

        pipeline->setPaused(true);
        // The pause drops the prepared copy, while the one still being sent must stay until its
        // PUT ends.
        QTRY_COMPARE(copies.entryList(QDir::Files).size(), 1);
        service->holdPuts = false;
        // The PUT already under way is allowed to finish despite the pause; then the run ends
        // without starting the next photo.
        QTRY_VERIFY(!pipeline->isProcessing());
        QCOMPARE(service->puts.size(), 1u);
        QVERIFY(queue->item(ids[1])->status == UploadStatus::Queued);

        pipeline->setPaused(false);
        pass();
        QCOMPARE(service->puts.size(), 3u);
        QCOMPARE(queue->counters().done, 3);
        QTRY_VERIFY(copies.isEmpty());
    }

    // Only the picks: a photo rated below the mark waits as "Not picked" and goes once its sidecar
    // raises it; an unrated photo waits too; a video goes whatever the mark.
    void onlyThePicksGo() {
        settings.minRating = 3;
        // Short intervals let the pipeline look at waiting photos again within the test's time,
        // without another call to pass().
        pipeline->setPickInterval(std::chrono::milliseconds(20));
        pipeline->startTicking(std::chrono::milliseconds(50));
        CameraPhoto camera;
        camera.width = 600;
        camera.height = 400;
        camera.xmpRating = 2;
        const QString rated = queueBytes(QStringLiteral("IMG_0002.JPG"), camera.bytes());
        camera.xmpRating.reset();
        // A different caption changes the bytes; otherwise dropping the rating would be the sole
        // difference between the two photos.
        camera.caption = QStringLiteral("unrated");
        const QString unrated = queueBytes(QStringLiteral("IMG_0003.JPG"), camera.bytes());
        const QString video = queueFile(QStringLiteral("clip.mov"), 4000);
        pass();
        QCOMPARE(rowOf(rated),
                 QStringList({QStringLiteral("Not picked"), QStringLiteral("Nicht ausgewählt")}));
        QVERIFY(queue->item(unrated)->status == UploadStatus::NotPicked);
        QVERIFY(queue->item(video)->status == UploadStatus::Done);
        QCOMPARE(queue->counters().notPicked, 2);
        QCOMPARE(service->puts.size(), 1u);

        // 100 ms covers about two ticks of 50 ms, enough for the waiting photos to be looked at
        // again.
        QTest::qWait(100);  // looked at, and left waiting: nothing changed
        QCOMPARE(queue->counters().notPicked, 2);
        // The sidecar belongs to IMG_0002.JPG by its base name. Its rating of 4 outweighs the 2
        // inside the photo and reaches the mark of 3.
        QFile sidecar(tree->filePath(QStringLiteral("watch/IMG_0002.xmp")));
        QVERIFY(sidecar.open(QIODevice::WriteOnly));
        sidecar.write(CameraPhoto::sidecar(4));
        sidecar.close();
        QTRY_VERIFY(queue->item(rated)->status == UploadStatus::Done);
        QCOMPARE(service->puts.size(), 2u);
        QVERIFY(queue->item(unrated)->status == UploadStatus::NotPicked);
        pipeline->stopTicking();
    }

    // A moment to take it back: a new file waits its hold once ready; "Don't send" meanwhile sends
    // nothing, and "Send anyway" sends it after all. A file whose hold is over goes by itself.
    void heldFilesCanBeTakenBack() {
        settings.holdSeconds = 30;
        // The web size and rating tests just change the settings; the hold is also applied
        // explicitly, and before the first file is queued.
        pipeline->applyUploadOptions(settings);
        // Takes the two-step way in, first enqueued and then marked ready, unlike queuePath(),
        // which does both at once. The first letter of the name is the fill, so files of equal
        // size do not count as duplicates.
        const auto settled = [this](const QString& name) {
            const QString path = tree->write(QStringLiteral("watch/") + name, 6000, name.at(0).toLatin1());
            FileIdentity identity;
            OpenedFile::statPath(QFile::encodeName(path), &identity);
            const QString id = ScanCandidate::signatureOf(path, identity.sizeBytes, identity.modifiedMs);
            queue->enqueue(id, path, name, identity.sizeBytes, identity.modifiedMs);
            queue->markQueued(id);  // found ready
            return id;
        };
        const QString blink = settled(QStringLiteral("blink.jpg"));
        const QString keeper = queueFile(QStringLiteral("keeper.jpg"), 6000, 'k');  // found ready at once
        QVERIFY(queue->item(blink)->status == UploadStatus::Held);
        // The clock starts at 22:13:20, and the 30 second hold ends at 22:13:50.
        QCOMPARE(rowOf(blink), QStringList({QStringLiteral("Held until 22:13:50"),
                                            QStringLiteral("Zurückgehalten bis 22:13:50")}));
        QCOMPARE(queue->counters().queued, 2);  // they wait to go
        pass();
        QVERIFY(service->puts.empty());

        QVERIFY(queue->markNotSent(blink));
        QCOMPARE(rowOf(blink), QStringList({QStringLiteral("Not sent"), QStringLiteral("Nicht gesendet")}));
        // One second past the 30 second hold. The keeper is now free to go, while the blink stays
        // behind because it was marked as not sent.
        clock->advance(std::chrono::seconds(31));
        pass();
        QCOMPARE(service->puts.size(), 1u);
        QVERIFY(service->puts.front().path.endsWith(QLatin1StringView("keeper.jpg")));
        QVERIFY(queue->item(keeper)->status == UploadStatus::Done);
        QVERIFY(queue->item(blink)->status == UploadStatus::NotSent);
        QCOMPARE(queue->counters().notSent, 1);

        // The clock is not moved before the next pass, so the item goes without a new hold.
        QVERIFY(queue->sendAnyway(blink));
        pass();
        QCOMPARE(service->puts.size(), 2u);
        QVERIFY(queue->item(blink)->status == UploadStatus::Done);

        // "Retry failed" sends at once: a retry is no new file.
        const QString retried = settled(QStringLiteral("retried.jpg"));
        clock->advance(std::chrono::seconds(31));
        service->putAnswers.push_back(failure(FailureKind::UploadFailed));
        pass();
        QVERIFY(queue->item(retried)->status == UploadStatus::Failed);
        queue->retryFailedNow();
        // The same call that put a new file on hold now leads straight to Queued, with the clock
        // unmoved since the failure.
        queue->markQueued(retried);  // found ready again
        QVERIFY(queue->item(retried)->status == UploadStatus::Queued);
    }

    // On a metered connection with photos only, videos wait in the queue (no attempt used up) while
    // photos go; behind a captive portal nothing goes; once the network lets them, they go.
    void theNetworkHoldsUploadsBack() {
        // Ticking lets the waiting files start by themselves once the hold is lifted, since no
        // pass() follows that change.
        pipeline->startTicking(std::chrono::milliseconds(50));
        pipeline->setNetworkHold(UploadPipeline::NetworkHold::Videos);
        const QString video = queueFile(QStringLiteral("clip.mp4"), 5000);
        const QString photo = queueFile(QStringLiteral("photo.jpg"), 6000);
        pass();
        QVERIFY(queue->item(photo)->status == UploadStatus::Done);
        QVERIFY(queue->item(video)->status == UploadStatus::Queued);
        QCOMPARE(queue->item(video)->attempts, 0);

        pipeline->setNetworkHold(UploadPipeline::NetworkHold::All);
        const QString later = queueFile(QStringLiteral("later.jpg"), 7000);
        pass();
        QCOMPARE(service->puts.size(), 1u);
        QVERIFY(service->urlRequests.size() == 1u);  // not even a URL is asked for

        pipeline->setNetworkHold(UploadPipeline::NetworkHold::None);
        QTRY_COMPARE(queue->counters().done, 3);
        // A single attempt shows that the pass made while everything was held did not count
        // against the file.
        QCOMPARE(queue->item(later)->attempts, 1);
        pipeline->stopTicking();
    }

    // A damaged JPEG cannot be made smaller: it fails with words of its own and no retry by itself;
    // "Send original" sends it as it is, once.
    void damagedPhotoFailsAndItsOriginalGoesWhenAsked() {
        settings.uploadSize = UploadSize::Web;
        CameraPhoto camera;
        // Half the bytes keep the start of the JPEG but cut off its image data, so the file looks
        // like a photo and fails when it is decoded.
        const QByteArray damaged = camera.bytes().left(camera.bytes().size() / 2);
        const QString id = queueBytes(QStringLiteral("broken.jpg"), damaged);
        pass();
        QCOMPARE(rowOf(id),
                 QStringList({QStringLiteral("Failed (The smaller copy to send could not be made: the photo "
                                             "seems damaged.)"),
                              QStringLiteral("Fehlgeschlagen (Die kleinere Kopie zum Senden ließ sich nicht "
                                             "erstellen: Das Foto scheint beschädigt.)")}));
        // No retry is scheduled, since trying again on the same bytes would fail in the same way.
        QVERIFY(!queue->nextRetryTime());
        QVERIFY(service->puts.empty());

        QVERIFY(queue->sendOriginal(id));
        QVERIFY(!queue->sendOriginal(id));  // once it goes, there is nothing more to ask
        QVERIFY(wait(pipeline->process()).ok());
        QVERIFY(queue->item(id)->status == UploadStatus::Done);
        QCOMPARE(service->puts.size(), 1u);
        QCOMPARE(service->puts.front().bytes, damaged);
        // Web size is still set, yet 0 is recorded: the request for the original applies to this
        // item and leaves the setting alone.
        QCOMPARE(queue->item(id)->sentLongSide, 0);
    }
};

// Creates a core application without a GUI, which gives the polling checks their event loop and
// lets the tests run without a display.
QTEST_GUILESS_MAIN(TestUploadOutcomes)
#include "tst_upload_outcomes.moc"
