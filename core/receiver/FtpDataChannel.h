#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <memory>

#include "receiver/DataConnection.h"

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace quillmora {

class TlsServerContext;

// One data connection of a control connection: passive (the camera connects to a port of ours, and
// only the camera's own address is taken) or active (we connect to the camera's address, never to
// another). open() makes it and, with encryption, completes the handshake before ready().
class FtpDataChannel : public QObject {
    Q_OBJECT

public:
    enum class Problem { Timeout, TlsFailed, ConnectFailed };

    // A passive channel on a free port of [first, last] on `local`; null when none is free.
    static FtpDataChannel* listen(const QHostAddress& local, quint16 first, quint16 last,
                                  const QHostAddress& peer, std::chrono::milliseconds timeout,
                                  QObject* parent);
    static FtpDataChannel* connectTo(const QHostAddress& address, quint16 port,
                                     std::chrono::milliseconds timeout, QObject* parent);

    quint16 port() const { return port_; }
    bool passive() const { return server_ != nullptr; }
    // Starts (or waits for) the connection, encrypted when a context is given; ready() or failed()
    // follows once.
    void open(std::shared_ptr<TlsServerContext> encryption);
    DataConnection* connection() const { return connection_; }

Q_SIGNALS:
    void ready(quillmora::DataConnection* connection);
    void failed(quillmora::FtpDataChannel::Problem problem);

private:
    FtpDataChannel(std::chrono::milliseconds timeout, QObject* parent);
    void adopt(QTcpSocket* socket);
    void proceed();
    void fail(Problem problem);

    QTcpServer* server_ = nullptr;
    QHostAddress peer_;
    QHostAddress address_;
    quint16 port_ = 0;
    QPointer<DataConnection> connection_;
    QTcpSocket* connecting_ = nullptr;
    std::shared_ptr<TlsServerContext> encryption_;
    bool opened_ = false;
    bool done_ = false;
    QTimer* timeout_;
};

}  // namespace quillmora
