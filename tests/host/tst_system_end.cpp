#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include "StandInServer.h"
#include "host/HostIdentity.h"
#include "support/TempTree.h"

using namespace quillmora;
using namespace quillmora::test;
using namespace quillmora::standin;

// The real executable ended by the system while it uploads (a log-out or a shutdown sends SIGTERM, a
// closed terminal SIGHUP, Ctrl+C SIGINT): it ends at once with status 0 and a line in its activity
// log, and its next start resumes watching by itself and delivers the photo once.
class TestSystemEnd : public QObject {
    Q_OBJECT

    std::unique_ptr<TempTree> tree;
    std::unique_ptr<StandInServer> service;
    QProcessEnvironment env;

    QString dataFolder() const {
        return tree->filePath(QStringLiteral("home/.local/share/")) + host::kOrganization + QLatin1Char('/') +
               host::kApplication;
    }
    QString activityLog() const { return dataFolder() + QStringLiteral("/activity.log"); }

    std::unique_ptr<QProcess> launchApp() {
        auto app = std::make_unique<QProcess>();
        app->setProcessEnvironment(env);
        app->setProcessChannelMode(QProcess::ForwardedChannels);
        app->start(qEnvironmentVariable("QUILLMORA_APP_BINARY"), {});
        return app->waitForStarted(10000) ? std::move(app) : nullptr;
    }

    bool logHas(const QString& text) const {
        QFile log(activityLog());
        return log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).contains(text);
    }

private Q_SLOTS:
    void init() {
        tree = std::make_unique<TempTree>();
        tree->mkdir(QStringLiteral("watch"));
        tree->mkdir(QStringLiteral("home"));
        StandInServer::Options options;
        options.storeDir = tree->filePath(QStringLiteral("store")).toStdString();
        service = std::make_unique<StandInServer>(options);
        // The test build's service address.
        QVERIFY(service->start(qEnvironmentVariableIntValue("QUILLMORA_STAND_IN_PORT")) > 0);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), tree->filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), tree->filePath(QStringLiteral("home/.local/share")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), tree->filePath(QStringLiteral("home/.config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess seed;
        seed.setProcessEnvironment(env);
        seed.setProcessChannelMode(QProcess::ForwardedChannels);
        seed.start(qEnvironmentVariable("QUILLMORA_SEED_SETTINGS"),
                   {QStringLiteral("--start-at-launch"), tree->filePath(QStringLiteral("watch")),
                    QStringLiteral("demo-key"), QStringLiteral("summer-gala-2026")});
        QVERIFY(seed.waitForFinished(20000));
        QCOMPARE(seed.exitCode(), 0);
    }
    void cleanup() { service.reset(); }

    void endedBySignalDuringAnUploadEndsCleanlyAndResumes_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGTERM (log-out, shutdown)") << SIGTERM << "SIGTERM";
        QTest::newRow("SIGHUP (terminal closed)") << SIGHUP << "SIGHUP";
        QTest::newRow("SIGINT (Ctrl+C)") << SIGINT << "SIGINT";
    }
    void endedBySignalDuringAnUploadEndsCleanlyAndResumes() {
        QFETCH(int, signal);
        QFETCH(QString, name);
        StandInRule slow;  // the first PUT takes about 10 s: the signal comes in the middle of it
        slow.method = "PUT";
        slow.pathPrefix = "/upload/";
        slow.throttleBytesPerSecond = 300'000;
        service->addRule(slow);

        auto first = launchApp();
        QVERIFY(first);
        QTRY_VERIFY_WITH_TIMEOUT(logHas(QStringLiteral("watching ")), 20000);
        QTest::qWait(1000);  // the first pass only records what is there
        const QString photo = tree->write(QStringLiteral("watch/IMG_0001.jpg"), 3'000'000, 'j');
        QTest::qWait(4000);  // found, ready, and its PUT well under way
        QCOMPARE(service->objectCount("summer-gala-2026"), 0);

        QElapsedTimer ending;
        ending.start();
        ::kill(static_cast<pid_t>(first->processId()), signal);
        QVERIFY(first->waitForFinished(10000));
        const qint64 took = ending.elapsed();
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
        QVERIFY2(took <= 5000, qPrintable(QStringLiteral("%1 ms").arg(took)));
        QVERIFY(logHas(QStringLiteral("ended by %1: watching resumes at the next start").arg(name)));

        // Not the user's quit: the next start watches by itself, and the photo arrives once, whole.
        auto second = launchApp();
        QVERIFY(second);
        QTRY_COMPARE_WITH_TIMEOUT(service->objectCount("summer-gala-2026"), 1, 40000);
        QTest::qWait(1000);
        QCOMPARE(service->objectCount("summer-gala-2026"), 1);
        QFile stored(tree->filePath(QStringLiteral("store/summer-gala-2026/_event/IMG_0001.jpg")));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QFile original(photo);
        QVERIFY(original.open(QIODevice::ReadOnly));
        QVERIFY(stored.readAll() == original.readAll());
        ::kill(static_cast<pid_t>(second->processId()), SIGTERM);
        QVERIFY(second->waitForFinished(10000));
        QCOMPARE(second->exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSystemEnd)
#include "tst_system_end.moc"
