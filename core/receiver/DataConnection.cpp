/*
 * Carries bytes between a socket and its user, either as they are or through an OpenSSL session
 * that works on two memory buffers. Received TLS bytes are put into the read buffer, where the
 * handshake or read() takes them up. What OpenSSL wants to send stays in the write buffer until
 * flushTls() moves it to the socket. closedSent_ keeps closed() to one emission at most.
 */
#include "receiver/DataConnection.h"

#include <openssl/bio.h>
#include <openssl/ssl.h>

#include <QTcpSocket>

#include "receiver/TlsServerContext.h"

namespace quillmora {

DataConnection::DataConnection(QTcpSocket* socket, QObject* parent) : QObject(parent), socket_(socket) {
    socket_->setParent(this);
    connect(socket_, &QIODevice::readyRead, this, &DataConnection::socketReadable);
    connect(socket_, &QAbstractSocket::disconnected, this, &DataConnection::socketClosed);
}

DataConnection::~DataConnection() {
    if (ssl_ != nullptr) {
        SSL_free(ssl_);
    }
}

bool DataConnection::connected() const {
    return socket_->state() == QAbstractSocket::ConnectedState;
}

void DataConnection::startTls(const std::shared_ptr<TlsServerContext>& context) {
    context_ = context;
    ssl_ = SSL_new(context_->handle());
    // The session takes ownership of both buffers, so SSL_free() in the destructor releases them
    // too.
    SSL_set_bio(ssl_, BIO_new(BIO_s_mem()), BIO_new(BIO_s_mem()));
    SSL_set_accept_state(ssl_);
    // The camera's first bytes may have come before TLS was started, with their readyRead already
    // spent; without this call the handshake could wait forever.
    if (socket_->bytesAvailable() > 0) {
        socketReadable();
    }
}

void DataConnection::socketReadable() {
    if (ssl_ == nullptr) {
        Q_EMIT readyRead();
        return;
    }
    const QByteArray bytes = socket_->readAll();
    BIO_write(SSL_get_rbio(ssl_), bytes.constData(), static_cast<int>(bytes.size()));
    if (!handshaken_) {
        const int result = SSL_do_handshake(ssl_);
        flushTls();
        if (result != 1) {
            const int error = SSL_get_error(ssl_, result);
            // Wanting more bytes is normal between handshake steps; the next readyRead continues
            // from here.
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                Q_EMIT failed();
            }
            return;
        }
        handshaken_ = true;
        Q_EMIT ready();
    }
    // Also emitted right after the handshake, as its last bytes may have brought file data along.
    Q_EMIT readyRead();
}

qint64 DataConnection::read(char* data, qint64 max) {
    if (ssl_ == nullptr) {
        return std::max<qint64>(0, socket_->read(data, max));
    }
    if (!handshaken_ || ended_) {
        return 0;
    }
    const int got = SSL_read(ssl_, data, static_cast<int>(std::min<qint64>(max, 1 << 30)));
    if (got > 0) {
        return got;
    }
    const int error = SSL_get_error(ssl_, got);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
        flushTls();
        return 0;
    }
    if (error == SSL_ERROR_ZERO_RETURN) {
        SSL_shutdown(ssl_);  // ours in answer to the camera's close
        flushTls();
    }
    peerEnded();
    return 0;
}

void DataConnection::peerEnded() {
    if (ended_) {
        return;
    }
    ended_ = true;
    socket_->disconnectFromHost();
    // A socket that is already disconnected gives no further signal, so closed() is asked for here
    // as well. Queued, this call runs after read() has returned, and does nothing if closed() was
    // emitted meanwhile.
    QMetaObject::invokeMethod(this, &DataConnection::socketClosed, Qt::QueuedConnection);
}

void DataConnection::write(const QByteArray& data) {
    if (ssl_ == nullptr) {
        socket_->write(data);
        return;
    }
    if (!data.isEmpty()) {
        SSL_write(ssl_, data.constData(), static_cast<int>(data.size()));
    }
    flushTls();
}

void DataConnection::finish() {
    if (ssl_ != nullptr && handshaken_ && !ended_) {
        SSL_shutdown(ssl_);
        flushTls();
    }
    ended_ = true;
    socket_->disconnectFromHost();
}

void DataConnection::abort() {
    ended_ = true;
    // Set before the socket is aborted, since that can emit disconnected at once: an aborted
    // connection does not report closed().
    closedSent_ = true;
    socket_->abort();
}

void DataConnection::flushTls() {
    BIO* out = SSL_get_wbio(ssl_);
    char buffer[16384];
    // Emptied in pieces of the buffer's size: 40000 waiting bytes go out as 16384, 16384 and 7232.
    while (BIO_ctrl_pending(out) > 0) {
        const int n = BIO_read(out, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        socket_->write(buffer, n);
    }
}

void DataConnection::socketClosed() {
    if (closedSent_) {
        return;
    }
    closedSent_ = true;
    Q_EMIT closed();
}

}  // namespace quillmora
