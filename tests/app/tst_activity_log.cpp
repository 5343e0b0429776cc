#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "app/ActivityLog.h"

using namespace quillmora;

class TestActivityLog : public QObject {
    Q_OBJECT

    static QString contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private Q_SLOTS:
    // One stamped line per record, in order, in a folder made on the way; never the key, never a
    // second line smuggled in through a file name.
    void linesAreStampedOrderedAndCarryNoKey() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new/folder/activity.log"));
        ActivityLog log(path);
        for (int i = 0; i < 50; ++i) {
            log.record(QStringLiteral("line %1").arg(i));
        }
        log.record(QStringLiteral("failed: ServiceRequestError: key sk-live-123 refused"),
                   QStringLiteral("sk-live-123"));
        log.record(QStringLiteral("uploaded /w/evil\nuploaded /w/forged.jpg"));
        log.flush();
        const QStringList lines = contents(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 52);
        static const QRegularExpression stamp(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d) "));
        for (int i = 0; i < 50; ++i) {
            QVERIFY2(stamp.match(lines[i]).hasMatch(), qPrintable(lines[i]));
            QVERIFY(lines[i].endsWith(QStringLiteral(" line %1").arg(i)));
        }
        QVERIFY(lines[50].endsWith(QStringLiteral("key [key] refused")));
        QVERIFY(!contents(path).contains(QStringLiteral("sk-live-123")));
        QVERIFY(lines[51].endsWith(QStringLiteral("uploaded /w/evil uploaded /w/forged.jpg")));
    }

    // Control characters, line and paragraph separators and bidi overrides are written as escapes: an
    // ESC cannot drive a terminal, a NUL cannot cut the line, U+2028 cannot start a forged line on the
    // activity page, U+202E cannot turn a name around.
    void controlsAndSeparatorsAreEscaped_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("ESC") << QStringLiteral("a\x1b[2Jb.jpg") << QStringLiteral("a\\x1B[2Jb.jpg");
        QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b.jpg"))
                             << QStringLiteral("a\\x00b.jpg");
        QTest::newRow("C1") << QString(QStringLiteral("a") + QChar(0x9B) + QStringLiteral("b.jpg"))
                            << QStringLiteral("a\\x9Bb.jpg");
        QTest::newRow("line separator") << QString(QStringLiteral("a.jpg") + QChar(0x2028) +
                                                   QStringLiteral("2027-01-01T00:00:00Z uploaded x"))
                                        << QStringLiteral("a.jpg\\u20282027-01-01T00:00:00Z uploaded x");
        QTest::newRow("paragraph separator")
            << QString(QStringLiteral("a") + QChar(0x2029) + QStringLiteral("b"))
            << QStringLiteral("a\\u2029b");
        QTest::newRow("bidi override")
            << QString(QChar(0x202E) + QStringLiteral("gpj.exe")) << QStringLiteral("\\u202Egpj.exe");
        QTest::newRow("plain text stays")
            << QStringLiteral("Müller & Co <b>.jpg") << QStringLiteral("Müller & Co <b>.jpg");
    }
    void controlsAndSeparatorsAreEscaped() {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("activity.log"));
        ActivityLog log(path);
        log.record(QStringLiteral("uploaded ") + name);
        log.flush();
        const QStringList lines = ActivityLog::readLines(path);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].endsWith(QStringLiteral(" uploaded ") + written), qPrintable(lines[0]));
    }

    // A link planted where the log belongs is refused, neither written through nor read back: its
    // target is untouched, and the file is mode 0600 in its own right.
    void aPlantedLinkIsNotFollowed() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("victim"));
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("precious\n");
        }
        const QString path = dir.filePath(QStringLiteral("activity.log"));
        QVERIFY(QFile::link(target, path));
        ActivityLog log(path);
        log.record(QStringLiteral("uploaded /w/a.jpg"));
        log.flush();
        QCOMPARE(contents(target), QStringLiteral("precious\n"));
        QVERIFY(ActivityLog::readLines(path).isEmpty());
        QVERIFY(QFile::remove(path));
        log.record(QStringLiteral("uploaded /w/b.jpg"));
        log.flush();
        QCOMPARE(ActivityLog::readLines(path).size(), 1);
        QCOMPARE(QFile::permissions(path) &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFileDevice::Permissions());
    }

    // Past its size the file moves aside (the one before is dropped): at most two files, the newest
    // lines in the current one.
    void sizeIsBoundedByOneOlderFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("activity.log"));
        ActivityLog log(path, 1000);
        for (int i = 0; i < 200; ++i) {
            log.record(QStringLiteral("uploaded /w/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        }
        log.flush();
        QVERIFY(QFile(path).size() <= 1000);
        QVERIFY(QFile(path + QStringLiteral(".1")).size() <= 1000);
        QVERIFY(!QFile::exists(path + QStringLiteral(".2")));
        QVERIFY(contents(path).trimmed().endsWith(QStringLiteral("IMG_0199.jpg")));
        const QString older = contents(path + QStringLiteral(".1"));
        QVERIFY(!older.isEmpty() && !older.contains(QStringLiteral("IMG_0000.jpg")));
    }

    // Sizes in MiB as the window shows them, the event and album by the names they were chosen by, and
    // a line when uploads go through again after one waited for its retry. What the file and the one
    // before it hold is read back oldest first; every line is also told as it is recorded.
    void outcomesReadAsTheWindowSaysThem() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("activity.log"));
        ActivityLog log(path, 250);
        QStringList told;
        connect(&log, &ActivityLog::recorded, this, [&](const QString& line) { told << line; });
        UploadQueueItem item;
        item.path = QStringLiteral("/w/IMG_1.jpg");
        item.sizeBytes = 3 * 1024 * 1024 + 100 * 1024;
        item.destination = UploadDestination{{QStringLiteral("gala-26"), QStringLiteral("party")},
                                             QStringLiteral("Summer Gala"),
                                             QStringLiteral("Party")};
        const UploadTarget target{QStringLiteral("gala-26"), QStringLiteral("party")};
        item.status = UploadStatus::Failed;
        item.attempts = 1;
        item.nextRetryAt = TimePoint{} + std::chrono::hours(24 * 365 * 56);
        item.lastError = QStringLiteral("HTTP 503");
        log.recordOutcome(item, target);
        item.status = UploadStatus::Done;
        item.nextRetryAt.reset();
        log.recordOutcome(item, target);
        log.recordOutcome(item, UploadTarget{QStringLiteral("other"), std::nullopt});
        log.flush();
        const QStringList lines = ActivityLog::readLines(path);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines, told);
        QVERIFY2(lines[0].contains(QStringLiteral("failed /w/IMG_1.jpg (3.1 MiB; attempt 1, next try ")),
                 qPrintable(lines[0]));
        QVERIFY(lines[1].endsWith(QStringLiteral(" uploads go through again")));
        QVERIFY2(lines[2].endsWith(
                     QStringLiteral(" uploaded /w/IMG_1.jpg (3.1 MiB) to event Summer Gala, album Party")),
                 qPrintable(lines[2]));
        QVERIFY(lines[3].endsWith(QStringLiteral(" uploaded /w/IMG_1.jpg (3.1 MiB) to event other")));
        QVERIFY(QFile::exists(path + QStringLiteral(".1")));  // the lines came from both files
    }
};

QTEST_GUILESS_MAIN(TestActivityLog)
#include "tst_activity_log.moc"
