// The receiver against real FTP clients nobody here wrote (curl, lftp, Python's ftplib) on loopback,
// and against what a stranger on the venue's network could try.
#include <signal.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "support/TaskResult.h"

#include "receiver/FtpReceiver.h"
#include "receiver/FtpSelfTest.h"
#include "receiver/ReceiverFolder.h"
#include "receiver/TlsIdentity.h"

using namespace quillmora;

namespace {

// The lftp mirror test spells this name out as the "A/" folder prefix and strips it with mid(2),
// so a name of another length breaks that test.
const QString kUser = QStringLiteral("A");
// This goes unescaped into the curl URL, the lftp login argument and a single-quoted Python
// string, so it must stay free of slashes, at signs, commas and quotes.
const QString kPassword = QStringLiteral("s3cret-Camera-Pass");

// Pseudo-random but repeatable: the same size and seed give the same bytes on each run, so a
// failed comparison can be reproduced. The + 1 keeps seed 0 from starting the generator at zero;
// it starts at 1 instead.
QByteArray randomBytes(qint64 size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (qint64 i = 0; i < size; ++i) {
        // One xorshift step. A zero state would stay zero for good, while a nonzero one never
        // becomes zero; the low byte of each state is the output.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<char>(x);
    }
    return bytes;
}

// Missing parent folders are made first, so callers can pass nested names such as
// DCIM/100CANON/IMG_0001.JPG. The file is closed on return, so a client process started afterwards
// reads all of it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file, so compare the result
// with content that is known not to be empty.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below `root`, hidden ones too, relative to it.
QStringList everything(const QString& root) {
    QStringList found;
    // Only files are listed: an empty folder left behind does not show. Hidden files are asked for
    // explicitly because the tests must notice unfinished uploads, whose names start with a dot.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found << QDir(root).relativeFilePath(it.next());
    }
    // Folder order depends on the file system; sorting lets callers compare the result with a
    // fixed list.
    found.sort();
    return found;
}

}  // namespace

// A test sets up its files, calls start() with options(), adjusted where needed, and then lets a
// client talk to the receiver. The receiver is created in the test's own thread, so clients run as
// separate processes and waiting is done by spinning an event loop, not by blocking.
class FtpReceiverTest : public QObject {
    Q_OBJECT

private:
    // Parent of the watch folders, the source folder, the "outside" folder and the identity file;
    // it is deleted with the test object.
    QTemporaryDir dir_;
    QString watch_;
    QString source_;
    // Empty between tests. url() and python() read the port from it without a check, so start()
    // has to come first.
    std::unique_ptr<FtpReceiver> receiver_;
    // Made once in initTestCase() and shared by the tests; options() dereferences it without a
    // check, which holds because a failed initTestCase() keeps the tests from running.
    std::optional<TlsIdentity> identity_;

    FtpReceiverOptions options(
        FtpReceiverOptions::Encryption encryption = FtpReceiverOptions::Encryption::Offered) {
        FtpReceiverOptions o;
        o.address = QHostAddress::LocalHost;
        // Port 0 lets the system pick a free port; the clients get the real number from
        // receiver_->port() after start().
        o.port = 0;
        o.passiveFirst = 42100;
        o.passiveLast = 42199;
        o.encryption = encryption;
        o.certificate = identity_->certificate;
        o.key = identity_->key;
        o.folder = watch_;
        o.passwords.insert(kUser, kPassword);
        // Failed logins are delayed by milliseconds only, or the twenty wrong guesses in the
        // lockout test would run into the time limit of python().
        o.throttle.delayPerFailure = std::chrono::milliseconds(1);
        o.throttle.longestDelay = std::chrono::milliseconds(5);
        o.dataTimeout = std::chrono::seconds(5);
        return o;
    }

    // An empty optional from the receiver's start() means success, anything else is the reason it
    // failed. The options are taken by value, so a test that passes its own variable can still
    // read it afterwards, as idleConnectionsAreCapped() does.
    void start(FtpReceiverOptions o) {
        receiver_ = std::make_unique<FtpReceiver>();
        QCOMPARE(receiver_->start(std::move(o)), std::nullopt);
    }

    QString url(const QString& scheme = QStringLiteral("ftp")) const {
        // The closing slash matters: curl -T then adds the local file's name, so /IMG_0001.JPG is
        // stored as IMG_0001.JPG.
        return QStringLiteral("%1://%2:%3@127.0.0.1:%4/")
            .arg(scheme, kUser, kPassword)
            .arg(receiver_->port());
    }

    // Runs a client while the receiver serves it; its exit code (-1 when it did not end in time).
    int runClient(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
                  int timeoutMs = 60000) {
        QProcess process;
        // Error text is merged into the output, so a failing client's own message appears in the
        // warnings and in what the caller gets.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForStarted()) {
            return -1;
        }
        QEventLoop loop;
        connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        // The loop is the timer's context object, so a timer still pending when this method
        // returns is dropped with the loop.
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        // A very short client may already have ended before finished was connected; entering the
        // loop then would wait for the full timeout.
        if (process.state() != QProcess::NotRunning) {
            // The receiver gets its socket events while this loop runs. Blocking in
            // waitForFinished() here would leave client and receiver waiting for each other.
            loop.exec();
        }
        // Still running here means that the timer, not the client, ended the loop.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            qWarning().noquote() << program << "did not end in time; it said:" << process.readAll();
            return -1;
        }
        const QByteArray out = process.readAll();
        if (output) {
            *output = out;
        }
        if (process.exitCode() != 0) {
            qWarning().noquote() << program << arguments.join(QLatin1Char(' ')) << "said:" << out;
        }
        // A client ended by a signal has no meaningful exit code, so it is reported as -1, like
        // one that did not start or timed out.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Runs a script against the receiver with PORT, USER and PASSWORD already defined and ftplib,
    // io and sys imported. An exception the script does not catch ends Python with a nonzero code.
    int python(const QString& script, QByteArray* output = nullptr) {
        const QString prelude = QStringLiteral(
                                    "import ftplib, io, sys\n"
                                    "PORT=%1\nUSER='%2'\nPASSWORD='%3'\n")
                                    .arg(receiver_->port())
                                    .arg(kUser, kPassword);
        // The script is appended after the placeholders are filled, so percent signs in it, as in
        // 'guess%d' % i, are left alone. The -u flag turns off output buffering, so what was
        // printed before a timeout is still captured.
        return runClient(QStringLiteral("python3"),
                         {QStringLiteral("-u"), QStringLiteral("-c"), prelude + script}, output, 20000);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        identity_ = TlsIdentity::create();
        QVERIFY(identity_);
        // A missing client fails the whole run here instead of skipping tests, so the suite cannot
        // pass without having exercised all three.
        for (const char* tool : {"curl", "lftp", "python3"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                QFAIL(qPrintable(QStringLiteral("%1 is missing (scripts/install-deps.sh installs it)")
                                     .arg(QLatin1StringView(tool))));
            }
        }
    }

    // Runs before each test and again before each data row, so rows of one test do not see each
    // other's files.
    void init() {
        // The folder is named after the data row, with spaces made underscores ("ftp passive"
        // gives watch-ftp_passive), or after the test function when there are no rows.
        watch_ = dir_.filePath(QStringLiteral("watch-%1")
                                   .arg(QTest::currentDataTag()
                                            ? QString::fromLatin1(QTest::currentDataTag())
                                                  .replace(QLatin1Char(' '), QLatin1Char('_'))
                                            : QString::fromLatin1(QTest::currentTestFunction())));
        // Rows of different tests can share a name: "ftps passive" exists for both curl and lftp
        // and leads to the same folder, so what the earlier test left has to go first.
        QDir(watch_).removeRecursively();
        QVERIFY(QDir().mkpath(watch_));
        source_ = dir_.filePath(QStringLiteral("source"));
        QDir(source_).removeRecursively();
        QVERIFY(QDir().mkpath(source_));
    }

    // Also runs after a failed test. The receiver is gone before init() empties folders for the
    // next one.
    void cleanup() { receiver_.reset(); }

    void curlSendsWholeFiles_data() {
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<bool>("required");
        QTest::newRow("ftp passive") << QStringList{} << false;
        // -P selects active mode: curl listens on the given address and the receiver opens the
        // data connection to it.
        QTest::newRow("ftp active") << QStringList{QStringLiteral("-P"), QStringLiteral("127.0.0.1")}
                                    << false;
        // --ssl-reqd makes curl fail instead of falling back to plain FTP; -k skips the
        // certificate check, since the certificate was made by this test run.
        QTest::newRow("ftps passive")
            << QStringList{QStringLiteral("--ssl-reqd"), QStringLiteral("-k")} << true;
        // FTPS in active mode goes through lftp below: curl 7.88 (Debian 12) lost its TLS layer on active
        // data connections (curl/curl#10669, fixed in 8.0).
    }

    void curlSendsWholeFiles() {
        QFETCH(QStringList, flags);
        QFETCH(bool, required);
        start(options(required ? FtpReceiverOptions::Encryption::Required
                               : FtpReceiverOptions::Encryption::Offered));
        QSignalSpy events(receiver_.get(), &FtpReceiver::event);
        // The odd 17 bytes make 3,145,745 in total, which is no multiple of a usual buffer size,
        // so a lost last partial block would show.
        const QByteArray photo = randomBytes(3 * 1024 * 1024 + 17, 1);
        writeFile(source_ + QStringLiteral("/IMG_0001.JPG"), photo);
        QCOMPARE(runClient(QStringLiteral("curl"), QStringList{QStringLiteral("-sS"), QStringLiteral("-T"),
                                                               source_ + QStringLiteral("/IMG_0001.JPG")}
                                                       << flags << url()),
                 0);
        // An exact list, hidden files included, also shows that no unfinished file stayed beside
        // the finished one.
        QCOMPARE(everything(watch_), QStringList{QStringLiteral("IMG_0001.JPG")});
        QCOMPARE(readFile(watch_ + QStringLiteral("/IMG_0001.JPG")), photo);
        // Events of other kinds are passed over, so without this flag the loop would also succeed
        // when no Received event came at all.
        bool received = false;
        for (const QList<QVariant>& args : events) {
            const auto event = args.first().value<ReceiverEvent>();
            if (event.kind == ReceiverEvent::Kind::Received) {
                QCOMPARE(event.path, QStringLiteral("IMG_0001.JPG"));
                QCOMPARE(event.bytes, photo.size());
                QCOMPARE(event.user, kUser);
                received = true;
            }
        }
        QVERIFY(received);
    }

    // curl gets no TLS option and so tries to log in unencrypted. It must end with an error, and
    // not even a hidden unfinished file may appear.
    void plainLoginRefusedWhenEncryptionIsRequired() {
        start(options(FtpReceiverOptions::Encryption::Required));
        writeFile(source_ + QStringLiteral("/a.jpg"), "x");
        QVERIFY(runClient(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("-T"),
                                                   source_ + QStringLiteral("/a.jpg"), url()}) != 0);
        QCOMPARE(everything(watch_), QStringList{});
    }

    void lftpMirrorsACardIntoTheCamerasFolder_data() {
        QTest::addColumn<QString>("passive");
        QTest::newRow("ftps passive") << QStringLiteral("on");
        QTest::newRow("ftps active") << QStringLiteral("off");
    }

    void lftpMirrorsACardIntoTheCamerasFolder() {
        QFETCH(QString, passive);
        FtpReceiverOptions o = options(FtpReceiverOptions::Encryption::Required);
        // Uploads then land in a subfolder named after the login, which is why each expected name
        // starts with "A/".
        o.folderPerCamera = true;
        start(o);
        QStringList expected;
        for (int folder = 100; folder <= 101; ++folder) {
            for (int n = 1; n <= 3; ++n) {
                // The number is padded to four digits: folder 100 and n = 1 give
                // DCIM/100CANON/IMG_0001.JPG.
                const QString name =
                    QStringLiteral("DCIM/%1CANON/IMG_%2.JPG").arg(folder).arg(n, 4, 10, QLatin1Char('0'));
                // Seeds run from 1001 to 1013 without repeats, so no two of the six files hold the
                // same bytes and swapped contents would be noticed.
                writeFile(source_ + QLatin1Char('/') + name, randomBytes(200000 + n, folder * 10 + n));
                expected << QStringLiteral("A/") + name;
            }
        }
        expected.sort();
        // Both the control and the data connections must be encrypted. mirror -R uploads,
        // --no-perms keeps lftp from setting permissions on the server, and the low retry limit
        // makes a refusal end the client quickly.
        const QString commands =
            QStringLiteral(
                "set ftp:ssl-force true; set ftp:ssl-protect-data true; set ssl:verify-certificate no; "
                "set ftp:passive-mode %2; set net:max-retries 1; mirror -R --no-perms %1/DCIM /DCIM; quit")
                .arg(source_, passive);
        QCOMPARE(
            runClient(QStringLiteral("lftp"), {QStringLiteral("-u"), kUser + QLatin1Char(',') + kPassword,
                                               QStringLiteral("-p"), QString::number(receiver_->port()),
                                               QStringLiteral("-e"), commands, QStringLiteral("127.0.0.1")}),
            0);
        QCOMPARE(everything(watch_), expected);
        for (const QString& name : expected) {
            // Sizes are compared first because a size mismatch reads better than a dump of bytes.
            // mid(2) cuts off "A/" to get back to the source name.
            QCOMPARE(readFile(watch_ + QLatin1Char('/') + name).size(),
                     readFile(source_ + QLatin1Char('/') + name.mid(2)).size());
            QCOMPARE(readFile(watch_ + QLatin1Char('/') + name),
                     readFile(source_ + QLatin1Char('/') + name.mid(2)));
        }
    }

    // The camera switched off mid-file: nothing shows; sent again (from the start or carried on), the
    // file shows once, whole.
    void aCutLeavesNothingVisibleAndTheRetryGoesOnce_data() {
        QTest::addColumn<QString>("again");
        QTest::newRow("curl from the start") << QStringLiteral("curl");
        QTest::newRow("lftp carries on with APPE") << QStringLiteral("lftp");
    }

    void aCutLeavesNothingVisibleAndTheRetryGoesOnce() {
        QFETCH(QString, again);
        start(options());
        // At the 1 MB per second set below, 4 MiB take about four seconds, which leaves ample time
        // to end curl once half a megabyte has arrived.
        const QByteArray video = randomBytes(4 * 1024 * 1024, 7);
        const QString local = source_ + QStringLiteral("/MVI_0001.MP4");
        writeFile(local, video);
        QSignalSpy events(receiver_.get(), &FtpReceiver::event);
        // runClient() would wait for the end; this client has to be stopped while it is still
        // sending.
        QProcess slow;
        slow.start(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("--limit-rate"),
                                            QStringLiteral("1M"), QStringLiteral("-T"), local, url()});
        QVERIFY(slow.waitForStarted());
        // The file's name is not assumed: whatever appears first in the folder is measured until
        // it passes 512 KiB. The macro runs the event loop between tries, so the receiver goes on
        // receiving.
        QTRY_VERIFY_WITH_TIMEOUT(
            !everything(watch_).isEmpty() &&
                QFileInfo(watch_ + QLatin1Char('/') + everything(watch_).first()).size() > 512 * 1024,
            10000);
        ::kill(static_cast<pid_t>(slow.processId()), SIGKILL);
        QVERIFY(slow.waitForFinished());
        // Gives the receiver time, with events running, to notice the broken connections and
        // settle what it keeps.
        QTest::qWait(600);
        // Hidden (the scanner passes hidden files by) and never under the file's own name.
        const QStringList left = everything(watch_);
        QCOMPARE(left.size(), 1);
        QVERIFY(left.first().startsWith(QLatin1Char('.')));
        QVERIFY(!QFileInfo::exists(watch_ + QStringLiteral("/MVI_0001.MP4")));

        if (again == QLatin1StringView("curl")) {
            QCOMPARE(runClient(QStringLiteral("curl"),
                               {QStringLiteral("-sS"), QStringLiteral("-T"), local, url()}),
                     0);
        } else {
            // put -c asks for the remote size and sends only the rest. With rest-stor off, lftp
            // does so with APPE instead of REST and STOR, so the receiver must join the new bytes
            // to the hidden file it kept.
            const QString commands = QStringLiteral(
                                         "set ftp:rest-stor false; set ssl:verify-certificate no; set "
                                         "net:max-retries 1; put -c %1 -o MVI_0001.MP4; quit")
                                         .arg(local);
            QCOMPARE(runClient(QStringLiteral("lftp"),
                               {QStringLiteral("-u"), kUser + QLatin1Char(',') + kPassword,
                                QStringLiteral("-p"), QString::number(receiver_->port()),
                                QStringLiteral("-e"), commands, QStringLiteral("127.0.0.1")}),
                     0);
        }
        // One visible name and nothing else: the unfinished file from the first attempt must be
        // gone, whichever way the retry went.
        QCOMPARE(everything(watch_), QStringList{QStringLiteral("MVI_0001.MP4")});
        QCOMPARE(readFile(watch_ + QStringLiteral("/MVI_0001.MP4")), video);
        // The spy has been listening since before the first attempt, so a Received event for the
        // cut upload would make this 2.
        int received = 0;
        for (const QList<QVariant>& args : events) {
            received += args.first().value<ReceiverEvent>().kind == ReceiverEvent::Kind::Received ? 1 : 0;
        }
        QCOMPARE(received, 1);
    }

    // A client ended while sending closes the data connection, then the control one a moment later:
    // the half file must not show as if it had come whole.
    void aClientEndingMidFileLeavesNothingVisible() {
        start(options());
        // In FTP's stream mode, closing the data connection is also how a complete file ends, so
        // that alone does not tell the receiver that the file is short. The script then drops the
        // control connection after 0.1 s, without reading the reply or sending QUIT.
        QCOMPARE(python(QStringLiteral(
                     "import time\n"
                     "f = ftplib.FTP()\n"
                     "f.connect('127.0.0.1', PORT)\n"
                     "f.login(USER, PASSWORD)\n"
                     "f.voidcmd('TYPE I')\n"
                     "conn = f.transfercmd('STOR half.jpg')\n"
                     "conn.sendall(b'x' * 100000)\n"
                     "conn.close()\n"
                     "time.sleep(0.1)\n"
                     "f.sock.close()\n")),
                 0);
        // Long enough for a delayed rename to happen, so a file that appears late is caught too.
        // Only the visible name is checked; a hidden remainder is allowed.
        QTest::qWait(600);
        QVERIFY(!QFileInfo::exists(watch_ + QStringLiteral("/half.jpg")));
    }

    void pythonFtpTlsListsAndSends() {
        start(options(FtpReceiverOptions::Encryption::Required));
        QByteArray output;
        // ftplib encrypts the login by itself, but data connections only after prot_p(); without
        // that call the listing and both uploads would go in the clear to a receiver that requires
        // encryption.
        QCOMPARE(
            python(QStringLiteral("f = ftplib.FTP_TLS(timeout=10)\n"
                                  "f.connect('127.0.0.1', PORT)\n"
                                  "f.login(USER, PASSWORD)\n"
                                  "f.prot_p()\n"
                                  "f.mkd('DCIM')\n"
                                  "f.cwd('DCIM')\n"
                                  "f.storbinary('STOR DSC_0001.NEF', io.BytesIO(b'n' * 100000))\n"
                                  "f.storbinary('STOR DSC_0002.JPG', io.BytesIO(b'j' * 5000))\n"
                                  "print(sorted((n, int(fa['size']), fa['type']) for n, fa in f.mlsd()))\n"
                                  "print(f.size('DSC_0001.NEF'), f.pwd())\n"
                                  "f.rename('DSC_0002.JPG', 'DSC_0003.JPG')\n"
                                  "f.quit()\n"),
                   &output),
            0);
        // The listing is printed before the rename, so it still shows DSC_0002.JPG, while the
        // check on disk below expects DSC_0003.JPG.
        QVERIFY2(output.contains("[('DSC_0001.NEF', 100000, 'file'), ('DSC_0002.JPG', 5000, 'file')]"),
                 output);
        // pwd() has to give the path as seen from the watch folder, not the real path on this
        // machine.
        QVERIFY2(output.contains("100000 /DCIM"), output);
        QCOMPARE(everything(watch_),
                 (QStringList{QStringLiteral("DCIM/DSC_0001.NEF"), QStringLiteral("DCIM/DSC_0003.JPG")}));
    }

    // What a stranger on the venue's network could try; each answer is a refusal and nothing lands
    // outside the folder.
    void attacksAreRefused_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QByteArray>("answer");
        const QString login =
            QStringLiteral("f = ftplib.FTP()\nf.connect('127.0.0.1', PORT)\nf.login(USER, PASSWORD)\n");
        // Prints "stored" or "refused" followed by the server's reply. The reply starts with its
        // code, so a row can ask for "refused 553".
        const QString store = QStringLiteral(
            "try:\n    f.storbinary('STOR %1', io.BytesIO(b'evil'))\n    print('stored')\n"
            "except ftplib.all_errors as e:\n    print('refused', e)\n");
        QTest::newRow("dot dot") << login + store.arg(QStringLiteral("../escaped.jpg"))
                                 << QByteArray("refused 553");
        // Enters a, leaves it again and then climbs one more level, so a check of the first path
        // component alone would miss it.
        QTest::newRow("dot dot deep")
            << login + store.arg(QStringLiteral("a/../../escaped.jpg")) << QByteArray("refused 553");
        QTest::newRow("absolute") << login + store.arg(QStringLiteral("/../outside/escaped.jpg"))
                                  << QByteArray("refused 553");
        // Any 55x code is accepted here; the row only fixes that the upload is turned down.
        QTest::newRow("through a link")
            << login + store.arg(QStringLiteral("link/escaped.jpg")) << QByteArray("refused 55");
        QTest::newRow("hidden name") << login + store.arg(QStringLiteral(".escaped.jpg"))
                                     << QByteArray("refused 553");
        QTest::newRow("cwd through a link")
            << login + QStringLiteral(
                           "try:\n    f.cwd('link')\n    print('moved')\nexcept ftplib.all_errors as e:\n    "
                           "print('refused', e)\n")
            << QByteArray("refused 550");
        QTest::newRow("anonymous") << QStringLiteral(
                                          "f = ftplib.FTP()\nf.connect('127.0.0.1', PORT)\n"
                                          "try:\n    f.login('anonymous', 'guest@')\n    print('in')\nexcept "
                                          "ftplib.all_errors as e:\n    print('refused', e)\n")
                                   << QByteArray("refused 530");
        // The last two numbers are the port, 200 * 256 + 1 = 51201, an ordinary high one, so the
        // foreign address is the only reason for the refusal.
        QTest::newRow("active to another address")
            << login + QStringLiteral(
                           "try:\n    f.sendcmd('PORT 10,1,2,3,200,1')\n    print('set')\nexcept "
                           "ftplib.all_errors as e:\n    print('refused', e)\n")
            << QByteArray("refused 504");
        // Here the address is the client's own and port 25, below 1024, is the reason for the
        // refusal.
        QTest::newRow("active to a system port")
            << login + QStringLiteral(
                           "try:\n    f.sendcmd('EPRT |1|127.0.0.1|25|')\n    print('set')\nexcept "
                           "ftplib.all_errors as e:\n    print('refused', e)\n")
            << QByteArray("refused 504");
        QTest::newRow("removing a file it did not send")
            << login + QStringLiteral(
                           "try:\n    f.delete('mine.jpg')\n    print('removed')\nexcept ftplib.all_errors "
                           "as e:\n    print('refused', e)\n")
            << QByteArray("refused 550");
        // The one row that expects success: the upload is accepted, and the test then checks that
        // keep.jpg behind the link still has its old content.
        QTest::newRow("overwriting through a file link")
            << login + store.arg(QStringLiteral("linked.jpg")) << QByteArray("stored");
    }

    void attacksAreRefused() {
        QFETCH(QString, script);
        QFETCH(QByteArray, answer);
        const QString outside = dir_.filePath(QStringLiteral("outside"));
        QDir(outside).removeRecursively();
        QVERIFY(QDir().mkpath(outside));
        writeFile(outside + QStringLiteral("/keep.jpg"), "outside");
        // The links and mine.jpg are in place before the receiver starts, so they count as files
        // no client sent.
        QVERIFY(QFile::link(outside, watch_ + QStringLiteral("/link")));
        QVERIFY(QFile::link(outside + QStringLiteral("/keep.jpg"), watch_ + QStringLiteral("/linked.jpg")));
        writeFile(watch_ + QStringLiteral("/mine.jpg"), "the photographer's");
        start(options());
        QByteArray output;
        // The scripts catch FTP errors themselves, so the exit code is 0 for a refusal as well;
        // other exceptions fail here.
        QCOMPARE(python(script, &output), 0);
        QVERIFY2(output.contains(answer), output);
        // These checks run for every row, whatever the reply was: a refusal that still wrote
        // something would fail.
        QCOMPARE(everything(outside), QStringList{QStringLiteral("keep.jpg")});
        QCOMPARE(readFile(outside + QStringLiteral("/keep.jpg")), QByteArray("outside"));
        QCOMPARE(readFile(watch_ + QStringLiteral("/mine.jpg")), QByteArray("the photographer's"));
        // The watch folder's parent is dir_, which is where "../escaped.jpg" would have landed.
        QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("escaped.jpg"))));
    }

    void repeatedWrongPasswordsLockTheAddressOut() {
        start(options());
        QSignalSpy events(receiver_.get(), &FtpReceiver::event);
        QByteArray output;
        // Each guess uses a new connection, so the failures have to be counted per address. The
        // right password is tried last, to show that a lockout holds for it too.
        QCOMPARE(python(QStringLiteral("answers = []\n"
                                       "for i in range(20):\n"
                                       "    try:\n"
                                       "        f = ftplib.FTP()\n"
                                       "        f.connect('127.0.0.1', PORT)\n"
                                       "        f.login(USER, 'guess%d' % i)\n"
                                       "        answers.append('in')\n"
                                       "    except ftplib.all_errors as e:\n"
                                       "        answers.append(str(e)[:3])\n"
                                       "try:\n"
                                       "    f = ftplib.FTP()\n"
                                       "    f.connect('127.0.0.1', PORT)\n"
                                       "    f.login(USER, PASSWORD)\n"
                                       "    answers.append('right password in')\n"
                                       "except ftplib.all_errors as e:\n"
                                       "    answers.append('right password ' + str(e)[:3])\n"
                                       "print(' '.join(answers))\n"),
                        &output),
                 0);
        // Five guesses get the normal 530 for a wrong login; from the sixth on the answer is 421.
        QVERIFY2(output.startsWith("530 530 530 530 530 421"), output);
        QVERIFY2(output.trimmed().endsWith("right password 421"), output);
        QVERIFY(!output.contains(" in"));
        int lockedOut = 0;
        for (const QList<QVariant>& args : events) {
            lockedOut += args.first().value<ReceiverEvent>().refusal == ReceiverRefusal::LockedOut ? 1 : 0;
        }
        // After five plain refusals, 15 of the 20 guesses remain, and the try with the right
        // password makes 16, so 15 leaves room for one.
        QVERIFY(lockedOut >= 15);
    }

    void idleConnectionsAreCapped() {
        FtpReceiverOptions o = options();
        // Well below the 50 sockets opened next. The last check also needs this total to be no
        // lower than the limit per address, or the total would decide the count.
        o.maxConnections = 10;
        start(o);
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < 50; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(QHostAddress::LocalHost, receiver_->port());
        }
        // peek() leaves the greeting in the socket, so repeated polling counts the same sockets
        // again; read() would count each only once.
        auto count = [&](const char* code) {
            int n = 0;
            for (const auto& socket : sockets) {
                n += socket->peek(3) == code ? 1 : 0;
            }
            return n;
        };
        // Each of the 50 must get an answer, either the welcome 220 or the refusal 421; a
        // connection left without a reply makes this time out.
        QTRY_COMPARE_WITH_TIMEOUT(count("220") + count("421"), 50, 10000);
        // All sockets come from one address, so the limit per address decides how many are let in.
        QCOMPARE(count("220"), o.maxConnectionsPerAddress);
    }

    void staleUnfinishedFilesAreCleared() {
        writeFile(watch_ + QStringLiteral("/DCIM/.IMG_1.JPG.quillmora-part"), "half");
        writeFile(watch_ + QStringLiteral("/.IMG_2.JPG.quillmora-part"), "fresh half");
        writeFile(watch_ + QStringLiteral("/IMG_3.JPG"), "whole");
        QFile old(watch_ + QStringLiteral("/DCIM/.IMG_1.JPG.quillmora-part"));
        QVERIFY(old.open(QIODevice::ReadWrite));
        // Two days back is 48 hours, past the 24-hour limit passed below. The other unfinished
        // file keeps its fresh time and has to stay.
        QVERIFY(
            old.setFileTime(QDateTime::currentDateTimeUtc().addDays(-2), QFileDevice::FileModificationTime));
        old.close();
        // No receiver runs here; the clean-up is called directly, with the age in seconds
        // (86,400). The old file lies in DCIM, so the call must go into subfolders.
        ReceiverFolder(QFile::encodeName(watch_)).removeStaleParts(24 * 3600);
        QCOMPARE(everything(watch_),
                 (QStringList{QStringLiteral(".IMG_2.JPG.quillmora-part"), QStringLiteral("IMG_3.JPG")}));
    }

    void pathsNeverClimbAboveTheFolder_data() {
        // The client's current folder, as a list of names counted from the watch folder; an empty
        // list is the watch folder itself.
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected");  // "-" when refused
        QTest::newRow("relative") << QStringList{QStringLiteral("DCIM")} << QStringLiteral("100CANON/a.jpg")
                                  << QStringLiteral("/DCIM/100CANON/a.jpg");
        // A leading slash starts again at the watch folder and ignores the current one, so this
        // names a file inside it and not the system's.
        QTest::newRow("absolute is the folder's")
            << QStringList{QStringLiteral("DCIM")} << QStringLiteral("/etc/passwd")
            << QStringLiteral("/etc/passwd");
        QTest::newRow("up inside") << QStringList{QStringLiteral("DCIM")} << QStringLiteral("../b.jpg")
                                   << QStringLiteral("/b.jpg");
        // The first ".." leaves DCIM for the top, the second would leave the watch folder; that is
        // refused, not cut off at the top.
        QTest::newRow("up above") << QStringList{QStringLiteral("DCIM")} << QStringLiteral("../../b.jpg")
                                  << QStringLiteral("-");
        QTest::newRow("root up") << QStringList{} << QStringLiteral("/..") << QStringLiteral("-");
        QTest::newRow("nul") << QStringList{} << QStringLiteral("a") + QChar(0) + QStringLiteral("b")
                             << QStringLiteral("-");
        // One name of 300 characters, longer than the 255 bytes that common Linux file systems
        // take.
        QTest::newRow("too long") << QStringList{} << QString(300, QLatin1Char('x')) << QStringLiteral("-");
        QTest::newRow("dots and slashes")
            << QStringList{} << QStringLiteral("./a//./b/") << QStringLiteral("/a/b");
    }

    void pathsNeverClimbAboveTheFolder() {
        QFETCH(QStringList, current);
        QFETCH(QString, argument);
        QFETCH(QString, expected);
        const std::optional<QStringList> path = ReceiverFolder::resolve(current, argument);
        // The rows' resolved paths start with a slash, so "-" cannot be mistaken for one.
        QCOMPARE(path ? ReceiverFolder::shown(*path) : QStringLiteral("-"), expected);
    }

    // The test from this laptop names the step that failed.
    void selfTestSaysWhichStepFailed_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<int>("failedAt");  // -1: every step worked
        QTest::newRow("all good") << kPassword << QString() << -1;
        // Login data is right and only the expected fingerprint differs, so the self-test has to
        // stop at the encryption step.
        QTest::newRow("another certificate") << kPassword << QStringLiteral("AB:CD") << int(FtpSelfTest::Step::Encryption);
        QTest::newRow("wrong password") << QStringLiteral("nope") << QString() << int(FtpSelfTest::Step::Login);
    }

    void selfTestSaysWhichStepFailed() {
        QFETCH(QString, password);
        QFETCH(QString, fingerprint);
        QFETCH(int, failedAt);
        start(options(FtpReceiverOptions::Encryption::Required));
        FtpSelfTest::Target target;
        target.address = QHostAddress::LocalHost;
        target.port = receiver_->port();
        target.user = kUser;
        target.password = password;
        target.encrypt = true;
        // An empty fingerprint in the row stands for the receiver's real one, which is not known
        // yet when the rows are built.
        target.fingerprint = fingerprint.isEmpty() ? identity_->fingerprint() : fingerprint;
        const auto result = test::wait(FtpSelfTest::run(target));
        // A step that fails is still a completed run: ok() holds in all rows, and the step is read
        // from failedAt.
        QVERIFY(result.ok());
        QCOMPARE(result.value->failedAt ? int(*result.value->failedAt) : -1, failedAt);
        // The test's file is removed again.
        QCOMPARE(everything(watch_), QStringList{});
    }

    void identityIsKeptAndReused() {
        const QString path = dir_.filePath(QStringLiteral("identity.pem"));
        const std::optional<TlsIdentity> first = TlsIdentity::loadOrCreate(path);
        QVERIFY(first);
        // The identity includes a private key, so neither the group nor others may have read
        // permission.
        QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        const std::optional<TlsIdentity> second = TlsIdentity::loadOrCreate(path);
        QVERIFY(second);
        QCOMPARE(second->fingerprint(), first->fingerprint());
        // 32 bytes as two hex digits each, with a separator between neighbours: 64 + 31 = 95
        // characters.
        QCOMPARE(first->fingerprint().size(), 32 * 3 - 1);
    }
};

// Sets up an application object without a GUI: the sockets, timers and processes get their event
// loop, and no display is needed.
QTEST_GUILESS_MAIN(FtpReceiverTest)
#include "tst_ftp_receiver.moc"
