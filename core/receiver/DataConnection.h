#pragma once

#include <QByteArray>
#include <QObject>
#include <memory>

class QTcpSocket;
struct ssl_st;

namespace quillmora {

class TlsServerContext;

// A data connection's bytes, in the clear or through TLS as the server (OpenSSL on memory buffers
// over the socket). A TLS close from the camera is answered with ours, as clients such as Python's
// ftplib wait for it before they read the transfer's answer.
class DataConnection : public QObject {
    Q_OBJECT

public:
    // Takes the connected socket.
    DataConnection(QTcpSocket* socket, QObject* parent);
    ~DataConnection() override;

    // Starts the handshake; ready() or failed() follows.
    void startTls(const std::shared_ptr<TlsServerContext>& context);
    // Up to `max` bytes that came; 0 when none are waiting.
    qint64 read(char* data, qint64 max);
    void write(const QByteArray& data);
    // Sends what is left, closes (TLS first), then closed().
    void finish();
    void abort();
    bool connected() const;

Q_SIGNALS:
    void ready();
    void readyRead();
    // The other side ended it (and everything it sent has been read), or finish() completed.
    void closed();
    void failed();

private:
    void socketReadable();
    void socketClosed();
    void flushTls();
    void peerEnded();

    QTcpSocket* socket_;
    std::shared_ptr<TlsServerContext> context_;
    ssl_st* ssl_ = nullptr;
    bool handshaken_ = false;
    bool ended_ = false;
    bool closedSent_ = false;
};

}  // namespace quillmora
