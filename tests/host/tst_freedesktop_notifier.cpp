#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "host/FreedesktopNotifier.h"

using namespace quillmora;

// A desktop's notification server as the adapter sees it, on a private session bus.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList texts;  // app, icon, summary, body
    QVariantMap hints;
    QStringList shownActions;
    int timeout = 0;
    int calls = 0;

public Q_SLOTS:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hintMap,
                int expireTimeout) {
        Q_UNUSED(replaces);
        shownActions = actions;
        ++calls;
        texts = {app, icon, summary, body};
        hints = hintMap;
        timeout = expireTimeout;
        return 7;
    }
};

class TestFreedesktopNotifier : public QObject {
    Q_OBJECT

    QProcess bus;
    FakeNotificationServer server;
    // QDBusConnection has no default constructor; this placeholder name gives an unconnected
    // object until initTestCase replaces it.
    QDBusConnection serverConnection{QStringLiteral("unset")};

private Q_SLOTS:
    void initTestCase() {
        // Without a display, a notification daemon installed here cannot be started in the fake's place.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        bus.setProcessEnvironment(environment);
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address")});
        // The daemon prints its address once it is listening, so this wait also ensures that the
        // connection below can succeed.
        QVERIFY(bus.waitForReadyRead(5000));
        const QString address = QString::fromLatin1(bus.readLine().trimmed());
        // Must be set before anything in this process first uses the session bus, because Qt keeps
        // that connection once it is made.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLatin1());  // the adapter's session bus
        // A named connection of its own keeps the fake server's end apart from the shared session
        // bus connection.
        serverConnection = QDBusConnection::connectToBus(address, QStringLiteral("fake-notifications"));
        QVERIFY(serverConnection.isConnected());
        QVERIFY(serverConnection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                                QDBusConnection::ExportAllSlots));
    }
    void cleanupTestCase() {
        // The --nofork option keeps the daemon as the direct child process, so this kill reaches
        // it.
        bus.kill();
        bus.waitForFinished();
    }

    // Shown by the server with the app's name and entry; a file name is shown as it is, not as markup.
    void theServerShowsIt() {
        QVERIFY(serverConnection.registerService(QStringLiteral("org.freedesktop.Notifications")));
        FreedesktopNotifier notifier(QStringLiteral("QuillMora Folder Uploader"),
                                     QStringLiteral("com.quillmora.folderuploader"));
        bool fellBack = false;
        notifier.show(QStringLiteral("Upload failed"), QStringLiteral("<b>R&D</b>.jpg could not be uploaded"),
                      [&] { fellBack = true; });
        // The server lives in this same thread, so the event loop has to run for the call to be
        // delivered; QTRY_COMPARE runs it while waiting.
        QTRY_COMPARE(server.calls, 1);
        QCOMPARE(server.texts,
                 (QStringList{"QuillMora Folder Uploader", "com.quillmora.folderuploader", "Upload failed",
                              "&lt;b&gt;R&amp;D&lt;/b&gt;.jpg could not be uploaded"}));
        QCOMPARE(server.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("com.quillmora.folderuploader"));
        QCOMPARE(server.timeout, 8000);
        // Leaves time for the reply to come back, so that a fallback wrongly triggered after the
        // call would still be noticed.
        QTest::qWait(100);
        QVERIFY(!fellBack);
    }

    // A click on it (the server's default action) asks for the window; a click on another program's
    // notification, or another action, does not.
    void aClickOpensTheWindow_data() {
        QTest::addColumn<uint>("id");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("opens");
        QTest::newRow("ours, clicked") << 7u << "default" << true;
        QTest::newRow("another program's") << 8u << "default" << false;
        QTest::newRow("another action") << 7u << "dismiss" << false;
    }
    void aClickOpensTheWindow() {
        QFETCH(uint, id);
        QFETCH(QString, action);
        QFETCH(bool, opens);
        serverConnection.registerService(QStringLiteral("org.freedesktop.Notifications"));
        FreedesktopNotifier notifier(QStringLiteral("QuillMora Folder Uploader"),
                                     QStringLiteral("com.quillmora.folderuploader"));
        QSignalSpy activated(&notifier, &FreedesktopNotifier::activated);
        const int before = server.calls;
        notifier.show(QStringLiteral("Uploads"), QStringLiteral("3 files uploaded to Gala."), {});
        QTRY_COMPARE(server.calls, before + 1);
        QCOMPARE(server.shownActions.value(0), QStringLiteral("default"));
        QTest::qWait(100);  // the id the server gave is known
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << action;
        QVERIFY(serverConnection.send(signal));
        QTest::qWait(200);
        QCOMPARE(activated.count(), opens ? 1 : 0);
    }

    // A notification with a button of its own ("Don't send"): the server is offered it beside the
    // click, and pressing it on ours runs what it stands for, once; another program's does not.
    void itsButtonRunsWhatItStandsFor() {
        serverConnection.registerService(QStringLiteral("org.freedesktop.Notifications"));
        FreedesktopNotifier notifier(QStringLiteral("QuillMora Folder Uploader"),
                                     QStringLiteral("com.quillmora.folderuploader"));
        QSignalSpy activated(&notifier, &FreedesktopNotifier::activated);
        int pressed = 0;
        const int before = server.calls;
        notifier.showWithAction(QStringLiteral("New files wait a moment"),
                                QStringLiteral("3 new files go in 30 s."), QStringLiteral("Don't send"),
                                [&] { ++pressed; }, {});
        QTRY_COMPARE(server.calls, before + 1);
        QCOMPARE(server.shownActions.size(), 4);
        QCOMPARE(server.shownActions.value(3), QStringLiteral("Don't send"));
        QTest::qWait(100);  // the id the server gave is known
        const auto press = [this](uint id, const QString& action) {
            QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                             QStringLiteral("org.freedesktop.Notifications"),
                                                             QStringLiteral("ActionInvoked"));
            signal << id << action;
            QVERIFY(serverConnection.send(signal));
            QTest::qWait(200);
        };
        press(8u, server.shownActions.value(2));  // another program's notification
        QCOMPARE(pressed, 0);
        press(7u, server.shownActions.value(2));
        QCOMPARE(pressed, 1);
        press(7u, server.shownActions.value(2));  // once
        QCOMPARE(pressed, 1);
        QCOMPARE(activated.count(), 0);
    }

    // No server on the bus (a bare window manager, say): the fallback shows it instead.
    void withoutAServerTheFallbackShowsIt() {
        // Gives up the name claimed by the previous test. The result is not checked, so this test
        // also works when run alone, with the name never claimed.
        serverConnection.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        FreedesktopNotifier notifier(QStringLiteral("QuillMora Folder Uploader"),
                                     QStringLiteral("com.quillmora.folderuploader"));
        bool fellBack = false;
        const int before = server.calls;
        notifier.show(QStringLiteral("Upload failed"), QStringLiteral("x.jpg"), [&] { fellBack = true; });
        QTRY_VERIFY(fellBack);
        // The object is still exported, so a call that reached it despite the missing name would
        // have raised the counter.
        QCOMPARE(server.calls, before);
    }
};

QTEST_GUILESS_MAIN(TestFreedesktopNotifier)
#include "tst_freedesktop_notifier.moc"
