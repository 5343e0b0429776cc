/*
 * Checks when a file counts as finished, in two layers: a checker that observes the file
 * repeatedly until it holds still, and static rules that look for a format's own end marker. Most
 * checker tests run on a hand-driven clock shared with a fake sleeper, so waits of up to 180
 * seconds take no real time. The sleeper's hook changes the file between two observations, and its
 * count shows how many observations were made. One test uses the real clock and timers instead.
 * The marker rules are tested on bare name and tail pairs, then on whole JPEG files on disk.
 */
#include <QElapsedTimer>
#include <QtTest>

#include "common/SystemClock.h"
#include "common/TimerSleeper.h"
#include "readiness/FileCompleteness.h"
#include "readiness/FileReadinessChecker.h"
#include "support/FakeSleeper.h"
#include "support/JpegBytes.h"
#include "support/TaskResult.h"
#include "support/TempTree.h"

// Lets the enum travel through QVariant, as the data tables' columns do. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(quillmora::MediaType)

using namespace quillmora;
using namespace quillmora::test;
using namespace std::chrono;

class TestFileReadiness : public QObject {
    Q_OBJECT

    std::unique_ptr<TempTree> tree;
    // The sleeper and the checker hold this same clock, so a fake sleep moves the time that the
    // checker measures its limit against.
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<FakeSleeper> sleeper;
    std::unique_ptr<FileReadinessChecker> checker;

    // A failed task and a plain "not ready" both come out as false, so a test that expects false
    // does not tell them apart.
    bool ready(const QString& path, MediaType type) {
        auto result = wait(checker->waitUntilReady(QFile::encodeName(path), type));
        return result.ok() && *result.value;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so the sleep count starts at
    // zero and no hook is left over from the row before.
    void init() {
        tree = std::make_unique<TempTree>();
        clock = std::make_shared<ManualClock>();
        sleeper = std::make_shared<FakeSleeper>(clock);
        checker = std::make_unique<FileReadinessChecker>(clock, sleeper);
    }

    // Real time, real timers: the figures a user sees.
    void finishedFilesAreReadyAfterTheirObservations_data() {
        QTest::addColumn<MediaType>("type");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        // Three observations have two pauses between them. At 400 ms each that is about 800 ms,
        // and the lower bound sits just under it; a video's six pauses give about 2400 ms.
        QTest::newRow("photo: 3 observations") << MediaType::Photo << 760 << 2000;
        QTest::newRow("video: 7 observations") << MediaType::Video << 2300 << 4000;
    }
    void finishedFilesAreReadyAfterTheirObservations() {
        QFETCH(MediaType, type);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        FileReadinessChecker real(std::make_shared<SystemClock>(), std::make_shared<TimerSleeper>());
        const QString path = tree->write(QStringLiteral("done.jpg"), 5000);
        QElapsedTimer elapsed;
        elapsed.start();
        auto result = wait(real.waitUntilReady(QFile::encodeName(path), type));
        QVERIFY(result.ok() && *result.value);
        QVERIFY2(elapsed.elapsed() >= minMs && elapsed.elapsed() <= maxMs,
                 qPrintable(QString::number(elapsed.elapsed())));
    }

    void observationCounts_data() {
        QTest::addColumn<MediaType>("type");
        QTest::addColumn<int>("sleeps");
        QTest::newRow("photo") << MediaType::Photo << 2;
        QTest::newRow("video") << MediaType::Video << 6;
    }
    // The count is one less than the observations, because the first is made before any sleep.
    void observationCounts() {
        QFETCH(MediaType, type);
        QFETCH(int, sleeps);
        QVERIFY(ready(tree->write(QStringLiteral("f"), 10), type));
        QCOMPARE(sleeper->sleeps, sleeps);
    }

    // Zero bytes hold no end marker, yet the answer must be true. Only the answer is checked, not
    // how long it took.
    void emptyStableFileIsReady() {
        QVERIFY(ready(tree->write(QStringLiteral("empty.jpg"), 0), MediaType::Photo));
    }

    void growingFileTimesOut_data() {
        QTest::addColumn<MediaType>("type");
        QTest::addColumn<int>("limitSeconds");
        QTest::newRow("photo") << MediaType::Photo << 45;
        QTest::newRow("video") << MediaType::Video << 180;
    }
    void growingFileTimesOut() {
        QFETCH(MediaType, type);
        QFETCH(int, limitSeconds);
        tree->write(QStringLiteral("grow"), 10);
        // One more byte at every sleep means no two observations agree, so only the time limit can
        // end the wait.
        sleeper->onSleep = [&] { tree->append(QStringLiteral("grow"), 1); };
        const TimePoint start = clock->now();
        QVERIFY(!ready(tree->filePath(QStringLiteral("grow")), type));
        const auto waited = duration_cast<milliseconds>(clock->now() - start).count();
        // The limit is noticed between sleeps, so the wait may overshoot by one 400 ms step: 45000
        // to 45400 ms for a photo.
        QVERIFY2(waited >= limitSeconds * 1000 && waited <= limitSeconds * 1000 + 400,
                 qPrintable(QString::number(waited)));
    }

    void deletedFileGivesFalseAtTheNextObservation() {
        tree->write(QStringLiteral("gone.jpg"), 10);
        sleeper->onSleep = [&] { tree->remove(QStringLiteral("gone.jpg")); };
        QVERIFY(!ready(tree->filePath(QStringLiteral("gone.jpg")), MediaType::Video));
        // The first observation finds the file, the single sleep removes it, and the second gives
        // up without waiting for the limit. Checked before the next calls, since the count keeps
        // running within a test.
        QCOMPARE(sleeper->sleeps, 1);
        QVERIFY(!ready(tree->filePath(QStringLiteral("never-there.jpg")), MediaType::Photo));
        QVERIFY(!ready(tree->path(), MediaType::Photo));  // a folder is no file
    }

    void modificationTimeChangeAloneRestartsTheCount() {
        tree->write(QStringLiteral("t.jpg"), 10);
        tree->setModified(QStringLiteral("t.jpg"), 1'700'000'000);
        sleeper->onSleep = [&] {
            if (sleeper->sleeps == 1) {
                tree->setModified(QStringLiteral("t.jpg"), 1'700'000'005);
            }
        };
        QVERIFY(ready(tree->filePath(QStringLiteral("t.jpg")), MediaType::Photo));
        QCOMPARE(sleeper->sleeps, 3);  // one change, then three equal observations
    }

    void formatEndMarkers_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("complete");
        // The explicit length is needed: the bytes start with zeros, where a plain C string would
        // end.
        const QByteArray iend("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
        QTest::newRow("jpeg with its end marker") << QByteArray("a.jpg") << QByteArray("xx\xFF\xD9") << true;
        QTest::newRow("jpeg padded after the marker")
            << QByteArray("a.JPEG") << QByteArray("xx\xFF\xD9\0\0\0") << true;
        QTest::newRow("jpeg cut short") << QByteArray("a.jpg") << QByteArray("xx\xFF\x00xx") << false;
        // Here the rule sees nothing but the tail, so a marker followed by 300 other bytes does
        // not count. With the whole file at hand, jpegStructure accepts a trailer of 9000.
        QTest::newRow("jpeg with an end marker before its last bytes")
            << QByteArray("a.jpg") << QByteArray("xx\xFF\xD9") + QByteArray(300, 'y') << false;
        QTest::newRow("png with IEND") << QByteArray("a.png") << QByteArray("data") + iend << true;
        QTest::newRow("png cut short") << QByteArray("a.png") << QByteArray("IDATdata") << false;
        QTest::newRow("video: no rule") << QByteArray("a.mp4") << QByteArray("xx") << true;
        QTest::newRow("svg: no rule") << QByteArray("a.svg") << QByteArray("<svg") << true;
    }
    void formatEndMarkers() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, tail);
        QFETCH(bool, complete);
        QCOMPARE(FileCompleteness::tailLooksComplete(name, tail), complete);
    }

    // Real files with a segment structure: the end marker must be the image's own, not the one of the
    // thumbnail inside its Exif segment.
    void jpegStructure_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("complete");
        const QByteArray whole = JpegBytes::photoWithThumbnail(20'000);
        const qsizetype thumbnailEnd = JpegBytes::thumbnailEnd();
        QTest::newRow("whole") << whole << true;
        QTest::newRow("padded with zeros") << whole + QByteArray(64, '\0') << true;
        QTest::newRow("a trailer after the image") << whole + QByteArray(9000, 'm') << true;
        // These bytes end with a valid end marker, but it is the thumbnail's. Looking at the last
        // bytes alone would wrongly accept them.
        QTest::newRow("cut right after the thumbnail") << whole.left(thumbnailEnd) << false;
        QTest::newRow("cut just after the thumbnail") << whole.left(thumbnailEnd + 300) << false;
        QTest::newRow("cut in the compressed data") << whole.left(whole.size() - 5000) << false;
        // In compressed data FF 00 stands for a plain FF byte, not a marker. The search starts
        // well past the thumbnail, and the + 2 keeps both bytes as the last of the cut file.
        QTest::newRow("cut in the compressed data, ending in a stuffed byte")
            << whole.left(whole.indexOf(QByteArray("\xFF\x00", 2), thumbnailEnd + 400) + 2) << false;
        // Without a start marker there are no segments to follow, so the marker at the very end
        // decides.
        QTest::newRow("no start marker, the end marker last") << QByteArray(5000, 'a') + "\xFF\xD9" << true;
    }
    void jpegStructure() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, complete);
        QFile file(tree->filePath(QStringLiteral("p.jpg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out the buffered bytes before the check opens the file by its name.
        file.close();
        QCOMPARE(FileCompleteness::looksComplete(QFile::encodeName(file.fileName())), complete);
    }

    // A stable photo without its end waits for the writer; one that gets its end is ready at once.
    void photoPausedMidWriteWaitsForItsEnd() {
        tree->write(QStringLiteral("slow.jpg"), 4000, 'a');  // ends with FF D9
        // Cuts off the last 1000 bytes and the end marker with them. The hook later appends 998 +
        // 2 bytes, which brings the file back to 4000.
        QFile::resize(tree->filePath(QStringLiteral("slow.jpg")), 3000);
        sleeper->onSleep = [&] {
            if (sleeper->sleeps == 10) {  // 4 s of pause, then the rest arrives
                QFile file(tree->filePath(QStringLiteral("slow.jpg")));
                QVERIFY(file.open(QIODevice::Append));
                file.write(QByteArray(998, 'b') + QByteArray("\xFF\xD9", 2));
            }
        };
        QVERIFY(ready(tree->filePath(QStringLiteral("slow.jpg")), MediaType::Photo));
        // Sleep 10 brings the end, so observation 11 is the first to see the new size.
        // Observations 12 and 13 match it, which makes three equal ones after 12 sleeps.
        QCOMPARE(sleeper->sleeps, 12);
    }

    // A file that holds still but lacks its marker is accepted once the 45 seconds are up, whereas
    // one still growing at that point is refused.
    void stablePhotoWithoutItsEndIsTakenAtTheLimit() {
        tree->write(QStringLiteral("odd.png"), 3000);
        QFile::resize(tree->filePath(QStringLiteral("odd.png")), 2000);
        const TimePoint start = clock->now();
        QVERIFY(ready(tree->filePath(QStringLiteral("odd.png")), MediaType::Photo));
        QVERIFY(clock->now() - start >= seconds(45));
    }
};

// Provides a QCoreApplication, which Qt timers need, without a GUI. The moc include has to follow
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestFileReadiness)
#include "tst_file_readiness.moc"
