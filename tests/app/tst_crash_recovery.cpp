#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include "StandInServer.h"
#include "queue/UploadQueueDatabase.h"
#include "support/FileHash.h"
#include "support/TempTree.h"

using namespace quillmora;
using namespace quillmora::test;
using namespace quillmora::standin;

// The real uploader in a child process, killed with SIGKILL while items are queued, uploading and
// failed, then started again on the same queue file: every file must arrive exactly once, whole.
class TestCrashRecovery : public QObject {
    Q_OBJECT

    std::unique_ptr<TempTree> tree;
    std::unique_ptr<StandInServer> service;

    std::unique_ptr<QProcess> launch() {
        auto child = std::make_unique<QProcess>();
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QString::fromLocal8Bit(qgetenv("QUEUE_CHILD")),
                     {tree->filePath(QStringLiteral("data/queue.sqlite")),
                      tree->filePath(QStringLiteral("watch")), QString::fromStdString(service->baseUrl())});
        if (!child->waitForStarted(10000)) {
            return nullptr;
        }
        return child;
    }

    static bool waitFor(QProcess& child, const QByteArray& line, QByteArray* output = nullptr) {
        QByteArray seen;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            child.waitForReadyRead(200);
            seen += child.readAllStandardOutput();
            if (seen.contains(line)) {
                if (output) {
                    *output += seen;
                }
                return true;
            }
        }
        return false;
    }

    // The last count of offered files the child printed ("offered N"), -1 for none.
    static int lastOffered(const QByteArray& output) {
        int offered = -1;
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("offered ")) {
                offered = line.mid(8).toInt();
            }
        }
        return offered;
    }

    // Complete PUTs per file name.
    std::map<std::string, std::vector<RecordedRequest>> completePuts(const QStringList& paths) const {
        std::map<std::string, std::vector<RecordedRequest>> byName;
        for (const RecordedRequest& put : service->requestsTo("/upload/")) {
            for (const QString& path : paths) {
                const std::string name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toStdString();
                if (put.path.size() >= name.size() &&
                    put.path.compare(put.path.size() - name.size(), name.size(), name) == 0 &&
                    put.bodyLength == static_cast<uint64_t>(QFileInfo(path).size())) {
                    byName[name].push_back(put);
                }
            }
        }
        return byName;
    }

    // Ledger entries in the queue file, read as the next start would.
    int ledgerRows() const {
        int rows = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            db.setDatabaseName(tree->filePath(QStringLiteral("data/queue.sqlite")));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
            if (db.open()) {
                QSqlQuery count(db);
                if (count.exec(QStringLiteral("SELECT COUNT(*) FROM ledger")) && count.next()) {
                    rows = count.value(0).toInt();
                }
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return rows;
    }

private Q_SLOTS:
    void init() {
        tree = std::make_unique<TempTree>();
        tree->mkdir(QStringLiteral("watch"));
        StandInServer::Options options;
        options.storeDir = tree->filePath(QStringLiteral("store")).toStdString();
        service = std::make_unique<StandInServer>(options);
        QVERIFY(service->start() > 0);
    }
    void cleanup() { service.reset(); }

    void killedWithWorkInEveryStateThenRestartedDeliversEachFileOnce() {
        auto first = launch();
        QVERIFY(first);
        QVERIFY(waitFor(*first, "watching"));
        QTest::qWait(600);  // the baseline pass

        StandInRule slow;
        slow.method = "PUT";
        slow.pathPrefix = "/upload/";
        slow.throttleBytesPerSecond = 1'000'000;
        slow.times = -1;
        service->addRule(slow);
        StandInRule refuse;  // the first upload-URL request fails: that item waits for its retry
        refuse.pathPrefix = "/getuploadurl";
        refuse.status = 503;
        service->addRule(refuse);
        QStringList paths;
        for (int i = 0; i < 5; ++i) {
            // The third is the one under way at the kill: larger than what the sockets' buffers hold,
            // so that the kill really cuts its body (a body wholly handed to the kernel still arrives).
            paths << tree->write(QStringLiteral("watch/shot%1.jpg").arg(i), i == 2 ? 24'000'000 : 200'000 + i,
                                 char('a' + i));
            QTest::qWait(50);
        }
        // One PUT done, the next under way, the rest queued, one failed: then the power cord.
        QTRY_VERIFY_WITH_TIMEOUT(completePuts(paths).size() >= 1, 20000);
        // A PUT is recorded once its body has arrived; its upload-URL request at once.
        QTRY_VERIFY_WITH_TIMEOUT(service->requestsTo("/getuploadurl").size() >= 3, 20000);
        QTest::qWait(300);
        ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(5000));

        service->clearRules();
        auto second = launch();
        QVERIFY(second);
        QVERIFY(waitFor(*second, "watching"));
        // The failed item's retry comes 10 s after its failure.
        QTRY_COMPARE_WITH_TIMEOUT(completePuts(paths).size(), size_t(5), 40000);
        QTest::qWait(1500);
        const auto byName = completePuts(paths);
        for (const QString& path : std::as_const(paths)) {
            const std::string name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toStdString();
            QVERIFY2(byName.count(name) == 1, name.c_str());
            QVERIFY2(byName.at(name).size() == 1, name.c_str());
            QCOMPARE(QString::fromStdString(byName.at(name)[0].sha256), sha256Of(path));
        }
        second->kill();
        second->waitForFinished(5000);
    }

    // Killed five times while PUTs run, at other moments each time, then left to finish: every file
    // arrives and the stand-in holds no more objects than files (a PUT sent again goes to its kept URL,
    // where it replaces what an earlier one stored).
    void killedFiveTimesDuringPutsAddsNoCopies() {
        auto child = launch();
        QVERIFY(child);
        QVERIFY(waitFor(*child, "watching"));
        QTest::qWait(600);  // the baseline pass
        StandInRule slow;
        slow.method = "PUT";
        slow.pathPrefix = "/upload/";
        slow.throttleBytesPerSecond = 400'000;
        slow.times = -1;
        service->addRule(slow);
        QStringList paths;
        for (int i = 0; i < 4; ++i) {
            paths << tree->write(QStringLiteral("watch/round%1.jpg").arg(i), 600'000 + i, char('q' + i));
        }
        for (int round = 0; round < 5; ++round) {
            if (round > 0) {
                child = launch();
                QVERIFY(child);
                QVERIFY(waitFor(*child, "watching"));
            }
            QTRY_VERIFY_WITH_TIMEOUT(service->requestsTo("/getuploadurl").size() > 0, 20000);
            QTest::qWait(900 + 250 * round);  // mid-body, or just after one ended
            ::kill(static_cast<pid_t>(child->processId()), SIGKILL);
            QVERIFY(child->waitForFinished(5000));
        }
        service->clearRules();
        child = launch();
        QVERIFY(child);
        QVERIFY(waitFor(*child, "watching"));
        QTRY_COMPARE_WITH_TIMEOUT(completePuts(paths).size(), size_t(4), 60000);
        QTest::qWait(1500);
        QCOMPARE(service->objectCount("summer-gala-2026"), 4);
        child->kill();
        child->waitForFinished(5000);
    }

    // A run that ends while the data folder is full (here a crash: the hardest end) must not forget the
    // ledger of what it sent meanwhile: what the file did not take is in the journal in the runtime
    // folder, which the next start writes into the file. Nothing is offered or sent again. The folder
    // is a 4 MiB tmpfs in a mount namespace of the test's own, filled to the last byte.
    void runEndingWithTheDataFolderFullForgetsNothing() {
        const QString data = tree->filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data));
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", QFile::encodeName(data).constData(), "tmpfs", 0, "size=4m") != 0) {
            QSKIP("no mount namespace with a small file system of its own here (not root?)");
        }
        const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(data).constData(), MNT_DETACH); });
        const QString journal = UploadQueueDatabase::journalPathFor(data + QStringLiteral("/queue.sqlite"));
        auto first = launch();
        QVERIFY(first);
        QVERIFY(waitFor(*first, "watching"));
        QTest::qWait(600);  // the baseline pass

        {
            QFile filler(data + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(64 * 1024, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        QStringList paths;
        for (int i = 0; i < 4; ++i) {
            paths << tree->write(QStringLiteral("watch/full%1.jpg").arg(i), 100'000 + i, char('p' + i));
        }
        QTRY_COMPARE_WITH_TIMEOUT(completePuts(paths).size(), size_t(4), 20000);
        QTest::qWait(500);
        QCOMPARE(ledgerRows(), 0);  // nothing of it reached the file
        QVERIFY(QFile::exists(journal));
        ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(5000));

        QVERIFY(QFile::remove(data + QStringLiteral("/filler")));  // space freed
        auto second = launch();
        QVERIFY(second);
        QByteArray output;
        QVERIFY(waitFor(*second, "watching", &output));
        QTest::qWait(3000);
        output += second->readAllStandardOutput();
        QCOMPARE(lastOffered(output), 0);
        for (const auto& [name, puts] : completePuts(paths)) {
            QVERIFY2(puts.size() == 1, name.c_str());
        }
        QCOMPARE(ledgerRows(), 4);
        QVERIFY(!QFile::exists(journal));  // written into the file, then removed
        second->kill();
        second->waitForFinished(5000);
    }

    // The data folder full during a burst (the child's files may not grow): the photos still go, the
    // queue's commits fail and are written once the folder takes writes again, so a restart after
    // that sends none of them again.
    void fullDataFolderDuringABurstSendsNothingTwiceAfterARestart() {
        auto first = launch();
        QVERIFY(first);
        QVERIFY(waitFor(*first, "watching"));
        QTest::qWait(600);  // the baseline pass

        const auto pid = static_cast<pid_t>(first->processId());
        rlimit unlimited{};
        QCOMPARE(::prlimit(pid, RLIMIT_FSIZE, nullptr, &unlimited), 0);
        rlimit full = unlimited;
        full.rlim_cur = 1;
        QCOMPARE(::prlimit(pid, RLIMIT_FSIZE, &full, nullptr), 0);
        QStringList paths;
        for (int i = 0; i < 4; ++i) {
            paths << tree->write(QStringLiteral("watch/burst%1.jpg").arg(i), 100'000 + i, char('k' + i));
        }
        QTRY_COMPARE_WITH_TIMEOUT(completePuts(paths).size(), size_t(4), 20000);
        QTest::qWait(500);
        QCOMPARE(ledgerRows(), 0);  // nothing of the burst could be written

        QCOMPARE(::prlimit(pid, RLIMIT_FSIZE, &unlimited, nullptr), 0);
        // The queue tries again every 10 s.
        QTRY_COMPARE_WITH_TIMEOUT(ledgerRows(), 4, 20000);
        ::kill(pid, SIGKILL);
        QVERIFY(first->waitForFinished(5000));

        auto second = launch();
        QVERIFY(second);
        QVERIFY(waitFor(*second, "watching"));
        QTest::qWait(3000);
        for (const auto& [name, puts] : completePuts(paths)) {
            QVERIFY2(puts.size() == 1, name.c_str());
        }
        QCOMPARE(service->objectCount("summer-gala-2026"), 4);
        second->kill();
        second->waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestCrashRecovery)
#include "tst_crash_recovery.moc"
