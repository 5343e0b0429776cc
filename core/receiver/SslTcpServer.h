#pragma once

#include <QTcpServer>

namespace quillmora {

// The control connections' listener: each is a QSslSocket still in the clear, encrypted on AUTH TLS.
class SslTcpServer : public QTcpServer {
    Q_OBJECT

public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override;
};

}  // namespace quillmora
