/*
 * Sets up one data connection, by listening or by connecting out, and hands it over with ready()
 * once it can be used. Both ways meet in adopt(), which wraps the socket, and proceed(), which
 * either finishes at once or starts the TLS handshake. A camera may connect to a listening channel
 * before open() is called; its connection is then held until open() goes on with it. One timer,
 * started by open(), covers the connecting and the handshake together.
 */
#include "receiver/FtpDataChannel.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <random>

#include "receiver/DataConnection.h"

namespace quillmora {

namespace {

// Its connections read straight from the kernel into the caller's buffer: a file's bytes are not
// copied once more through the socket's own buffer on their way to the disk.
class UnbufferedServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState,
                                         QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            delete socket;
            return;
        }
        // An override has to queue the socket itself, or nextPendingConnection() would not return
        // it.
        addPendingConnection(socket);
    }
};

}  // namespace

FtpDataChannel::FtpDataChannel(std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), timeout_(new QTimer(this)) {
    timeout_->setSingleShot(true);
    timeout_->setInterval(timeout);
    connect(timeout_, &QTimer::timeout, this, [this] { fail(Problem::Timeout); });
}

FtpDataChannel* FtpDataChannel::listen(const QHostAddress& local, quint16 first, quint16 last,
                                       const QHostAddress& peer, std::chrono::milliseconds timeout,
                                       QObject* parent) {
    auto* channel = new FtpDataChannel(timeout, parent);
    channel->server_ = new UnbufferedServer(channel);
    channel->peer_ = peer;
    // From a random place in the range: two cameras asking at once rarely try the same port first.
    const int count = last >= first ? last - first + 1 : 0;
    // An empty or reversed range gives a count of 0: the remainder is not taken, the loop does not
    // run and the caller gets null.
    const int start = count > 0 ? static_cast<int>(std::random_device{}() % static_cast<unsigned>(count)) : 0;
    for (int i = 0; i < count; ++i) {
        // Wraps around, so each port is tried once: for 50000 to 50009 and a start of 7, the order
        // is 50007, 50008, 50009, then 50000 to 50006.
        const auto port = static_cast<quint16>(first + (start + i) % count);
        if (channel->server_->listen(local, port)) {
            channel->port_ = port;
            connect(channel->server_, &QTcpServer::newConnection, channel, [channel] {
                while (QTcpSocket* socket = channel->server_->nextPendingConnection()) {
                    // A data connection from elsewhere would take the camera's file: not taken.
                    if (channel->connection_ ||
                        !socket->peerAddress().isEqual(channel->peer_, QHostAddress::TolerantConversion)) {
                        socket->abort();
                        socket->deleteLater();
                        continue;
                    }
                    channel->adopt(socket);
                    // One connection is enough, so no more are accepted. server_ itself is kept,
                    // as passive() depends on it.
                    channel->server_->close();
                }
            });
            return channel;
        }
    }
    delete channel;
    return nullptr;
}

FtpDataChannel* FtpDataChannel::connectTo(const QHostAddress& address, quint16 port,
                                          std::chrono::milliseconds timeout, QObject* parent) {
    auto* channel = new FtpDataChannel(timeout, parent);
    channel->address_ = address;
    channel->port_ = port;
    return channel;
}

void FtpDataChannel::adopt(QTcpSocket* socket) {
    connection_ = new DataConnection(socket, this);
    // Before open() it is not known whether to encrypt, and encryption_ is still null; going on
    // now would hand the connection over in the clear.
    if (opened_) {
        proceed();
    }
}

void FtpDataChannel::fail(Problem problem) {
    if (done_) {
        return;
    }
    done_ = true;
    timeout_->stop();
    Q_EMIT failed(problem);
}

void FtpDataChannel::open(std::shared_ptr<TlsServerContext> encryption) {
    if (opened_) {
        return;
    }
    opened_ = true;
    encryption_ = std::move(encryption);
    timeout_->start();
    if (server_) {
        if (connection_) {
            proceed();
        }
        return;
    }
    connecting_ = new QTcpSocket(this);
    connect(connecting_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (!connection_) {
            fail(Problem::ConnectFailed);
        }
    });
    connect(connecting_, &QAbstractSocket::connected, this, [this] {
        // Removes both handlers above, so an error later in the transfer is not taken for a failed
        // connect.
        connecting_->disconnect(this);
        adopt(std::exchange(connecting_, nullptr));
    });
    connecting_->connectToHost(address_, port_, QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void FtpDataChannel::proceed() {
    if (done_) {
        return;
    }
    if (!encryption_) {
        // Finished before the signal goes out: the timer must not report a timeout while the
        // transfer is running.
        done_ = true;
        timeout_->stop();
        Q_EMIT ready(connection_);
        return;
    }
    connect(connection_, &DataConnection::ready, this, [this] {
        done_ = true;
        timeout_->stop();
        Q_EMIT ready(connection_);
    });
    connect(connection_, &DataConnection::failed, this, [this] { fail(Problem::TlsFailed); });
    // Called after both handlers are connected, because it processes bytes already waiting and can
    // emit ready() or failed() before it returns.
    connection_->startTls(encryption_);
}

}  // namespace quillmora
