#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

#include "receiver/FtpDataChannel.h"
#include "receiver/ReceiverEvent.h"
#include "receiver/ReceiverFolder.h"

class QSslSocket;
class QTimer;

namespace quillmora {

class FtpReceiver;

// One camera's control connection: reads its commands (RFC 959 with the extensions cameras and
// common clients use: EPSV/EPRT, SIZE/MDTM/MLSD, explicit TLS), answers them, and runs its transfers
// into the login's folder. Lives on the receiver's thread.
class FtpSession : public QObject {
    Q_OBJECT

public:
    FtpSession(QSslSocket* control, FtpReceiver& receiver);
    ~FtpSession() override;

    QHostAddress peer() const { return peer_; }
    // The logged-in user; empty before the login.
    QString user() const { return loggedIn_ ? user_ : QString(); }
    bool probe() const { return probe_; }
    // Ends the session at once (the receiver stops); a file under way stays unfinished and hidden.
    void close();

Q_SIGNALS:
    void event(const quillmora::ReceiverEvent& event);
    void ended();

private:
    void readCommands();
    void handle(const QByteArray& line);
    void run(const QString& verb, const QString& argument);
    void reply(int code, const QString& text);
    void replyLines(int code, const QStringList& lines);
    void refuse(ReceiverRefusal refusal, const QString& path = {});
    void restartIdle();

    void login(const QString& password);
    void startTls();
    void openPassive(bool extended);
    void openActive(const QString& argument, bool extended);
    void store(const QString& argument, bool append);
    void sendListing(const QString& argument, const QString& verb);
    void sendStatus(const QString& verb, const QString& argument);
    // The data channel for the next transfer, after the checks every transfer shares; null after a
    // refusal was sent.
    FtpDataChannel* takeChannel();
    std::shared_ptr<TlsServerContext> dataEncryption() const;

    void receive();
    void dataClosed();
    void finishUpload();
    void endTransfer();
    void abortTransfer(int code, const QString& text);
    void continueCommands();

    QString belowWatchFolder(const QStringList& path) const;
    std::optional<QStringList> resolved(const QString& argument);

    FtpReceiver& receiver_;
    QSslSocket* control_;
    QHostAddress peer_;
    QByteArray input_;
    QList<QByteArray> waiting_;  // commands that came during a transfer or a login's delay
    bool busy_ = false;
    bool closing_ = false;
    bool tls_ = false;
    bool protect_ = false;
    QString user_;
    bool loggedIn_ = false;
    bool probe_ = false;
    std::optional<ReceiverFolder> folder_;
    QString prefix_;  // the login folder below the watch folder ("" or "A/")
    QStringList current_;
    qint64 restOffset_ = 0;
    std::optional<QStringList> renameFrom_;
    QPointer<FtpDataChannel> channel_;
    QTimer* idle_;
    QTimer* settle_;

    // The upload under way.
    struct Upload {
        QStringList path;
        int fd = -1;
        qint64 bytes = 0;
        bool ended = false;
    };
    std::optional<Upload> upload_;
    QByteArray buffer_;
};

}  // namespace quillmora
