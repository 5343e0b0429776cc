/*
 * Plays a camera against the receiver over real sockets, in the order a camera has to follow:
 * greeting, optional TLS, login, EPSV, STOR, then SIZE to compare what arrived. run() drives it
 * through command(), which sends one line and waits for its answer in replyOf(), and encrypt(),
 * which serves both the control and the data socket. The first unexpected code or socket error
 * ends the run and names the step.
 */
#include "receiver/FtpSelfTest.h"

#include "receiver/TlsIdentity.h"

#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcorosignal.h>

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringList>

namespace quillmora {

namespace {

using namespace std::chrono_literals;
// Applies to one wait, not to the whole test, so a slow run can last several times this long.
constexpr std::chrono::milliseconds kWait = 5s;

// One reply (the last line of a multi-line one): its code and text; code 0 when none came in time.
QCoro::Task<std::pair<int, QString>> replyOf(QSslSocket& socket) {
    // Lines such as "211-Features:" have no space in fourth place and are skipped until the
    // closing "211 End" arrives.
    for (;;) {
        while (!socket.canReadLine()) {
            if (!co_await qCoro(socket).waitForReadyRead(kWait)) {
                co_return std::pair{0, socket.errorString()};
            }
        }
        const QString line = QString::fromUtf8(socket.readLine()).trimmed();
        if (line.size() >= 4 && line[3] == QLatin1Char(' ')) {
            co_return std::pair{line.left(3).toInt(), line};
        }
        // trimmed() also takes a trailing space, so a reply without text shrinks to its three
        // digits.
        if (line.size() == 3) {
            co_return std::pair{line.toInt(), line};
        }
    }
}

QCoro::Task<std::pair<int, QString>> command(QSslSocket& socket, const QString& line) {
    socket.write(line.toUtf8() + "\r\n");
    co_return co_await replyOf(socket);
}

// Both ends must be ready for TLS: on the control socket after the 234 reply, on the data socket
// after the 150.
QCoro::Task<bool> encrypt(QSslSocket& socket, const QString& fingerprint) {
    QSslConfiguration configuration = socket.sslConfiguration();
    // Its certificate is self-signed: it is checked against the fingerprint instead.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.setSslConfiguration(configuration);
    socket.startClientEncryption();
    // The handshake runs asynchronously; asking first avoids waiting for a signal that has already
    // been emitted.
    if (!socket.isEncrypted()) {
        const auto done = co_await qCoro(&socket, &QSslSocket::encrypted, kWait);
        if (!done) {
            co_return false;
        }
    }
    // With peer verification off, a finished handshake proves nothing by itself; this comparison
    // decides.
    co_return TlsIdentity::fingerprintOf(socket.peerCertificate()) == fingerprint;
}

FtpSelfTest::Result failed(FtpSelfTest::Step step, const QString& detail, bool encrypted) {
    return {step, detail, encrypted};
}

}  // namespace

// The target is taken by value and the sockets live in the coroutine, so they outlast its
// suspensions and close on whichever return ends it.
QCoro::Task<FtpSelfTest::Result> FtpSelfTest::run(Target target) {
    QSslSocket control;
    if (!co_await qCoro(control).connectToHost(target.address, target.port, QIODevice::ReadWrite, kWait)) {
        co_return failed(Step::Connect, control.errorString(), false);
    }
    auto [code, text] = co_await replyOf(control);
    if (code != 220) {
        co_return failed(Step::Connect, text, false);
    }
    if (target.encrypt) {
        std::tie(code, text) = co_await command(control, QStringLiteral("AUTH TLS"));
        if (code != 234 || !co_await encrypt(control, target.fingerprint)) {
            co_return failed(Step::Encryption, code != 234 ? text : control.errorString(), false);
        }
    }
    std::tie(code, text) = co_await command(control, QStringLiteral("USER ") + target.user);
    // A 230 straight after USER would mean that no password is needed, so PASS is sent on 331
    // alone.
    if (code == 331) {
        std::tie(code, text) = co_await command(control, QStringLiteral("PASS ") + target.password);
    }
    if (code != 230) {
        co_return failed(Step::Login, text, target.encrypt);
    }
    if (target.encrypt) {
        co_await command(control, QStringLiteral("PBSZ 0"));
        std::tie(code, text) = co_await command(control, QStringLiteral("PROT P"));
        if (code != 200) {
            co_return failed(Step::Encryption, text, true);
        }
    }
    co_await command(control, QStringLiteral("TYPE I"));
    std::tie(code, text) = co_await command(control, QStringLiteral("EPSV"));
    // EPSV gives just a port: "(|||50012|)" yields 50012, and the address stays the control
    // connection's.
    static const QRegularExpression portPattern(QStringLiteral("\\(\\|\\|\\|(\\d+)\\|\\)"));
    const QRegularExpressionMatch match = portPattern.match(text);
    if (code != 229 || !match.hasMatch()) {
        co_return failed(Step::DataConnection, text, target.encrypt);
    }
    QSslSocket data;
    if (!co_await qCoro(data).connectToHost(target.address, static_cast<quint16>(match.captured(1).toUInt()),
                                            QIODevice::ReadWrite, kWait)) {
        co_return failed(Step::DataConnection, data.errorString(), target.encrypt);
    }
    std::tie(code, text) = co_await command(control, QStringLiteral("STOR quillmora-test.jpg"));
    if (code != 150) {
        co_return failed(Step::Transfer, text, target.encrypt);
    }
    // The session sends its 150 before it opens the channel with TLS, so the handshake cannot come
    // before STOR's answer.
    if (target.encrypt && !co_await encrypt(data, target.fingerprint)) {
        co_return failed(Step::DataConnection, data.errorString(), true);
    }
    // 65536 bytes, filled as 16384 random 32-bit words, so no uninitialized byte is sent.
    QByteArray payload(64 * 1024, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(payload.data()), payload.size() / 4);
    data.write(payload);
    // In stream mode the close marks the end of the file; Qt sends what is still buffered first.
    data.disconnectFromHost();
    if (data.state() != QAbstractSocket::UnconnectedState) {
        co_await qCoro(data).waitForDisconnected(kWait);
    }
    // The 226 comes after the receiver's settle time, during which the control connection has to
    // stay open.
    std::tie(code, text) = co_await replyOf(control);
    if (code != 226) {
        co_return failed(Step::Transfer, text, target.encrypt);
    }
    std::tie(code, text) = co_await command(control, QStringLiteral("SIZE quillmora-test.jpg"));
    // Skips the code and its space: "213 65536" gives 65536.
    if (code != 213 || text.mid(4).toLongLong() != payload.size()) {
        co_return failed(Step::Transfer, text, target.encrypt);
    }
    // The answers to the tidying up are read but not judged, as the transfer has already been
    // proven.
    co_await command(control, QStringLiteral("DELE quillmora-test.jpg"));
    co_await command(control, QStringLiteral("QUIT"));
    co_return Result{std::nullopt, {}, target.encrypt};
}

}  // namespace quillmora
