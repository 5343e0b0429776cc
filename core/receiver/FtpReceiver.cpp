/*
 * Listens for cameras, gives each accepted connection a session of its own, and decides which user
 * and password may log in and to which folder. start() stores the options that accept(), check()
 * and encryption() work from. sessions_ holds the live sessions and is what the connection limits
 * are counted on; a session leaves it when it ends or when stop() empties the set. Events from the
 * sessions and from the receiver itself all go out through event().
 */
#include "receiver/FtpReceiver.h"

#include <QDir>
#include <QRegularExpression>
#include <QSslSocket>

#include "receiver/FtpSession.h"
#include "receiver/SslTcpServer.h"
#include "receiver/TlsServerContext.h"

namespace quillmora {

namespace {

// Compares in time independent of where the texts differ.
bool sameSecret(const QByteArray& a, const QByteArray& b) {
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Differences only add up: for "abc" and "abd" the last step gives 0x63 ^ 0x64 = 0x07, and
        // no later byte could clear it.
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    // An empty expected password matches nothing, not even an empty answer.
    return difference == 0 && !a.isEmpty();
}

}  // namespace

FtpReceiver::FtpReceiver(QObject* parent) : QObject(parent), server_(new SslTcpServer(this)) {
    // Lets the event type travel through queued signal connections.
    qRegisterMetaType<ReceiverEvent>();
    connect(server_, &QTcpServer::newConnection, this, &FtpReceiver::accept);
}

FtpReceiver::~FtpReceiver() {
    stop();
}

bool FtpReceiver::anonymous(const QString& user) {
    return user.compare(QLatin1StringView("anonymous"), Qt::CaseInsensitive) == 0 ||
           user.compare(QLatin1StringView("ftp"), Qt::CaseInsensitive) == 0;
}

// The name can become a folder name in check(), so slashes and dots do not match. It must start
// with a letter or digit: "cam-1" passes, "-cam" does not.
bool FtpReceiver::validUser(const QString& user) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_-]{0,31}$"));
    // "anonymous" and "ftp" fit the pattern, so they are ruled out separately, in upper or lower
    // case.
    return pattern.match(user).hasMatch() && !anonymous(user);
}

std::optional<FtpReceiver::StartProblem> FtpReceiver::start(FtpReceiverOptions options) {
    // A running receiver is stopped first, and stays stopped when the new options are turned down.
    stop();
    if (options.folder.isEmpty() || !QDir(options.folder).exists()) {
        return StartProblem::NoFolder;
    }
    options_ = std::move(options);
    dataTls_ = canEncrypt() ? TlsServerContext::create(options_.certificate, options_.key) : nullptr;
    throttle_ = LoginThrottle(options_.throttle);
    server_->setMaxPendingConnections(options_.maxConnections);
    if (!server_->listen(options_.address, options_.port)) {
        switch (server_->serverError()) {
            case QAbstractSocket::AddressInUseError:
                return StartProblem::PortInUse;
            case QAbstractSocket::SocketAddressNotAvailableError:
                return StartProblem::AddressNotAvailable;
            case QAbstractSocket::SocketAccessError:
                return StartProblem::NoAccess;
            default:
                return StartProblem::Other;
        }
    }
    return std::nullopt;
}

void FtpReceiver::stop() {
    server_->close();
    // The set is emptied before the sessions are closed. If closing makes one report its end, the
    // handler in accept() no longer finds it, so the set is not changed during the loop and no
    // session is deleted twice.
    for (FtpSession* session : std::exchange(sessions_, {})) {
        session->close();
        session->deleteLater();
    }
}

bool FtpReceiver::running() const {
    return server_->isListening();
}

quint16 FtpReceiver::port() const {
    return server_->serverPort();
}

void FtpReceiver::addProbeAccount(const QString& user, const QString& password, const QString& folder) {
    probes_.insert(user, {password, folder});
}

void FtpReceiver::removeProbeAccount(const QString& user) {
    probes_.remove(user);
}

std::optional<FtpReceiver::Login> FtpReceiver::check(const QString& user, const QString& password) const {
    // Probe accounts come first, and a wrong password for one ends here: a configured user of the
    // same name is not tried.
    if (const auto probe = probes_.constFind(user); probe != probes_.constEnd()) {
        if (sameSecret(probe->first.toUtf8(), password.toUtf8())) {
            return Login{probe->second, {}, true};
        }
        return std::nullopt;
    }
    const auto known = options_.passwords.constFind(user);
    // An unknown user costs the same comparison as a wrong password.
    const QByteArray expected =
        known != options_.passwords.constEnd() ? known->toUtf8() : QByteArray(24, '\x01');
    // The lookup result is tested again because the filler bytes could themselves be sent as a
    // password; an unknown user is refused even then.
    if (!sameSecret(expected, password.toUtf8()) || known == options_.passwords.constEnd() ||
        !validUser(user)) {
        return std::nullopt;
    }
    // With a folder "/photos", user "cam1" gets "/photos/cam1" and the prefix "cam1/"; otherwise
    // all users share "/photos" with no prefix.
    if (options_.folderPerCamera) {
        return Login{QDir(options_.folder).filePath(user), user + QLatin1Char('/'), false};
    }
    return Login{options_.folder, {}, false};
}

QSslConfiguration FtpReceiver::encryption() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(options_.certificate);
    configuration.setPrivateKey(options_.key);
    // Cameras are not asked for a certificate; they identify themselves by user and password.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    return configuration;
}

void FtpReceiver::accept() {
    // One signal may stand for several waiting connections, so all of them are taken.
    while (QTcpSocket* incoming = server_->nextPendingConnection()) {
        auto* socket = qobject_cast<QSslSocket*>(incoming);
        const QHostAddress peer = incoming->peerAddress();
        int fromPeer = 0;
        for (const FtpSession* session : std::as_const(sessions_)) {
            // The tolerant comparison counts an IPv4 address and its IPv6-mapped form as the same
            // camera.
            fromPeer += session->peer().isEqual(peer, QHostAddress::TolerantConversion) ? 1 : 0;
        }
        const SteadyPoint now =
            std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::steady_clock::now());
        const bool locked = throttle_.lockedOut(peer.toString(), now);
        // The new connection is not in the set yet, hence >=: with a limit of 2 per address and
        // two sessions open, the third is refused. A lockout takes precedence in the answer and
        // the event.
        if (socket == nullptr || locked || sessions_.size() >= options_.maxConnections ||
            fromPeer >= options_.maxConnectionsPerAddress) {
            incoming->write(locked ? "421 Too many failed logins; try again later.\r\n"
                                   : "421 Too many connections; try again later.\r\n");
            incoming->disconnectFromHost();
            connect(incoming, &QAbstractSocket::disconnected, incoming, &QObject::deleteLater);
            Q_EMIT event(ReceiverEvent::about(
                ReceiverEvent::Kind::Refused, peer,
                locked ? ReceiverRefusal::LockedOut : ReceiverRefusal::TooManyConnections));
            continue;
        }
        auto* session = new FtpSession(socket, *this);
        sessions_.insert(session);
        connect(session, &FtpSession::event, this, &FtpReceiver::event);
        connect(session, &FtpSession::ended, this, [this, session] {
            // True only the first time, and only if stop() has not taken the session already, so a
            // session's end is reported and its deletion requested once.
            if (sessions_.remove(session)) {
                ReceiverEvent ended =
                    ReceiverEvent::about(ReceiverEvent::Kind::Disconnected, session->peer());
                ended.user = session->user();
                ended.probe = session->probe();
                Q_EMIT event(ended);
                session->deleteLater();
            }
        });
        Q_EMIT event(ReceiverEvent::about(ReceiverEvent::Kind::Connected, peer));
    }
}

}  // namespace quillmora
