/*
 * Reads, writes and removes credentials through QtKeychain jobs, each awaited by run() with a time
 * limit. Every operation follows one path: build a job, run it, report a timeout, and only then
 * look at the job's error. When a read finds no entry on a Unix desktop, the Secret Service is
 * asked over D-Bus whether a keyring is locked, so that a locked keyring becomes a failure and not
 * an absent key.
 */
#include "host/QtKeychainCredentialStore.h"

#include <qcoro/qcorodbuspendingcall.h>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QPointer>
#include <memory>

namespace quillmora {

namespace {

// A job may still be emitting its finished signal when the coroutine that owns it ends, so the
// event loop deletes it later.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename T>
using JobPtr = std::unique_ptr<T, DeleteLater>;

Failure timedOut() {
    return CredentialStore::refused(QStringLiteral("the system keychain did not answer in time"));
}

Failure jobFailure(const QKeychain::Job& job) {
    return CredentialStore::refused(job.errorString());
}

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kCollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// By value: the call may outlive the caller's temporaries.
QCoro::Task<QDBusMessage> askSecretService(QString path, QString interface, QString method,
                                           QList<QVariant> arguments, std::chrono::milliseconds timeout) {
    QDBusMessage message = QDBusMessage::createMethodCall(kSecrets, path, interface, method);
    message.setArguments(arguments);
    // The limit covers this one call. A timeout or a D-Bus error comes back as an error message,
    // not as an exception, so callers check the reply's type.
    QDBusPendingCall call =
        QDBusConnection::sessionBus().asyncCall(message, static_cast<int>(timeout.count()));
    co_return co_await call;
}

// Properties.Get wraps its value in a D-Bus variant, which is unpacked here. An error reply gives
// an invalid QVariant, which callers then read as false or as an empty list.
QVariant propertyOf(const QDBusMessage& answer) {
    return answer.type() == QDBusMessage::ReplyMessage
               ? answer.arguments().value(0).value<QDBusVariant>().variant()
               : QVariant();
}

// A collection that cannot be asked counts as not locked, since an invalid property converts to
// false.
QCoro::Task<bool> collectionLocked(QDBusObjectPath collection, std::chrono::milliseconds timeout) {
    // Named locals only around co_await: g++ 12 destroys temporaries there twice.
    const QList<QVariant> arguments{kCollectionInterface, QStringLiteral("Locked")};
    auto asking = askSecretService(collection.path(), kProperties, QStringLiteral("Get"), arguments, timeout);
    const QDBusMessage answer = co_await std::move(asking);
    co_return propertyOf(answer).toBool();
}

// Whether the keyring that would hold the entry is locked: libsecret answers "not found" for an entry
// behind a locked keyring, and a locked KeePassXC database answers a search with no items at all, so
// QtKeychain's EntryNotFound alone cannot tell an absent key from one that cannot be read now.
QCoro::Task<bool> secretServiceLocked(std::chrono::milliseconds timeout) {
    // Without a session bus there is no keyring to ask, and the missing entry is taken as truly
    // absent.
    if (!QDBusConnection::sessionBus().isConnected()) {
        co_return false;
    }
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    const QList<QVariant> aliasArguments{QStringLiteral("default")};
    auto readingAlias = askSecretService(kServicePath, kServiceInterface, QStringLiteral("ReadAlias"),
                                         aliasArguments, timeout);
    const QDBusMessage alias = co_await std::move(readingAlias);
    if (alias.type() != QDBusMessage::ReplyMessage) {
        co_return false;  // no Secret Service on this bus: the backend QtKeychain chose has answered
    }
    const QDBusObjectPath defaultCollection = alias.arguments().value(0).value<QDBusObjectPath>();
    // The Secret Service answers "/" when no collection has the alias, so that path means none,
    // just as an empty one does.
    if (!defaultCollection.path().isEmpty() && defaultCollection.path() != QLatin1StringView("/")) {
        auto checking = collectionLocked(defaultCollection, timeout);
        co_return co_await std::move(checking);
    }
    // No default keyring named: any locked one may hold the entry.
    const QList<QVariant> listArguments{kServiceInterface, QStringLiteral("Collections")};
    auto listing = askSecretService(kServicePath, kProperties, QStringLiteral("Get"), listArguments, timeout);
    const QDBusMessage listed = co_await std::move(listing);
    const auto collections = qdbus_cast<QList<QDBusObjectPath>>(propertyOf(listed));
    // Collections are asked one after another, and the first locked one ends the search.
    for (const QDBusObjectPath& collection : collections) {
        auto checking = collectionLocked(collection, timeout);
        if (co_await std::move(checking)) {
            co_return true;
        }
    }
    co_return false;
}

}  // namespace

QtKeychainCredentialStore::QtKeychainCredentialStore(QString serviceName, std::chrono::milliseconds timeout)
    : serviceName_(std::move(serviceName)), timeout_(timeout) {}

// True means only that the job finished, perhaps with an error, so callers must still check
// error(). The pointer is borrowed: the caller keeps the job alive through the wait.
QCoro::Task<bool> QtKeychainCredentialStore::run(QKeychain::Job* job) {
    // Callers read the error and the text after the job has finished, so it must not delete itself
    // then.
    job->setAutoDelete(false);
    // The wait is set up before the job starts, so that an early finish is not missed.
    auto finished = qCoro(job, &QKeychain::Job::finished, timeout_);
    job->start();
    // The awaited result is an empty optional when the time limit passes first.
    const auto result = co_await std::move(finished);
    co_return result.has_value();
}

QCoro::Task<Result<std::optional<QString>>> QtKeychainCredentialStore::read(QString key) {
    JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(serviceName_));
    job->setKey(key);
    auto running = run(job.get());
    if (!co_await std::move(running)) {
        co_return timedOut();
    }
    if (job->error() == QKeychain::EntryNotFound) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
        // Each D-Bus call gets the full limit anew: with 20 seconds, asking for the alias and then
        // its collection can add up to 40 seconds to the job's own wait.
        auto checking = secretServiceLocked(timeout_);
        if (co_await std::move(checking)) {
            co_return refused(QStringLiteral("the system keychain is locked"));
        }
#endif
        // An absent key is a success with an empty optional, so callers can tell it from a
        // keychain that failed.
        co_return std::optional<QString>();
    }
    if (job->error() != QKeychain::NoError) {
        co_return jobFailure(*job);
    }
    co_return std::optional<QString>(job->textData());
}

QCoro::Task<Result<void>> QtKeychainCredentialStore::write(QString key, QString value) {
    JobPtr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(serviceName_));
    job->setKey(key);
    job->setTextData(value);
    auto running = run(job.get());
    if (!co_await std::move(running)) {
        // A timeout says only that no answer came; the keychain may still have stored the value.
        co_return timedOut();
    }
    if (job->error() != QKeychain::NoError) {
        co_return jobFailure(*job);
    }
    co_return Result<void>();
}

QCoro::Task<Result<void>> QtKeychainCredentialStore::remove(QString key) {
    JobPtr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(serviceName_));
    job->setKey(key);
    auto running = run(job.get());
    if (!co_await std::move(running)) {
        co_return timedOut();
    }
    // Removing an entry that is not there succeeds, so a removal can be repeated.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        co_return jobFailure(*job);
    }
    co_return Result<void>();
}

}  // namespace quillmora
