#include "host/SingleInstance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include "common/PrivateFiles.h"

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

// Whether an app listens on the socket: only a live one accepts a connection.
bool answers(const QString& socketPath) {
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    const bool listening = probe.waitForConnected(500);
    probe.abort();
    return listening;
}

}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), dataFolder_(dataFolder), socketPath_(socketPathFor(dataFolder)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::lock() {
    PrivateFiles::ensureFolder(dataFolder_);
    auto lock = std::make_unique<QLockFile>(dataFolder_ + QStringLiteral("/instance.lock"));
    // Stale only when its holder is gone, however long it has run.
    lock->setStaleLockTime(std::chrono::milliseconds(0));
    if (lock->tryLock()) {
        lock_ = std::move(lock);
        return true;
    }
    if (lock->error() == QLockFile::LockFailedError) {
        return false;
    }
    if (!unwritableSaid_) {
        unwritableSaid_ = true;
        qCWarning(lcHost, "The lock in %s cannot be written; the app runs, kept single by its socket alone",
                  qPrintable(dataFolder_));
    }
    return true;
}

void SingleInstance::keepLock() {
    if (lock_ && QFileInfo::exists(dataFolder_ + QStringLiteral("/instance.lock"))) {
        return;
    }
    // A lock whose file is gone holds nothing; no other app can have made one since, as this one
    // answers on the socket, which every launch asks first.
    lock_.reset();
    if (lock() && lock_) {
        unwritableSaid_ = false;
        qCInfo(lcHost, "The lock in %s was taken again", qPrintable(dataFolder_));
    }
}

bool SingleInstance::claim() {
    // A running app answers, whatever became of its lock: its data folder may have been removed.
    if (answers(socketPath_)) {
        return false;
    }
    if (!lock()) {
        return false;
    }
    lockCheck_ = new QTimer(this);
    lockCheck_->setInterval(kLockCheckInterval);
    connect(lockCheck_, &QTimer::timeout, this, &SingleInstance::keepLock);
    lockCheck_->start();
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
