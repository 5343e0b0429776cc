#include <poll.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QtTest>

#include "host/LogindSleepInhibitor.h"

using namespace quillmora;

// systemd-logind as the adapter sees it, on a private bus: Inhibit hands out the write end of a pipe;
// the read end sees the end of file once every copy of that end is closed, that is, when the lock is
// let go.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    int readEnd = -1;
    QStringList arguments;
    int calls = 0;

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        ++calls;
        arguments = {what, who, why, mode};
        int ends[2];
        if (::pipe(ends) != 0) {
            return {};
        }
        readEnd = ends[0];
        QDBusUnixFileDescriptor handed(ends[1]);  // a copy of its own
        ::close(ends[1]);
        return handed;
    }
};

class TestLogindSleepInhibitor : public QObject {
    Q_OBJECT

    QProcess bus;
    FakeLogind logind;

    // Whether the lock was let go: the pipe's read end is at its end.
    bool released() const {
        pollfd ready{logind.readEnd, POLLIN, 0};
        if (::poll(&ready, 1, 0) <= 0) {
            return false;
        }
        char byte;
        return ::read(logind.readEnd, &byte, 1) == 0;
    }

private Q_SLOTS:
    void initTestCase() {
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address")});
        QVERIFY(bus.waitForReadyRead(5000));
        const QString address = QString::fromLatin1(bus.readLine().trimmed());
        // The adapter's "system bus" is this one.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toLatin1());
        QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("fake-logind"));
        QVERIFY(service.isConnected());
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.login1")));
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind,
                                       QDBusConnection::ExportAllSlots));
    }
    void cleanupTestCase() {
        bus.kill();
        bus.waitForFinished();
    }

    void holdsTheLockUntilReleased() {
        LogindSleepInhibitor inhibitor(QStringLiteral("Photos are being uploaded"));
        inhibitor.hold();
        QTRY_VERIFY(inhibitor.holding());
        QCOMPARE(logind.arguments, (QStringList{"sleep:idle", "QuillMora Folder Uploader",
                                                "Photos are being uploaded", "block"}));
        inhibitor.hold();  // already held: no second lock
        QTest::qWait(100);
        QCOMPARE(logind.calls, 1);
        QVERIFY(!released());
        inhibitor.release();
        QVERIFY(!inhibitor.holding());
        QVERIFY(released());
    }

    void releasedBeforeTheAnswerCameLetsGoOfIt() {
        LogindSleepInhibitor inhibitor(QStringLiteral("x"));
        const int before = logind.calls;
        inhibitor.hold();
        inhibitor.release();
        QTRY_COMPARE(logind.calls, before + 1);
        QTRY_VERIFY(released());
        QVERIFY(!inhibitor.holding());
    }
};

QTEST_GUILESS_MAIN(TestLogindSleepInhibitor)
#include "tst_logind_sleep_inhibitor.moc"
