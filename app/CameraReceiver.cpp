/*
 * Runs an FTP receiver for cameras on a thread of its own and keeps it in step with the settings.
 * apply() stores the settings and hands over to restart(), which collects a TLS identity and a
 * password for each user, posts the start to the receiver's thread and records how it went. Calls
 * to the receiver travel as queued work, and its events come back queued to onEvent(), so the
 * members here are touched without locks. A coroutine may be overtaken or outlive this object
 * while it waits: a QPointer tells the one, generation_ the other.
 */
#include "app/CameraReceiver.h"

#include <qcoro/qcorofuture.h>
#include <QCoreApplication>
#include <QDir>
#include <QNetworkInterface>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <coroutine>

#include "ports/CredentialStore.h"
#include "settings/SettingsKeys.h"

namespace quillmora {

namespace {

// Reading, writing and removing a password all build the key here, so they reach the same keychain
// entry.
QString keyFor(const QString& user) {
    return settings_keys::kCameraPasswordPrefix + user;
}

// There is no default label, so a compiler with switch warnings on can point out a reason added
// without a text. None ends at the general wording below the switch.
QString reasonText(ReceiverRefusal reason) {
    switch (reason) {
        case ReceiverRefusal::WrongPassword:
            return QStringLiteral("wrong user name or password");
        case ReceiverRefusal::Anonymous:
            return QStringLiteral("anonymous login");
        case ReceiverRefusal::LockedOut:
            return QStringLiteral("locked out after repeated wrong passwords");
        case ReceiverRefusal::TooManyConnections:
            return QStringLiteral("too many connections");
        case ReceiverRefusal::TlsRequired:
            return QStringLiteral("encryption required");
        case ReceiverRefusal::TlsFailed:
            return QStringLiteral("TLS handshake failed");
        case ReceiverRefusal::OutsideFolder:
            return QStringLiteral("path outside the camera's folder");
        case ReceiverRefusal::ActiveAddress:
            return QStringLiteral("active mode to another address");
        case ReceiverRefusal::PassiveBlocked:
            return QStringLiteral("passive data connection never came (a firewall?)");
        case ReceiverRefusal::FileTooLarge:
            return QStringLiteral("file too large");
        case ReceiverRefusal::NoSpace:
            return QStringLiteral("disk full");
        case ReceiverRefusal::Idle:
            return QStringLiteral("idle too long");
        case ReceiverRefusal::None:
            break;
    }
    return QStringLiteral("refused");
}

}  // namespace

// Runs `work` on the receiver's thread and resumes on the UI thread once it is done.
struct ReceiverThreadHop {
    QObject* target;
    std::function<void()> work;

    // Suspends every time, so the work goes through the target's event queue and never runs inside
    // the caller.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        // The work is moved out of the hop, so one hop can be awaited only once.
        QMetaObject::invokeMethod(
            target,
            [work = std::move(work), handle] {
                // The resume is posted after the work has returned, so the coroutine can read what
                // the work wrote without a lock.
                work();
                // The application outlives every receiver; the resumed task checks its own.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

CameraReceiver::CameraReceiver(std::shared_ptr<CredentialStore> credentials,
                               std::optional<QString> identityPath, QObject* parent)
    : QObject(parent),
      credentials_(std::move(credentials)),
      identityPath_(std::move(identityPath)),
      receiver_(new FtpReceiver()) {
    thread_.setObjectName(QStringLiteral("camera receiver"));
    // Qt refuses to move an object that has a parent, so the receiver is created without one and
    // freed through the thread's finished signal instead.
    receiver_->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, receiver_, &QObject::deleteLater);
    // Emitted on the receiver's thread, delivered on this object's. A direct connection would run
    // onEvent() over there, alongside UI code that uses the same members.
    connect(receiver_, &FtpReceiver::event, this, &CameraReceiver::onEvent, Qt::QueuedConnection);
    thread_.start();
}

CameraReceiver::~CameraReceiver() {
    FtpReceiver* receiver = receiver_;
    QMetaObject::invokeMethod(
        receiver, [receiver] { receiver->stop(); }, Qt::QueuedConnection);
    thread_.quit();
    // Waits for the thread to end, because thread_ is a member and Qt aborts the program when a
    // running QThread is destroyed.
    thread_.wait();
}

// Only packs the work: nothing is posted until the returned hop is awaited.
ReceiverThreadHop CameraReceiver::onReceiverThread(std::function<void()> work) {
    return ReceiverThreadHop{receiver_, std::move(work)};
}

QList<QHostAddress> CameraReceiver::laptopAddresses() {
    QList<QHostAddress> addresses;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack)) {
            continue;
        }
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                addresses.append(address);
            }
        }
    }
    addresses.append(QHostAddress(QHostAddress::LocalHost));
    return addresses;
}

QString CameraReceiver::generatePassword() {
    // No look-alikes (0/o, 1/l/i): it is typed on a camera's dial.
    static const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < kPasswordLength; ++i) {
        // bounded() leaves out its argument: the alphabet's 31 characters give indexes 0 to 30.
        // Sixteen draws make about 79 bits, taken from the system's secure generator.
        password += alphabet.at(static_cast<qsizetype>(QRandomGenerator::system()->bounded(alphabet.size())));
    }
    return password;
}

// Follows the order of the settings, not the hash. A user who has not logged in yet appears with
// default values, and a record whose user has left the settings is not shown. The name is filled
// in here because onEvent() does not set it in the records.
QList<CameraReceiver::Camera> CameraReceiver::cameras() const {
    QList<Camera> list;
    for (const QString& user : settings_.users) {
        Camera camera = cameras_.value(user);
        camera.user = user;
        list.append(camera);
    }
    return list;
}

// Goes by the settings as cameras() does, so a leftover record of a removed user is not counted.
int CameraReceiver::connectedCount() const {
    int count = 0;
    for (const QString& user : settings_.users) {
        count += cameras_.value(user).connected ? 1 : 0;
    }
    return count;
}

// Gives nothing for a password that was read from the keychain, or once forgetFreshPassword() has
// dropped it.
std::optional<QString> CameraReceiver::freshPassword(const QString& user) const {
    const auto found = fresh_.constFind(user);
    return found != fresh_.constEnd() ? std::optional<QString>(*found) : std::nullopt;
}

// Returns the stored password, or makes one if there is none or it is empty. If the read itself
// failed, the new password is not written: the keychain may hold one that could not be read just
// now, and writing would replace it. The caller puts the result into passwords_.
QCoro::Task<QString> CameraReceiver::passwordFor(QString user) {
    QPointer<CameraReceiver> self(this);
    // A copy of the shared pointer, since the write below may come after this object is gone.
    auto credentials = credentials_;
    auto reading = credentials->read(keyFor(user));
    const Result<std::optional<QString>> stored = co_await std::move(reading);
    if (stored && stored.value() && !stored.value()->isEmpty()) {
        co_return *stored.value();
    }
    const QString password = generatePassword();
    bool written = false;
    if (stored) {
        auto writing = credentials->write(keyFor(user), password);
        written = bool(co_await std::move(writing));
    }
    // Only the bookkeeping needs the object; the password is returned either way.
    if (self) {
        fresh_.insert(user, password);
        if (!written) {
            unstored_.insert(user);
        }
    }
    co_return password;
}

// Makes the new password count even if the keychain refuses it: it then holds for this run and the
// user is listed in unstored_.
QCoro::Task<QString> CameraReceiver::renewPassword(QString user) {
    QPointer<CameraReceiver> self(this);
    const QString password = generatePassword();
    auto writing = credentials_->write(keyFor(user), password);
    const bool written = bool(co_await std::move(writing));
    if (!self) {
        co_return password;
    }
    passwords_.insert(user, password);
    fresh_.insert(user, password);
    if (written) {
        unstored_.remove(user);
    } else {
        unstored_.insert(user);
    }
    Q_EMIT logLine(QStringLiteral("Camera receiver: new password for camera %1").arg(user));
    // The receiver got its passwords as a copy when it was started, so only another start hands it
    // the new one.
    co_await restart();
    co_return password;
}

QCoro::Task<void> CameraReceiver::forget(QString user) {
    QPointer<CameraReceiver> self(this);
    // A failure changes nothing: no camera can log in with it once the user is gone from the settings.
    auto removing = credentials_->remove(keyFor(user));
    co_await std::move(removing);
    if (self) {
        // Without this, a user added again under the same name would get the old password from the
        // cache instead of going through passwordFor().
        passwords_.remove(user);
        fresh_.remove(user);
        unstored_.remove(user);
        cameras_.remove(user);
    }
}

void CameraReceiver::stop() {
    // Counted up before the early return, so that a restart() still waiting finds itself overtaken
    // and does not start the receiver after this stop.
    ++generation_;
    if (!started_) {
        return;
    }
    started_ = false;
    FtpReceiver* receiver = receiver_;
    // Posted calls run in order, so this stop comes after a start that is already in the queue.
    QMetaObject::invokeMethod(
        receiver, [receiver] { receiver->stop(); }, Qt::QueuedConnection);
    // A stop while still starting, or after a failure, is not logged, as listening was never
    // announced.
    if (state_ == State::Listening) {
        Q_EMIT logLine(QStringLiteral("Camera receiver stopped"));
    }
    // Only the connected mark is cleared; the file counts and last times stay for the page.
    for (Camera& camera : cameras_) {
        camera.connected = false;
    }
    state_ = State::Off;
    Q_EMIT changed();
}

// Does nothing if the cameras' settings and the folder are the same, except in two states: Off,
// where stop() may have ended a receiver that these settings want running, and Failed, where
// applying them again is a new try. A missing watch folder becomes an empty string, which
// restart() reports as NoFolder.
QCoro::Task<void> CameraReceiver::apply(AppSettings settings) {
    const QString folder = settings.watchFolder.value_or(QString());
    if (settings.cameras == settings_ && folder == folder_ && state_ != State::Off &&
        state_ != State::Failed) {
        co_return;  // nothing that matters here changed
    }
    settings_ = settings.cameras;
    folder_ = folder;
    co_await restart();
}

// Brings the receiver in line with settings_ and folder_. Each call takes a new generation, and
// after a wait only the newest may change the state: if one call holds 5 and another raises
// generation_ to 6, the first finds 5 != 6 and leaves the rest to the second.
QCoro::Task<void> CameraReceiver::restart() {
    QPointer<CameraReceiver> self(this);
    const quint64 generation = ++generation_;
    // `self` is tested first, so generation_ is not read from a destroyed object.
    const auto current = [&] { return self && generation == generation_; };
    const State before = state_;
    FtpReceiver* receiver = receiver_;
    if (!settings_.enabled || settings_.address.isEmpty() || folder_.isEmpty() || settings_.users.isEmpty()) {
        // Never started (the usual case at launch): nothing to stop on the receiver's thread.
        if (std::exchange(started_, false)) {
            ReceiverThreadHop stopped = onReceiverThread([receiver] { receiver->stop(); });
            co_await stopped;
            if (!current()) {
                co_return;
            }
        }
        if (before == State::Listening) {
            Q_EMIT logLine(QStringLiteral("Camera receiver stopped"));
        }
        // The first thing missing names the state: enabled and with an address, but with neither
        // folder nor users, gives NoFolder.
        const State next = !settings_.enabled            ? State::Off
                           : settings_.address.isEmpty() ? State::NoAddress
                           : folder_.isEmpty()           ? State::NoFolder
                                                         : State::NoCameras;
        // Applying a disabled receiver's settings again changes neither state nor problem, so
        // nothing is emitted.
        if (next != state_ || problem_) {
            state_ = next;
            problem_.reset();
            Q_EMIT changed();
        }
        co_return;
    }
    state_ = State::Starting;
    // Set before the waits below, not after the start: otherwise a stop() during them would return
    // early and leave the state at Starting.
    started_ = true;
    Q_EMIT changed();
    if (!identity_) {
        // A copy for the job, which runs on a pool thread and may outlast this object.
        const std::optional<QString> path = identityPath_;
        // Made once, however many restarts wait for it: a second one would differ from the first.
        if (!identityJob_) {
            identityJob_ = QtConcurrent::run(
                [path] { return path ? TlsIdentity::loadOrCreate(*path) : TlsIdentity::create(); });
        }
        // Copies of a QFuture share one result, so several restarts can wait for the same job.
        QFuture<std::optional<TlsIdentity>> made = *identityJob_;
        std::optional<TlsIdentity> identity = co_await made;
        // Checks only that the object lives, not the generation: an overtaken restart still keeps
        // the identity for the next one.
        if (!self) {
            co_return;
        }
        if (!identity_) {
            identity_ = std::move(identity);
        }
    }
    for (const QString& user : settings_.users) {
        if (!passwords_.contains(user)) {
            const QString password = co_await passwordFor(user);
            if (!self) {
                co_return;
            }
            passwords_.insert(user, password);
        }
    }
    // Last check before the start: a newer restart() or a stop() may have come in during the
    // waits.
    if (!current()) {
        co_return;
    }
    // Everything the receiver needs is copied into the options here, so its thread does not read
    // this object's members.
    FtpReceiverOptions options;
    options.address = QHostAddress(settings_.address);
    options.port = static_cast<quint16>(settings_.port);
    options.passiveFirst = static_cast<quint16>(settings_.passiveFirst);
    options.passiveLast = static_cast<quint16>(settings_.passiveLast);
    options.encryption = settings_.encryptionRequired ? FtpReceiverOptions::Encryption::Required
                                                      : FtpReceiverOptions::Encryption::Offered;
    if (identity_) {
        options.certificate = identity_->certificate;
        options.key = identity_->key;
    }
    options.folder = folder_;
    options.folderPerCamera = settings_.folderPerCamera;
    for (const QString& user : settings_.users) {
        options.passwords.insert(user, passwords_.value(user));
    }
    // Shared by this coroutine and the work on the other thread. It is read only after the hop is
    // done, so it needs no lock.
    auto problem = std::make_shared<std::optional<FtpReceiver::StartProblem>>();
    // Named, not a temporary of the co_await: g++ 12 destroys such temporaries twice.
    ReceiverThreadHop started = onReceiverThread([receiver, options, problem]() mutable {
        *problem = receiver->start(std::move(options));
        // The options were moved into start(), so the folder is read back from the receiver. The
        // clean-up runs here to keep its file access off the UI thread.
        if (!*problem) {
            // Unfinished files of a day ago will not be carried on by any camera.
            ReceiverFolder(QFile::encodeName(receiver->options().folder)).removeStaleParts(24 * 3600);
        }
    });
    co_await started;
    // If overtaken during the start, the newer call or stop() sets the state; this outcome is out
    // of date.
    if (!current()) {
        co_return;
    }
    problem_ = *problem;
    state_ = problem_ ? State::Failed : State::Listening;
    Q_EMIT logLine(problem_ ? QStringLiteral("Camera receiver could not listen on %1 port %2")
                                  .arg(settings_.address)
                                  .arg(settings_.port)
                            : QStringLiteral("Camera receiver listening on %1 port %2 (%3)")
                                  .arg(settings_.address)
                                  .arg(settings_.port)
                                  .arg(settings_.encryptionRequired ? QStringLiteral("FTPS required")
                                                                    : QStringLiteral("FTPS offered")));
    Q_EMIT changed();
}

// Logs in to the running receiver as a client would, with a throwaway account: a random name, a
// random password and a temporary folder, so no camera's password or pictures are involved.
QCoro::Task<FtpSelfTest::Result> CameraReceiver::testFromThisLaptop() {
    QPointer<CameraReceiver> self(this);
    if (state_ != State::Listening) {
        co_return FtpSelfTest::Result{FtpSelfTest::Step::Connect, QStringLiteral("not listening"), false};
    }
    // Held until the coroutine ends, since QTemporaryDir deletes the folder with itself. The
    // account is removed before that.
    auto folder = std::make_shared<QTemporaryDir>();
    const QString user = QStringLiteral("selftest-") + generatePassword().left(8);
    const QString password = generatePassword();
    FtpReceiver* receiver = receiver_;
    const QString path = folder->path();
    ReceiverThreadHop added = onReceiverThread(
        [receiver, user, password, path] { receiver->addProbeAccount(user, password, path); });
    co_await added;
    FtpSelfTest::Target target;
    target.address = QHostAddress(settings_.address);
    target.port = static_cast<quint16>(settings_.port);
    target.user = user;
    target.password = password;
    // Encryption is tried only if there is an identity, as the receiver has no certificate from
    // here without one.
    target.encrypt = identity_.has_value();
    target.fingerprint = fingerprint();
    const FtpSelfTest::Result result = co_await FtpSelfTest::run(target);
    // If this object is gone, its receiver went with it and there is no account left to remove.
    if (self) {
        ReceiverThreadHop removed =
            onReceiverThread([receiver, user] { receiver->removeProbeAccount(user); });
        co_await removed;
    }
    co_return result;
}

void CameraReceiver::onEvent(const ReceiverEvent& event) {
    // The self-test's own logins and transfers must not show up as a camera, a refusal or a log
    // line.
    if (event.probe) {
        return;
    }
    const QString from = event.peer.toString();
    switch (event.kind) {
        case ReceiverEvent::Kind::Connected:
            return;  // a login or a refusal follows
        case ReceiverEvent::Kind::LoggedIn: {
            // Creates the record at a first login; later ones reuse it, so the file count carries
            // on across connections.
            Camera& camera = cameras_[event.user];
            camera.connected = true;
            camera.from = event.peer;
            Q_EMIT logLine(QStringLiteral("Camera %1 connected from %2").arg(event.user, from));
            break;
        }
        case ReceiverEvent::Kind::Received: {
            Camera& camera = cameras_[event.user];
            ++camera.files;
            camera.last = QDateTime::currentDateTime();
            Q_EMIT logLine(
                QStringLiteral("Camera %1 sent %2 (%3 bytes)").arg(event.user, event.path).arg(event.bytes));
            break;
        }
        case ReceiverEvent::Kind::TransferBroken:
            Q_EMIT logLine(
                QStringLiteral("Camera %1: %2 broke off after %3 bytes; it stays hidden until sent again")
                    .arg(event.user, event.path)
                    .arg(event.bytes));
            break;
        case ReceiverEvent::Kind::Refused:
            // Newest first and at most kRefusalsKept: with five kept, a sixth refusal pushes out
            // the oldest.
            refusals_.prepend(Refusal{QDateTime::currentDateTime(), event.peer, event.user, event.refusal});
            while (refusals_.size() > kRefusalsKept) {
                refusals_.removeLast();
            }
            // The three texts are filled in with one arg() call, so a "%1" inside a user name is
            // not taken for a placeholder.
            Q_EMIT logLine(
                QStringLiteral("Camera receiver refused %1%2: %3")
                    .arg(from,
                         event.user.isEmpty() ? QString() : QStringLiteral(" (user %1)").arg(event.user),
                         reasonText(event.refusal)));
            break;
        case ReceiverEvent::Kind::Disconnected:
            // A connection that ends without a user name, or for a user without a record, is not
            // logged, and contains() keeps the [] below from creating an empty record.
            if (!event.user.isEmpty() && cameras_.contains(event.user)) {
                cameras_[event.user].connected = false;
                Q_EMIT logLine(QStringLiteral("Camera %1 disconnected").arg(event.user));
            }
            break;
    }
    Q_EMIT changed();
}

}  // namespace quillmora
