#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QThread>
#include <memory>
#include <optional>

#include "receiver/FtpReceiver.h"
#include "receiver/FtpSelfTest.h"
#include "receiver/ReceiverEvent.h"
#include "receiver/ReceiverFolder.h"
#include "receiver/TlsIdentity.h"
#include "settings/AppSettings.h"

namespace quillmora {

class CredentialStore;
struct ReceiverThreadHop;

// The camera receiver as the app runs it: on a thread of its own (its file writes never hold the
// window), started, restarted and stopped as the settings say, each camera's password in the
// keychain, and what the cameras did kept for the page and the status card. UI thread only.
class CameraReceiver : public QObject {
    Q_OBJECT

public:
    enum class State { Off, NoAddress, NoFolder, NoCameras, Starting, Listening, Failed };

    struct Camera {
        QString user;
        bool connected = false;
        QHostAddress from;
        int files = 0;
        std::optional<QDateTime> last;  // wall clock, for the eye
    };

    struct Refusal {
        QDateTime when;
        QHostAddress from;
        QString user;
        ReceiverRefusal reason = ReceiverRefusal::None;
    };

    static constexpr int kPasswordLength = 16;
    static constexpr int kRefusalsKept = 5;

    CameraReceiver(std::shared_ptr<CredentialStore> credentials, std::optional<QString> identityPath,
                   QObject* parent = nullptr);
    ~CameraReceiver() override;

    // Follows the settings (and the watch folder in them): starts, restarts or stops.
    QCoro::Task<void> apply(AppSettings settings);
    void stop();

    State state() const { return state_; }
    std::optional<FtpReceiver::StartProblem> problem() const { return problem_; }
    const CameraReceiverSettings& settings() const { return settings_; }
    QString fingerprint() const { return identity_ ? identity_->fingerprint() : QString(); }
    QList<Camera> cameras() const;
    QList<Refusal> refusals() const { return refusals_; }
    int connectedCount() const;
    // A password made in this run, shown once (until the page that showed it is left).
    std::optional<QString> freshPassword(const QString& user) const;
    void forgetFreshPassword(const QString& user) { fresh_.remove(user); }
    // The keychain did not take a camera's password: it holds for this run only.
    bool passwordsNotStored() const { return !unstored_.isEmpty(); }
    // A new password for the camera, stored in the keychain and in use at once.
    QCoro::Task<QString> renewPassword(QString user);
    // The camera's password leaves the keychain (its user was removed).
    QCoro::Task<void> forget(QString user);
    QCoro::Task<FtpSelfTest::Result> testFromThisLaptop();
    // The laptop's own addresses a camera on the same network could reach, and the loopback one.
    static QList<QHostAddress> laptopAddresses();
    static QString generatePassword();

Q_SIGNALS:
    void changed();
    // One line for the activity log.
    void logLine(const QString& line);

private:
    void onEvent(const ReceiverEvent& event);
    ReceiverThreadHop onReceiverThread(std::function<void()> work);
    QCoro::Task<QString> passwordFor(QString user);
    QCoro::Task<void> restart();

    std::shared_ptr<CredentialStore> credentials_;
    std::optional<QString> identityPath_;
    std::optional<TlsIdentity> identity_;
    std::optional<QFuture<std::optional<TlsIdentity>>> identityJob_;
    QThread thread_;
    FtpReceiver* receiver_;
    State state_ = State::Off;
    std::optional<FtpReceiver::StartProblem> problem_;
    CameraReceiverSettings settings_;
    QString folder_;
    QHash<QString, QString> passwords_;
    QHash<QString, QString> fresh_;
    QSet<QString> unstored_;
    QHash<QString, Camera> cameras_;
    QList<Refusal> refusals_;
    quint64 generation_ = 0;
    // The receiver's thread was asked to listen since the last stop.
    bool started_ = false;
};

}  // namespace quillmora
