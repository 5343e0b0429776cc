#include "receiver/SslTcpServer.h"

#include <QSslSocket>

namespace quillmora {

void SslTcpServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    addPendingConnection(socket);
}

}  // namespace quillmora
