#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSslConfiguration>
#include <optional>

#include "receiver/FtpReceiverOptions.h"
#include "receiver/LoginThrottle.h"
#include "receiver/ReceiverEvent.h"

namespace quillmora {

class SslTcpServer;
class FtpSession;
class TlsServerContext;

// The built-in FTP/FTPS receiver: cameras log in with a user and password of their own and their
// files land in the watch folder (each written hidden and shown when whole). Lives on one thread (the
// app gives it its own); every call and signal on that thread.
class FtpReceiver : public QObject {
    Q_OBJECT

public:
    enum class StartProblem { AddressNotAvailable, PortInUse, NoAccess, NoFolder, Other };

    // Where a login writes.
    struct Login {
        QString folder;  // local path of the login's folder
        QString prefix;  // that folder below the watch folder: "" or "A/"
        bool probe = false;
    };

    explicit FtpReceiver(QObject* parent = nullptr);
    ~FtpReceiver() override;

    // Listens (stopping first when running); the problem when it cannot.
    std::optional<StartProblem> start(FtpReceiverOptions options);
    void stop();
    bool running() const;
    // The port listened on (the options' one, or the one picked for port 0).
    quint16 port() const;
    // A login of the receiver's own test, into a folder of its own; never a camera.
    void addProbeAccount(const QString& user, const QString& password, const QString& folder);
    void removeProbeAccount(const QString& user);

    // For the sessions.
    const FtpReceiverOptions& options() const { return options_; }
    LoginThrottle& throttle() { return throttle_; }
    std::optional<Login> check(const QString& user, const QString& password) const;
    QSslConfiguration encryption() const;
    std::shared_ptr<TlsServerContext> dataEncryption() const { return dataTls_; }
    bool canEncrypt() const { return !options_.certificate.isNull(); }
    // Files a camera sent in this run: only those may it remove or rename.
    bool sentBy(const QString& user, const QString& path) const { return sent_.value(user).contains(path); }
    void noteSent(const QString& user, const QString& path) { sent_[user].insert(path); }
    void forgetSent(const QString& user, const QString& path) { sent_[user].remove(path); }

    static bool anonymous(const QString& user);
    // A user name a camera can be given: it is also a folder's name and part of a keychain entry.
    static bool validUser(const QString& user);

Q_SIGNALS:
    void event(const quillmora::ReceiverEvent& event);

private:
    void accept();

    FtpReceiverOptions options_;
    LoginThrottle throttle_{LoginThrottle::Limits{}};
    SslTcpServer* server_;
    QSet<FtpSession*> sessions_;
    QHash<QString, QSet<QString>> sent_;
    QHash<QString, std::pair<QString, QString>> probes_;
    std::shared_ptr<TlsServerContext> dataTls_;  // user → password, folder
};

}  // namespace quillmora
