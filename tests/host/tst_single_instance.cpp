#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include "host/HostIdentity.h"
#include "host/SingleInstance.h"

using namespace quillmora;

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString dataFolder(const QString& name = QStringLiteral("data")) const { return dir.filePath(name); }

    // Runs the hand-over on a worker, as a second process would, while this thread answers it.
    static bool handOverFromWorker(const SingleInstance& later, const QStringList& arguments) {
        QFuture<bool> handed = QtConcurrent::run([&] { return later.handOver(arguments); });
        QDeadlineTimer deadline(10000);
        while (!handed.isFinished() && !deadline.hasExpired()) {
            QTest::qWait(10);
        }
        return handed.isFinished() && handed.result();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir.isValid());
        const QString runtime = dir.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }

    // The first claims; a later one in the same data folder does not, and its command line reaches
    // the first. Another data folder is another app.
    void laterLaunchHandsItsCommandLineOver() {
        SingleInstance first(dataFolder());
        QVERIFY(first.claim());
        QSignalSpy activated(&first, &SingleInstance::activationRequested);
        SingleInstance later(dataFolder());
        QVERIFY(!later.claim());
        const QStringList arguments{QStringLiteral("quillmora-folder-uploader"), QStringLiteral("--x")};
        QVERIFY(handOverFromWorker(later, arguments));
        QTRY_COMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toStringList(), arguments);
        SingleInstance elsewhere(dataFolder(QStringLiteral("other")));
        QVERIFY(elsewhere.claim());
        QVERIFY(elsewhere.socketPath() != first.socketPath());
    }

    // A lock left by an app that died (kill -9, power cut) is taken over, and its socket file too.
    void lockOfAProcessThatDiedIsTakenOver() {
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForFinished());
        const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
        QVERIFY(QDir().mkpath(dataFolder(QStringLiteral("stale"))));
        QFile lock(dataFolder(QStringLiteral("stale")) + QStringLiteral("/instance.lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(std::max<qint64>(deadPid, 2)) + "\nquillmora\n\n");
        lock.close();
        SingleInstance next(dataFolder(QStringLiteral("stale")));
        QFile(next.socketPath()).open(QIODevice::WriteOnly);  // a socket file the dead one left
        QVERIFY(next.claim());
        QSignalSpy activated(&next, &SingleInstance::activationRequested);
        SingleInstance later(dataFolder(QStringLiteral("stale")));
        QVERIFY(handOverFromWorker(later, {}));
        QTRY_COMPARE(activated.count(), 1);
    }

    // A holder that does not answer: the later launch gives up after its patience.
    void unansweredHandOverFails() {
        SingleInstance first(dataFolder(QStringLiteral("mute")));
        QVERIFY(first.claim());
        QFile::remove(first.socketPath());  // nobody can reach it any more
        SingleInstance later(dataFolder(QStringLiteral("mute")));
        QVERIFY(!later.claim());
        QVERIFY(!later.handOver({}, std::chrono::milliseconds(300)));
    }

    // A data folder that cannot be written (read-only, a full disk; here a file stands where its parent
    // should be, which stops root too) is no other app: this one runs without the lock, and a later
    // launch still hands over to it through the socket.
    void aDataFolderThatCannotBeWrittenIsNoOtherApp() {
        QFile blocker(dataFolder(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString unwritable = dataFolder(QStringLiteral("blocker/data"));
        SingleInstance first(unwritable);
        QVERIFY(first.claim());
        QVERIFY(!first.holdsLock());
        QSignalSpy activated(&first, &SingleInstance::activationRequested);
        SingleInstance later(unwritable);
        QVERIFY(!later.claim());
        QVERIFY(handOverFromWorker(later, {}));
        QTRY_COMPARE(activated.count(), 1);
    }

    // The data folder removed while the app runs: a later launch still finds the app (it answers on
    // its socket) instead of becoming a second watcher, and the lock is back soon after.
    void aRemovedDataFolderGetsItsLockBack() {
        const QString data = dataFolder(QStringLiteral("removed"));
        SingleInstance first(data);
        QVERIFY(first.claim());
        QVERIFY(QDir(data).removeRecursively());
        QSignalSpy activated(&first, &SingleInstance::activationRequested);
        SingleInstance later(data);
        QVERIFY(!later.claim());
        QVERIFY(handOverFromWorker(later, {}));
        QTRY_COMPARE(activated.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(data + QStringLiteral("/instance.lock")),
                                 2 * std::chrono::milliseconds(SingleInstance::kLockCheckInterval).count());
        QVERIFY(first.holdsLock());
    }

    // The real app launched twice: the second ends at once with 0 and the first brings its window up;
    // also when its data folder cannot be written (it then keeps its queue in memory).
    void appLaunchedTwiceRunsOnce_data() {
        QTest::addColumn<bool>("unwritable");
        QTest::newRow("data folder as usual") << false;
        QTest::newRow("data folder that cannot be written") << true;
    }
    void appLaunchedTwiceRunsOnce() {
        QFETCH(bool, unwritable);
        const QString binary = qEnvironmentVariable("QUILLMORA_APP_BINARY");
        if (binary.isEmpty()) {
            QSKIP("QUILLMORA_APP_BINARY is not set");
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home =
            dir.filePath(unwritable ? QStringLiteral("home-unwritable") : QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        env.insert(QStringLiteral("HOME"), home);
        if (unwritable) {
            QFile blocker(home + QStringLiteral("/.local"));  // a file where the data folders go
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("quillmora.host.info=true"));
        QProcess first;
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(binary, {});
        QVERIFY(first.waitForStarted());
        const QString data = home + QStringLiteral("/.local/share/") + host::kOrganization +
                             QLatin1Char('/') + host::kApplication;
        const QString socket = SingleInstance(data).socketPath();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 20000);
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(binary, {});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QByteArray output;
        QTRY_VERIFY2_WITH_TIMEOUT((output += first.readAll()).contains("A later launch asked for the window"),
                                  output.constData(), 10000);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(20000));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
