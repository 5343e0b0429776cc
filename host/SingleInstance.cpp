#include "host/SingleInstance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

namespace quillmora {

namespace {

Q_LOGGING_CATEGORY(lcHost, "quillmora.host")

constexpr quint32 kGreeting = 0x514D4931;  // "QMI1": a peer that speaks this hand-over
constexpr auto kReadWait = std::chrono::milliseconds(2000);

// In the user's runtime folder (0700, on Linux /run/user/UID), named after the data folder so that
// separate data folders (tests, a second profile) do not meet; short enough for a socket's address.
QString socketPathFor(const QString& dataFolder) {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        runtime = dataFolder;
    }
    const QByteArray digest =
        QCryptographicHash::hash(QDir(dataFolder).absolutePath().toUtf8(), QCryptographicHash::Sha256);
    return runtime + QStringLiteral("/quillmora-") + QString::fromLatin1(digest.toHex().left(16)) +
           QStringLiteral(".socket");
}

// Only the same user may hand a command line over.
bool peerIsThisUser(const QLocalSocket& socket) {
#ifdef SO_PEERCRED
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                   &length) != 0) {
        return false;
    }
    return credentials.uid == getuid();
#else
    Q_UNUSED(socket);
    return true;  // the socket's folder and mode keep others out
#endif
}

}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), dataFolder_(dataFolder), socketPath_(socketPathFor(dataFolder)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    QDir().mkpath(dataFolder_);
    lock_ = std::make_unique<QLockFile>(dataFolder_ + QStringLiteral("/instance.lock"));
    // Stale only when its holder is gone, however long it has run.
    lock_->setStaleLockTime(std::chrono::milliseconds(0));
    if (!lock_->tryLock()) {
        lock_.reset();
        return false;
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath_);  // left by a holder that died; the lock says it is ours
    if (!server_->listen(socketPath_)) {
        // Uploads go on; only a later launch cannot reach this one (it then says so and ends).
        qCWarning(lcHost, "Cannot listen for later launches at %s: %s", qPrintable(socketPath_),
                  qPrintable(server_->errorString()));
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return true;
}

void SingleInstance::onConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            qCWarning(lcHost, "Refused a hand-over from another user");
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            in.startTransaction();
            quint32 greeting = 0;
            QStringList arguments;
            in >> greeting >> arguments;
            if (!in.commitTransaction()) {
                return;  // more to come
            }
            if (greeting != kGreeting) {
                socket->abort();
                return;
            }
            socket->write("ok");
            socket->flush();
            socket->disconnectFromServer();
            qCInfo(lcHost, "A later launch asked for the window");
            Q_EMIT activationRequested(arguments);
        });
    }
}

bool SingleInstance::handOver(const QStringList& arguments, std::chrono::milliseconds patience) const {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(static_cast<int>(kReadWait.count()))) {
            QByteArray message;
            QDataStream out(&message, QIODevice::WriteOnly);
            out << kGreeting << arguments;
            socket.write(message);
            socket.flush();
            while (socket.bytesAvailable() < 2 &&
                   socket.waitForReadyRead(static_cast<int>(kReadWait.count()))) {
            }
            if (socket.read(2) == "ok") {
                return true;
            }
        }
        if (clock.elapsed() >= patience.count()) {
            return false;
        }
        QThread::msleep(100);
    }
}

}  // namespace quillmora
