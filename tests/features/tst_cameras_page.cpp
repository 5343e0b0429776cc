// Settings › Cameras driven as a user would: the receiver turned on for this laptop, two cameras
// added, the test from this laptop, then a camera's file through the receiver, into the watch folder,
// and at the service once.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "StandInServer.h"
#include "app/AppController.h"
#include "features/settings/CamerasPage.h"
#include "features/status/StatusScreen.h"
#include "l10n/Localizer.h"
#include "shell/HomeScreen.h"
#include "support/AppFixture.h"
#include "support/JpegBytes.h"
#include "support/Screenshots.h"
#include "support/TaskResult.h"
#include "support/TempTree.h"
#include "ui/Navigator.h"
#include "ui/Theme.h"

using namespace quillmora;
using namespace quillmora::test;

namespace {

// Listening on port 0 lets the system pick an unused port, which serverPort() reads back. The
// probe stops listening when it goes out of scope, so the receiver can bind the number afterwards.
// The number is not reserved, so ask for it just before it is used.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A camera that logged in and stays connected, as one between two frames.
std::unique_ptr<QTcpSocket> loggedIn(quint16 port, const QString& user, const QString& password) {
    // Both commands go out in one write and no reply is read. write() only queues the bytes, and
    // they leave when the event loop runs, so a caller has to wait on the receiver's own count to
    // know that the login went through. The returned pointer is the connection: dropping it closes
    // the socket.
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    socket->waitForConnected(3000);
    socket->write(QStringLiteral("USER %1\r\nPASS %2\r\n").arg(user, password).toUtf8());
    return socket;
}

}  // namespace

// Each test builds its own folders, settings and application as locals, so nothing but the theme
// carries over from one test or language row to the next.
class CamerasPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Theme::apply(*qApp); }

    // The whole walk runs once per language. The row's value picks the language of the application
    // and goes into the names of the pictures.
    void aCamerasFileGoesThroughTheReceiverToTheServiceOnce_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("de") << "de";
    }

    void aCamerasFileGoesThroughTheReceiverToTheServiceOnce() {
        QFETCH(QString, language);
        TempTree tree;
        tree.mkdir(QStringLiteral("watch"));
        tree.mkdir(QStringLiteral("store"));
        standin::StandInServer::Options options;
        options.storeDir = tree.filePath(QStringLiteral("store")).toStdString();
        standin::StandInServer service(options);
        // The service is started before baseUrl() is read for the fixture below.
        QVERIFY(service.start() > 0);
        AppFixture fixture({language}, QUrl(QString::fromStdString(service.baseUrl())));
        AppSettings settings;
        settings.watchFolder = tree.filePath(QStringLiteral("watch"));
        settings.apiKey = QStringLiteral("demo-key");
        settings.linkId = QStringLiteral("ev");
        // Stored before startAndWait(), so the application finds the folder, the key and the event
        // when it starts.
        fixture.store(settings);
        QVERIFY(fixture.startAndWait());
        AppController& controller = fixture.app->controller();
        const Localizer& l = fixture.app->localizer();
        QVERIFY(*wait(controller.startWatching()).value);

        fixture.app->home().openSettings();
        Navigator& navigator = fixture.app->navigator();
        // The click puts another page on the navigator, so top() is asked again on the next line
        // and not kept from here.
        navigator.top()->findChild<QPushButton*>(QStringLiteral("camerasEntry"))->click();
        auto* page = qobject_cast<CamerasPage*>(navigator.top());
        QVERIFY(page);
        const auto label = [page](const QString& name) { return page->findChild<QLabel*>(name); };
        // Expected texts come from the application's own localizer, which lets the same checks
        // serve both languages.
        QCOMPARE(label(QStringLiteral("cameraReceiverState"))->text(), l.text(MessageKey::cameraStateOff));

        // On, for this laptop only, on a free port, with two cameras.
        page->findChild<QCheckBox*>(QStringLiteral("cameraReceiverBox"))->click();
        auto* address = page->findChild<QComboBox*>(QStringLiteral("cameraAddressField"));
        QCOMPARE(address->currentData().toString(), QString());  // none until one is chosen
        // findData() gives -1 for an address that is not offered. The check for more than 0 rules
        // that out, and the first entry too.
        const int loopback = address->findData(QStringLiteral("127.0.0.1"));
        QVERIFY(loopback > 0);
        address->setCurrentIndex(loopback);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand.
        Q_EMIT address->activated(loopback);
        const quint16 port = freePort();
        page->findChild<QSpinBox*>(QStringLiteral("cameraPortField"))->setValue(port);
        auto* name = page->findChild<QLineEdit*>(QStringLiteral("cameraNameField"));
        auto* add = page->findChild<QPushButton*>(QStringLiteral("addCameraButton"));
        // Three names are added but only A and B end up in the settings: "../evil" is turned away.
        // A camera's name becomes part of the name its password is stored under, as the lookups
        // below show.
        for (const char* user : {"../evil", "A", "B"}) {
            name->setText(QLatin1StringView(user));
            add->click();
        }
        // The receiver comes up some time after the clicks, so its state is waited for before the
        // settings are compared.
        QTRY_COMPARE_WITH_TIMEOUT(controller.cameraReceiver().state(), CameraReceiver::State::Listening,
                                  5000);
        QCOMPARE(controller.settings().cameras.users,
                 (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(controller.settings().cameras.port, port);
        // The stored list is waited for, and the address and the switch are then read without
        // another wait. The names are stored as one string joined by commas.
        QTRY_COMPARE(fixture.preferences->values.value(QStringLiteral("camera_receiver_users")).toString(),
                     QStringLiteral("A,B"));
        QCOMPARE(fixture.preferences->values.value(QStringLiteral("camera_receiver_address")).toString(),
                 QStringLiteral("127.0.0.1"));
        QCOMPARE(fixture.preferences->values.value(QStringLiteral("camera_receiver_enabled")).toBool(), true);

        // The password made for B is shown (once) and kept in the keychain, never in the preferences.
        const QString password = label(QStringLiteral("setupValue5"))->text();
        QCOMPARE(password.size(), CameraReceiver::kPasswordLength);
        QCOMPARE(fixture.credentials->entries.value(QStringLiteral("quillmora_camera_password_B")), password);
        // std::as_const keeps the loop from detaching Qt's shared container, which would copy it.
        for (const QVariant& value : std::as_const(fixture.preferences->values)) {
            QVERIFY(!value.toString().contains(password));
        }
        // The page now shows the password of B, the camera added last, so A's is taken from the
        // credentials.
        const QString passwordA =
            fixture.credentials->entries.value(QStringLiteral("quillmora_camera_password_A"));
        QCOMPARE(passwordA.size(), CameraReceiver::kPasswordLength);

        page->findChild<QPushButton*>(QStringLiteral("testReceiverButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(label(QStringLiteral("testReceiverResult"))->text(),
                                  l.text(MessageKey::cameraTestPassed), 10000);
        // The whole page in one picture: the window made tall enough for it.
        const QSize size = fixture.app->size();
        // The short wait after the resize lets the layout settle before the picture is taken. The
        // old size comes back afterwards, so the later picture of the status has the usual window.
        fixture.app->resize(size.width(), 1700);
        QTest::qWait(50);
        Screenshots::saveInBothSchemes(fixture.app.get(), QStringLiteral("cameras_page"), language);
        fixture.app->resize(size);

        // A camera's photo, through the receiver into the watch folder, and at the service once.
        tree.mkdir(QStringLiteral("card"));
        {
            // The inner block closes the file at its end, so all bytes are on disk before curl
            // opens it.
            QFile photo(tree.filePath(QStringLiteral("card/IMG_0001.JPG")));
            QVERIFY(photo.open(QIODevice::WriteOnly));
            photo.write(JpegBytes::photoWithThumbnail(300000));
        }
        QProcess curl;
        // With --ssl-reqd curl fails if the connection cannot be encrypted, and -k takes the
        // certificate without checking who issued it. The address ends in a slash, so curl adds
        // the local file name and the photo arrives as IMG_0001.JPG.
        curl.start(QStringLiteral("curl"),
                   {QStringLiteral("-sS"), QStringLiteral("--ssl-reqd"), QStringLiteral("-k"),
                    QStringLiteral("-T"), tree.filePath(QStringLiteral("card/IMG_0001.JPG")),
                    QStringLiteral("ftp://A:%1@127.0.0.1:%2/").arg(passwordA).arg(port)});
        // Waiting this way keeps the event loop of this thread running while curl talks to the
        // receiver; waitForFinished() would block it.
        QTRY_VERIFY_WITH_TIMEOUT(curl.state() == QProcess::NotRunning, 10000);
        QCOMPARE(curl.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(controller.counters().done, 1, 20000);
        QCOMPARE(service.objectCount("ev"), 1);
        QTest::qWait(3000);  // more passes of the scanner: nothing goes twice
        QCOMPARE(service.objectCount("ev"), 1);
        QCOMPARE(controller.counters().done, 1);
        // The log is flushed first, so that the lines read from the file on the next line include
        // the latest ones.
        fixture.app->controller().activityLog()->flush();
        const QString log = ActivityLog::readLines(*controller.activityLogPath()).join(QLatin1Char('\n'));
        QVERIFY2(log.contains(QStringLiteral("Camera A sent IMG_0001.JPG")), qPrintable(log));
        QVERIFY(!log.contains(passwordA));

        // Two cameras connected at once: the status card says so.
        const auto a = loggedIn(port, QStringLiteral("A"), passwordA);
        const auto b = loggedIn(port, QStringLiteral("B"), password);
        QTRY_COMPARE_WITH_TIMEOUT(controller.cameraReceiver().connectedCount(), 2, 5000);
        // Two pages lie above the home screen, the settings and the cameras page, hence two pops.
        navigator.forcePop();
        navigator.forcePop();
        StatusScreen* status = fixture.app->home().statusScreen();
        status->redraw();
        QLabel* line = status->findChild<QLabel*>(QStringLiteral("camerasLine"));
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), l.text(MessageKey::cameraStatusMany).arg(2));
        Screenshots::saveInBothSchemes(fixture.app.get(), QStringLiteral("status_two_cameras"), language);
    }

    // A port another program holds: the page says so, and so does the status card.
    void aPortInUseIsSaidOnThePageAndTheCard() {
        TempTree tree;
        tree.mkdir(QStringLiteral("watch"));
        QTcpServer other;
        // This server holds the port for the whole test. It is declared before the fixture and so
        // is destroyed after it, and the port stays taken as long as the application lives.
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        AppFixture fixture({QStringLiteral("en")});
        AppSettings settings;
        settings.watchFolder = tree.filePath(QStringLiteral("watch"));
        // Enabled, with an address, a port and a camera, the receiver is tried at application
        // start; the page is not opened until the end.
        settings.cameras.enabled = true;
        settings.cameras.address = QStringLiteral("127.0.0.1");
        settings.cameras.port = other.serverPort();
        settings.cameras.users = {QStringLiteral("A")};
        fixture.store(settings);
        QVERIFY(fixture.startAndWait());
        AppController& controller = fixture.app->controller();
        QTRY_COMPARE_WITH_TIMEOUT(controller.cameraReceiver().state(), CameraReceiver::State::Failed, 5000);
        // The state says only that the start failed; the problem gives the reason, and the page's
        // text depends on it.
        QCOMPARE(controller.cameraReceiver().problem(), FtpReceiver::StartProblem::PortInUse);
        StatusScreen* status = fixture.app->home().statusScreen();
        status->redraw();
        const Localizer& l = fixture.app->localizer();
        QCOMPARE(status->findChild<QLabel*>(QStringLiteral("camerasLine"))->text(),
                 l.text(MessageKey::cameraStatusFailed));
        fixture.app->home().openSettings();
        fixture.app->navigator().top()->findChild<QPushButton*>(QStringLiteral("camerasEntry"))->click();
        // The page names the port in its text, while the card above has one general line for a
        // failed receiver.
        QCOMPARE(
            fixture.app->navigator().top()->findChild<QLabel*>(QStringLiteral("cameraReceiverState"))->text(),
            l.text(MessageKey::cameraStatePortInUse).arg(other.serverPort()));
    }
};

QTEST_MAIN(CamerasPageTest)
#include "tst_cameras_page.moc"
