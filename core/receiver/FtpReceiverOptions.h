#pragma once

#include <QHash>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <chrono>

#include "receiver/LoginThrottle.h"

namespace quillmora {

// How the receiver listens and whom it takes.
struct FtpReceiverOptions {
    enum class Encryption { Offered, Required };

    QHostAddress address;
    quint16 port = 2121;
    quint16 passiveFirst = 50000;
    quint16 passiveLast = 50099;
    Encryption encryption = Encryption::Offered;
    QSslCertificate certificate;
    QSslKey key;
    // The watch folder, as a local path.
    QString folder;
    // Each camera writes into a folder of its user name below the watch folder.
    bool folderPerCamera = false;
    // User name → password.
    QHash<QString, QString> passwords;

    int maxConnections = 20;
    int maxConnectionsPerAddress = 8;
    qint64 maxFileBytes = qint64(32) * 1024 * 1024 * 1024;
    std::chrono::milliseconds idleTimeout{std::chrono::minutes(5)};
    std::chrono::milliseconds loginTimeout{std::chrono::seconds(30)};
    // How long a passive data connection is waited for before the firewall is blamed.
    std::chrono::milliseconds dataTimeout{std::chrono::seconds(20)};
    // How long after a file's data connection closed the camera's control connection must stay: a
    // camera switched off mid-file closes both, and its half file must not become visible.
    std::chrono::milliseconds settleTime{std::chrono::milliseconds(250)};
    LoginThrottle::Limits throttle;
};

}  // namespace quillmora
