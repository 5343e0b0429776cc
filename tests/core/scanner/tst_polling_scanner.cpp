#include <sys/stat.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <thread>

#include "scanner/PollingScanner.h"
#include "support/TaskResult.h"
#include "support/TempTree.h"

using namespace quillmora;
using namespace quillmora::test;
using namespace std::chrono_literals;

class TestPollingScanner : public QObject {
    Q_OBJECT

    std::unique_ptr<TempTree> tree;
    std::unique_ptr<PollingScanner> scanner;
    std::unique_ptr<QSignalSpy> found;
    std::unique_ptr<QSignalSpy> failed;

    ScanConfig config(bool recursive = true) const {
        ScanConfig c;
        c.folderPath = tree->path();
        c.recursive = recursive;
        c.extensions = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
                        QStringLiteral(".svg"), QStringLiteral(".mp4"),  QStringLiteral(".mov")};
        c.minSizeBytes = 1024;
        c.pollInterval = 1h;  // scans are driven by hand
        return c;
    }

    // Starts (baseline at once) and waits until the baseline is complete.
    void startAndSettle(const ScanConfig& c) {
        scanner->start(c);
        QTRY_VERIFY(!scanner->isScanning());
        QCoreApplication::processEvents();
    }

    // One scan, then delivery of what it emitted.
    void scan() {
        wait(scanner->scanOnce());
        QCoreApplication::processEvents();
    }

    QStringList foundNames() const {
        QStringList names;
        for (const auto& args : *found) {
            names << args.at(0).value<ScanCandidate>().fileName;
        }
        return names;
    }
    // The pass that last saw the file below the watch folder; 0 when none holds it.
    quint64 generationOf(const char* key) const {
        const SeenFiles seen = scanner->seen();
        const auto it = seen.constFind(QByteArray(key));
        return it == seen.cend() ? quint64(0) : it->generation;
    }

private Q_SLOTS:
    void init() {
        tree = std::make_unique<TempTree>();
        scanner = std::make_unique<PollingScanner>();
        found = std::make_unique<QSignalSpy>(scanner.get(), &PollingScanner::candidateFound);
        failed = std::make_unique<QSignalSpy>(scanner.get(), &PollingScanner::scanFailed);
    }

    void baselineIsSilentThenACopyIsReportedOnce() {
        for (int i = 0; i < 10; ++i) {
            tree->write(QStringLiteral("IMG_%1.jpg").arg(i), 2048);
        }
        startAndSettle(config());
        QVERIFY(scanner->baselineDone());
        QCOMPARE(found->count(), 0);
        const QString path = tree->write(QStringLiteral("new.jpg"), 4096);
        tree->setModified(QStringLiteral("new.jpg"), 1'700'000'000, 123'999'999);
        scan();
        scan();
        QCOMPARE(found->count(), 1);
        const auto candidate = found->at(0).at(0).value<ScanCandidate>();
        QCOMPARE(candidate.path, path);
        QCOMPARE(candidate.fileName, QStringLiteral("new.jpg"));
        QCOMPARE(candidate.sizeBytes, 4096);
        QCOMPARE(candidate.modifiedMs, 1'700'000'000'123LL);
        QCOMPARE(candidate.signature, path + QStringLiteral("|4096|1700000000123"));
        QCOMPARE(failed->count(), 0);
    }

    // A burst lands in one pass: it goes on in the order the shots were taken (then by name), not in
    // the order the folder happens to list its entries.
    void candidatesOfOnePassComeInShotOrder() {
        startAndSettle(config());
        const QList<std::pair<QString, qint64>> shots = {{QStringLiteral("c.jpg"), 1'700'000'000},
                                                         {QStringLiteral("a.jpg"), 1'700'000'003},
                                                         {QStringLiteral("sub/b.jpg"), 1'700'000'001},
                                                         {QStringLiteral("d.jpg"), 1'700'000'001},
                                                         {QStringLiteral("e.jpg"), 1'700'000'002}};
        for (const auto& [name, seconds] : shots) {
            tree->write(name, 2000);
            tree->setModified(name, seconds);
        }
        scan();
        QCOMPARE(foundNames(), (QStringList{"c.jpg", "b.jpg", "d.jpg", "e.jpg", "a.jpg"}));
    }

    // A change notification scans at once, long before the next poll, also in a subfolder made
    // after the start; the poll itself stays (it is an hour here).
    void changeInTheFolderWakesTheScanner() {
        ScanConfig c = config();
        c.wakeOnChanges = true;
        tree->mkdir(QStringLiteral("existing"));
        startAndSettle(c);
        tree->write(QStringLiteral("top.jpg"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(foundNames(), QStringList{"top.jpg"}, 5000);
        tree->write(QStringLiteral("existing/inner.jpg"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(foundNames().size(), 2, 5000);
        tree->mkdir(QStringLiteral("later"));
        QSignalSpy watched(scanner->findChild<FolderChangeWatcher*>(),
                           &FolderChangeWatcher::subfoldersWatched);
        QVERIFY(watched.wait(5000));
        tree->write(QStringLiteral("later/new.jpg"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(foundNames().size(), 3, 5000);
        QCOMPARE(foundNames().last(), QStringLiteral("new.jpg"));

        scanner->stop();  // a stopped scanner hears nothing
        tree->write(QStringLiteral("after-stop.jpg"), 2000);
        QTest::qWait(300);
        QCOMPARE(foundNames().size(), 3);
    }

    // Where the system reports every change (a local file system, every folder watched), the quick poll
    // slows to a safety pass and passes run on the reports; the watch folder removed, the quick poll is
    // back until the folder returns and is watched again.
    void reportedChangesReplaceTheQuickPoll() {
        ScanConfig c = config();
        c.wakeOnChanges = true;
        c.pollInterval = 200ms;
        c.safetyPassInterval = 1h;
        QVERIFY(FolderChangeWatcher::isLocalFileSystem(tree->path()));
        startAndSettle(c);
        auto* watcher = scanner->findChild<FolderChangeWatcher*>();
        QTRY_VERIFY(watcher->seesEverything());
        auto* timer = scanner->findChild<QTimer*>(QStringLiteral("pollTimer"));
        QVERIFY(timer);
        QTRY_COMPARE(timer->intervalAsDuration(), std::chrono::milliseconds(1h));
        tree->write(QStringLiteral("reported.jpg"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(foundNames(), QStringList{"reported.jpg"}, 5000);

        QVERIFY(QDir(tree->path()).removeRecursively());
        QTRY_VERIFY(!watcher->seesEverything());
        QTRY_COMPARE(timer->intervalAsDuration(), std::chrono::milliseconds(200ms));
        QVERIFY(QDir().mkpath(tree->path()));
        QTRY_VERIFY_WITH_TIMEOUT(watcher->seesEverything(), 5000);
        QTRY_COMPARE(timer->intervalAsDuration(), std::chrono::milliseconds(1h));
        tree->write(QStringLiteral("after.jpg"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(foundNames().size(), 2, 5000);
    }

    // Where every change is reported, a report about one folder's files lists that folder alone; a
    // file removed there is dropped (and reported again when it returns), the other folders' files
    // stay as they were; a folder that goes away is a change of the tree: a whole pass drops its files.
    void reportsOfOneFolderListThatFolderAlone() {
        ScanConfig c = config();
        c.wakeOnChanges = true;
        c.safetyPassInterval = 1h;
        tree->write(QStringLiteral("a/x.jpg"), 2000);
        tree->write(QStringLiteral("b/y.jpg"), 2000);
        tree->write(QStringLiteral("top.jpg"), 2000);
        startAndSettle(c);
        auto* watcher = scanner->findChild<FolderChangeWatcher*>();
        QTRY_VERIFY(watcher->seesEverything());
        const quint64 before = generationOf("b/y.jpg");

        tree->write(QStringLiteral("a/new.jpg"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(foundNames(), QStringList{"new.jpg"}, 5000);
        QTRY_VERIFY(!scanner->isScanning());
        QVERIFY(generationOf("a/new.jpg") > before);
        QCOMPARE(generationOf("b/y.jpg"), before);  // b was not listed
        QCOMPARE(generationOf("top.jpg"), before);

        QVERIFY(QFile::remove(tree->filePath(QStringLiteral("a/x.jpg"))));
        QTRY_COMPARE_WITH_TIMEOUT(generationOf("a/x.jpg"), quint64(0), 5000);
        QCOMPARE(scanner->seenCount(), 3);
        tree->write(QStringLiteral("a/x.jpg"), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(foundNames(), (QStringList{"new.jpg", "x.jpg"}), 5000);

        tree->write(QStringLiteral("top2.jpg"), 2000);  // the watch folder's own files: a folder too
        QTRY_COMPARE_WITH_TIMEOUT(foundNames().size(), 3, 5000);
        QCOMPARE(generationOf("b/y.jpg"), before);

        QVERIFY(QDir(tree->filePath(QStringLiteral("b"))).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(generationOf("b/y.jpg"), quint64(0), 5000);
        QCOMPARE(scanner->seenCount(), 4);
        QCOMPARE(failed->count(), 0);
    }

    // Where changes are not all reported, a poll reads the folders' names and lists only the folders
    // whose names changed; a file rewritten under its name waits for the next whole pass, which a new
    // folder brings at once.
    void pollsWithoutReportsListOnlyFoldersWhoseNamesChanged() {
        ScanConfig c = config();  // no change reports
        c.pollInterval = 50ms;
        c.wholePassInterval = 1h;
        tree->write(QStringLiteral("a/x.jpg"), 2000);
        tree->write(QStringLiteral("b/y.jpg"), 2000);
        tree->write(QStringLiteral("top.jpg"), 2000);
        startAndSettle(c);
        const quint64 before = generationOf("b/y.jpg");

        tree->write(QStringLiteral("a/new.jpg"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(foundNames(), QStringList{"new.jpg"}, 5000);
        QTRY_VERIFY(!scanner->isScanning());
        QVERIFY(generationOf("a/new.jpg") > before);
        QCOMPARE(generationOf("b/y.jpg"), before);  // b was not listed
        QCOMPARE(generationOf("top.jpg"), before);

        tree->write(QStringLiteral("a/x.jpg"), 3000, 'r');
        QTest::qWait(300);
        QCOMPARE(foundNames().size(), 1);
        QCOMPARE(generationOf("b/y.jpg"), before);

        tree->write(QStringLiteral("c/z.jpg"), 2000);
        QTRY_COMPARE_WITH_TIMEOUT(foundNames().size(), 3, 5000);
        QCOMPARE(foundNames().mid(1), (QStringList{"x.jpg", "z.jpg"}));
        QVERIFY(generationOf("b/y.jpg") > before);

        QVERIFY(QFile::remove(tree->filePath(QStringLiteral("a/new.jpg"))));
        QTRY_COMPARE_WITH_TIMEOUT(generationOf("a/new.jpg"), quint64(0), 5000);
        QCOMPARE(failed->count(), 0);
    }

    // A whole pass that takes seconds (a mount) does not hold up the names polls: a photo that lands
    // meanwhile is found while it runs, once. What the slow pass listed before the changes (an old
    // version, a file since removed) does not come back as new.
    void namesPollsGoOnBesideASlowWholePass() {
        struct Gate {
            std::atomic<bool> hold{false};
            std::atomic<int> held{0};
        };
        auto gate = std::make_shared<Gate>();
        scanner->setWholeListing([gate](const ScanConfig& c) {
            FolderListingResult listed = FolderListing::list(c);
            if (gate->hold) {
                ++gate->held;
                while (gate->hold) {
                    std::this_thread::sleep_for(5ms);
                }
            }
            return listed;
        });
        const auto release = qScopeGuard([gate] { gate->hold = false; });
        ScanConfig c = config();  // no change reports
        c.pollInterval = 50ms;
        c.wholePassInterval = 200ms;
        tree->write(QStringLiteral("a/x.jpg"), 2000);
        tree->write(QStringLiteral("b/y.jpg"), 2000);
        startAndSettle(c);

        gate->hold = true;
        QTRY_VERIFY_WITH_TIMEOUT(gate->held > 0, 5000);  // a whole pass has listed, and is held
        tree->write(QStringLiteral("a/new.jpg"), 2000);
        tree->write(QStringLiteral("a/x.jpg"), 3000, 'r');
        QVERIFY(QFile::remove(tree->filePath(QStringLiteral("b/y.jpg"))));
        QTRY_COMPARE_WITH_TIMEOUT(foundNames().size(), 2, 5000);
        QVERIFY(scanner->isScanning());  // still the held pass
        QVERIFY(generationOf("b/y.jpg") > 0);

        gate->hold = false;
        QTRY_COMPARE_WITH_TIMEOUT(generationOf("b/y.jpg"), quint64(0), 5000);
        QTest::qWait(300);  // a whole pass more
        QStringList names = foundNames();
        names.sort();
        QCOMPARE(names, (QStringList{"new.jpg", "x.jpg"}));
        QCOMPARE(failed->count(), 0);
    }

    void filters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("reported");
        QTest::newRow("1023 bytes") << "small.jpg" << 1023 << false;
        QTest::newRow("1024 bytes") << "edge.jpg" << 1024 << true;
        QTest::newRow("upper-case extension") << "IMG_1.JPG" << 2048 << true;
        QTest::newRow("hidden file") << ".IMG_2.jpg" << 2048 << false;
        QTest::newRow("temporary file") << "IMG_3.jpg.tmp" << 2048 << false;
        QTest::newRow("upper-case .TMP is not temporary") << "IMG_4.TMP.png" << 2048 << true;
        QTest::newRow("unknown extension") << "notes.txt" << 2048 << false;
        QTest::newRow("no extension") << "jpg" << 2048 << false;
        QTest::newRow("only a leading dot") << ".jpg" << 2048 << false;
        QTest::newRow("video") << "clip.MOV" << 2048 << true;
        QTest::newRow("spaces and umlauts") << "Hochzeit Möller 01.jpeg" << 2048 << true;
        QTest::newRow("newline in the name") << "line\nbreak.png" << 2048 << true;
        QTest::newRow("in a subfolder") << "sub/deeper/a.jpg" << 2048 << true;
        QTest::newRow("in a dot-folder") << ".hidden/a.jpg" << 2048 << false;
        QTest::newRow("in the trash") << ".Trash-1000/files/a.jpg" << 2048 << false;
        QTest::newRow("below a dot-folder's subfolder") << "day1/.thumbnails/big/a.jpg" << 2048 << false;
    }
    void filters() {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(bool, reported);
        startAndSettle(config());
        const QString path = tree->write(name, size);
        scan();
        QCOMPARE(found->count(), reported ? 1 : 0);
        QCOMPARE(scanner->seenCount(), reported ? 1 : 0);  // what is filtered is not remembered either
        if (reported) {
            QCOMPARE(found->at(0).at(0).value<ScanCandidate>().path, path);
        }
    }

    // Photos and videos of kinds the app does not take are counted with their extensions, so the user
    // learns why they do not go; other files (sidecars, notes, hidden ones) are no news.
    void otherKindsAreCounted() {
        startAndSettle(config());
        tree->write(QStringLiteral("DSC_0001.NEF"), 2048);
        tree->write(QStringLiteral("sub/IMG_0002.heic"), 2048);
        tree->write(QStringLiteral("DSC_0003.nef"), 2048);
        tree->write(QStringLiteral("DSC_0001.xmp"), 2048);
        tree->write(QStringLiteral(".hidden.heic"), 2048);
        tree->write(QStringLiteral("ok.jpg"), 2048);
        QSignalSpy changed(scanner.get(), &PollingScanner::otherKindsChanged);
        scan();
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(scanner->otherKindCount(), 3);
        QCOMPARE(scanner->otherKindExtensions(),
                 (QSet<QString>{QStringLiteral(".NEF"), QStringLiteral(".HEIC")}));
        scan();
        QTest::qWait(50);
        QCOMPARE(changed.count(), 1);  // said again only when it changes
    }

    void recursionCanBeTurnedOff() {
        startAndSettle(config(false));
        tree->write(QStringLiteral("sub/a.jpg"), 2048);
        tree->write(QStringLiteral(".dot/b.jpg"), 2048);
        tree->write(QStringLiteral("top.jpg"), 2048);
        scan();
        QCOMPARE(foundNames(), QStringList{QStringLiteral("top.jpg")});
    }

    void symbolicLinksAreNeverReportedAndLoopsDoNotHang() {
        const QString target = tree->write(QStringLiteral("outside/real.jpg"), 2048);
        tree->mkdir(QStringLiteral("watch/sub"));
        ScanConfig c = config();
        c.folderPath = tree->filePath(QStringLiteral("watch"));
        startAndSettle(c);
        tree->symlink(target, QStringLiteral("watch/link.jpg"));
        tree->symlink(tree->filePath(QStringLiteral("watch")), QStringLiteral("watch/sub/loop"));
        tree->symlink(tree->filePath(QStringLiteral("outside")), QStringLiteral("watch/dirlink"));
        scan();
        QCOMPARE(found->count(), 0);
        QCOMPARE(failed->count(), 0);
    }

    void growingVideoIsReportedAtEachScan() {
        startAndSettle(config());
        tree->write(QStringLiteral("clip.mp4"), 2048);
        scan();
        tree->append(QStringLiteral("clip.mp4"), 1000);
        scan();
        tree->append(QStringLiteral("clip.mp4"), 1000);
        scan();
        QCOMPARE(found->count(), 3);
        QStringList signatures;
        for (int i = 0; i < 3; ++i) {
            const auto c = found->at(i).at(0).value<ScanCandidate>();
            QCOMPARE(c.sizeBytes, 2048 + i * 1000);
            signatures << c.signature;
        }
        QCOMPARE(QSet<QString>(signatures.begin(), signatures.end()).size(), 3);
    }

    void modificationTimeAloneMakesANewSignature() {
        startAndSettle(config());
        tree->write(QStringLiteral("a.jpg"), 2048);
        tree->setModified(QStringLiteral("a.jpg"), 1'700'000'000);
        scan();
        tree->setModified(QStringLiteral("a.jpg"), 1'700'000'001);
        scan();
        QCOMPARE(found->count(), 2);
    }

    void removedFileIsReportedWhenItReturns() {
        tree->write(QStringLiteral("a.jpg"), 2048);
        tree->setModified(QStringLiteral("a.jpg"), 1'700'000'000);
        startAndSettle(config());
        tree->remove(QStringLiteral("a.jpg"));
        scan();
        QCOMPARE(scanner->seenCount(), 0);
        tree->write(QStringLiteral("a.jpg"), 2048);
        tree->setModified(QStringLiteral("a.jpg"), 1'700'000'000);  // the very same signature
        scan();
        QCOMPARE(found->count(), 1);
    }

    void fileAddedWhileStoppedIsNotReportedAfterRestart() {
        startAndSettle(config());
        scanner->stop();
        tree->write(QStringLiteral("during-pause.jpg"), 2048);
        scan();  // stopped: does nothing
        QCOMPARE(found->count(), 0);
        startAndSettle(config());
        QCOMPARE(found->count(), 0);
        tree->write(QStringLiteral("after.jpg"), 2048);
        scan();
        QCOMPARE(foundNames(), QStringList{QStringLiteral("after.jpg")});
    }

    // Watching moves to another folder while a pass over the first is still under way: that pass must
    // not record its files, or a file of the same name, size and time in the new folder would pass as
    // seen and never be reported.
    void aPassOverTheFolderBeforeDoesNotMaskTheNewOne() {
        for (int i = 0; i < 3000; ++i) {
            tree->write(QStringLiteral("a/IMG_%1.jpg").arg(i), 2048);
        }
        tree->setModified(QStringLiteral("a/IMG_0.jpg"), 1'700'000'000);
        tree->mkdir(QStringLiteral("b"));
        ScanConfig first = config();
        first.folderPath = tree->filePath(QStringLiteral("a"));
        ScanConfig second = config();
        second.folderPath = tree->filePath(QStringLiteral("b"));
        QSignalSpy ended(scanner.get(), &PollingScanner::passEnded);
        scanner->start(first);
        scanner->start(second);  // stops the first; its pass runs on
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 10000);
        tree->write(QStringLiteral("b/IMG_0.jpg"), 2048);
        tree->setModified(QStringLiteral("b/IMG_0.jpg"), 1'700'000'000);
        scan();
        QCOMPARE(foundNames(), QStringList{QStringLiteral("IMG_0.jpg")});
    }

    void missingWatchFolderEndsScansQuietly() {
        tree->write(QStringLiteral("w/a.jpg"), 2048);
        ScanConfig c = config();
        c.folderPath = tree->filePath(QStringLiteral("w"));
        QSignalSpy presence(scanner.get(), &PollingScanner::folderPresenceChanged);
        startAndSettle(c);
        tree->remove(QStringLiteral("w"));
        scan();
        scan();
        QCOMPARE(failed->count(), 0);
        QCOMPARE(scanner->seenCount(), 1);  // kept until a complete scan
        // Not an error, but said once each way, so the screens can tell nothing can arrive.
        QCOMPARE(presence.count(), 1);
        QCOMPARE(presence.at(0).at(0).toBool(), false);
        tree->write(QStringLiteral("w/b.jpg"), 2048);
        scan();
        QCOMPARE(foundNames(), QStringList{QStringLiteral("b.jpg")});
        QCOMPARE(presence.count(), 2);
        QCOMPARE(presence.at(1).at(0).toBool(), true);
    }

    void missingFolderAtStartKeepsTheBaselinePending() {
        ScanConfig c = config();
        c.folderPath = tree->filePath(QStringLiteral("later"));
        startAndSettle(c);
        QVERIFY(!scanner->baselineDone());
        tree->write(QStringLiteral("later/a.jpg"), 2048);
        scan();  // becomes the baseline
        QCOMPARE(found->count(), 0);
        QVERIFY(scanner->baselineDone());
    }

    void tickDuringARunningScanIsDropped() {
        // More files than one slice, so the scan is sure to be suspended when start() returns.
        for (int i = 0; i < 2500; ++i) {
            tree->write(QStringLiteral("f%1.jpg").arg(i), 1024);
        }
        scanner->start(config());
        QVERIFY(scanner->isScanning());
        auto second = scanner->scanOnce();
        QVERIFY(second.isReady());  // returned at once
        QTRY_VERIFY(!scanner->isScanning());
    }

    // Candidates are posted, not emitted inside the pass: a receiver sees the pass already over. A
    // scanner disposed before its posted events run delivers none of them.
    void deliveryIsDeferredAndStopsAfterDispose() {
        startAndSettle(config());
        tree->write(QStringLiteral("a.jpg"), 2048);
        std::vector<bool> scanningAtDelivery;
        connect(scanner.get(), &PollingScanner::candidateFound, this,
                [&] { scanningAtDelivery.push_back(scanner->isScanning()); });
        wait(scanner->scanOnce());
        QTRY_COMPARE(found->count(), 1);
        QCOMPARE(scanningAtDelivery, std::vector<bool>{false});

        tree->write(QStringLiteral("b.jpg"), 2048);
        // Dispose the moment the pass ends, before the event loop runs its posted delivery.
        const auto ended =
            connect(scanner.get(), &PollingScanner::passEnded, this, [&] { scanner->dispose(); });
        auto pending = scanner->scanOnce();
        QTRY_VERIFY(pending.isReady());
        disconnect(ended);
        QTest::qWait(50);
        QCOMPARE(found->count(), 1);
        scanner->start(config());
        QVERIFY(!scanner->isStarted());
    }

    void modificationTimesFloorToMilliseconds_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("nanoseconds");
        QTest::addColumn<qint64>("millis");
        QTest::newRow("after 1970") << qint64(1'700'000'000) << qint64(999'999'999)
                                    << qint64(1'700'000'000'999);
        QTest::newRow("exactly a second") << qint64(5) << qint64(0) << qint64(5000);
        QTest::newRow("half a second before 1970") << qint64(-1) << qint64(500'000'000) << qint64(-500);
        QTest::newRow("just before 1970") << qint64(-1) << qint64(999'999'999) << qint64(-1);
        QTest::newRow("a nanosecond after -1 s") << qint64(-1) << qint64(1) << qint64(-1000);
    }
    void modificationTimesFloorToMilliseconds() {
        QFETCH(qint64, seconds);
        QFETCH(qint64, nanoseconds);
        QFETCH(qint64, millis);
        QCOMPARE(FolderListing::floorMillis(seconds, nanoseconds), millis);
    }

    void unlistableSubfolderGivesOneErrorPerTick() {
        if (geteuid() == 0) {
            QSKIP("permissions do not apply to root; run through run_unprivileged.sh");
        }
        tree->write(QStringLiteral("a/ok.jpg"), 2048);
        tree->write(QStringLiteral("locked/x.jpg"), 2048);
        QSignalSpy succeeded(scanner.get(), &PollingScanner::scanSucceeded);
        startAndSettle(config());
        QCOMPARE(failed->count(), 0);
        QCOMPARE(succeeded.count(), 1);
        ::chmod(QFile::encodeName(tree->filePath(QStringLiteral("locked"))).constData(), 0);
        tree->write(QStringLiteral("a/new.jpg"), 2048);
        scan();
        scan();
        QCOMPARE(failed->count(), 2);
        QCOMPARE(succeeded.count(), 1);
        const auto failure = failed->at(0).at(0).value<Failure>();
        QCOMPARE(failure.kind, FailureKind::FolderUnreadable);
        QVERIFY2(failure.detail.contains(QStringLiteral("PathAccessException")), qPrintable(failure.detail));
        QVERIFY(failure.detail.contains(tree->filePath(QStringLiteral("locked"))));
        // The rest of the tree goes on: the new file elsewhere is reported.
        QCOMPARE(foundNames(), QStringList{QStringLiteral("new.jpg")});
        // Once it can be listed again, what it held all along is not new; a file added since is.
        ::chmod(QFile::encodeName(tree->filePath(QStringLiteral("locked"))).constData(), 0755);
        tree->write(QStringLiteral("locked/added.jpg"), 2048);
        scan();
        QCOMPARE(foundNames(), (QStringList{QStringLiteral("new.jpg"), QStringLiteral("added.jpg")}));
        QCOMPARE(succeeded.count(), 2);  // the error is over
    }

    // A subfolder that can never be listed from the start (lost+found on a card): the first scan still
    // counts as the baseline, and new files elsewhere are reported.
    void subfolderLockedFromTheStartDoesNotStopTheBaseline() {
        if (geteuid() == 0) {
            QSKIP("permissions do not apply to root; run through run_unprivileged.sh");
        }
        tree->mkdir(QStringLiteral("lost+found"));
        ::chmod(QFile::encodeName(tree->filePath(QStringLiteral("lost+found"))).constData(), 0);
        tree->write(QStringLiteral("old.jpg"), 2048);
        startAndSettle(config());
        QVERIFY(scanner->baselineDone());
        tree->write(QStringLiteral("fresh.jpg"), 2048);
        scan();
        QCOMPARE(foundNames(), QStringList{QStringLiteral("fresh.jpg")});
        QVERIFY(failed->count() >= 1);
        ::chmod(QFile::encodeName(tree->filePath(QStringLiteral("lost+found"))).constData(), 0755);
    }
};

QTEST_GUILESS_MAIN(TestPollingScanner)
#include "tst_polling_scanner.moc"
