#pragma once

#include <qcoro/qcorotask.h>
#include <QHostAddress>
#include <QString>
#include <optional>

namespace quillmora {

// A loopback transfer through the receiver, as a camera would make it: connect, encryption (the
// certificate must be the receiver's own), login, passive data connection, a small file sent and its
// size checked. Says which step failed and why.
class FtpSelfTest {
public:
    enum class Step { Connect, Encryption, Login, DataConnection, Transfer };

    struct Result {
        std::optional<Step> failedAt;  // nothing: every step worked
        QString detail;                // the receiver's answer or the socket's error at the failed step
        bool encrypted = false;
    };

    struct Target {
        QHostAddress address;
        quint16 port = 0;
        QString user;
        QString password;
        bool encrypt = false;
        QString fingerprint;  // the SHA-256 fingerprint the receiver's certificate must have
    };

    static QCoro::Task<Result> run(Target target);
};

}  // namespace quillmora
