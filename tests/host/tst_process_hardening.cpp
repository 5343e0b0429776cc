#include <sys/prctl.h>
#include <sys/stat.h>

#include <QtTest>

#include "host/ProcessHardening.h"

using namespace quillmora;

class TestProcessHardening : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() {
        prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
        qunsetenv(ProcessHardening::kAllowCoreDumps);
    }

    // A release build is not dumpable (no core file holds the key) unless the switch asks for dumps;
    // a debug build stays dumpable. Either way new files are the user's alone.
    void dumpableOnlyWhereAskedFor_data() {
        QTest::addColumn<bool>("release");
        QTest::addColumn<QByteArray>("allow");
        QTest::addColumn<int>("dumpable");
        QTest::newRow("release") << true << QByteArray() << 0;
        QTest::newRow("release, dumps asked for") << true << QByteArray("1") << 1;
        QTest::newRow("release, switch not 1") << true << QByteArray("yes") << 0;
        QTest::newRow("debug") << false << QByteArray() << 1;
    }
    void dumpableOnlyWhereAskedFor() {
        QFETCH(bool, release);
        QFETCH(QByteArray, allow);
        QFETCH(int, dumpable);
        if (!allow.isEmpty()) {
            qputenv(ProcessHardening::kAllowCoreDumps, allow);
        }
        ProcessHardening::apply(release);
        QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), dumpable);
        const mode_t mask = umask(0);
        umask(mask);
        QCOMPARE(mask, mode_t(077));
    }
};

QTEST_GUILESS_MAIN(TestProcessHardening)
#include "tst_process_hardening.moc"
