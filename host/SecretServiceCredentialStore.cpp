/*
 * Stores, reads and deletes credentials by talking to the Secret Service over D-Bus, and passes
 * the request to the fallback store when the service is neither running nor startable. Each
 * request creates its own client, whose deadline covers its searches, unlocking and prompts
 * together. Reading and writing then open a transfer session, which a SessionCloser ends on every
 * way out. Entries carry QtKeychain's attributes, so both kinds of access find the same ones.
 */
#include "host/SecretServiceCredentialStore.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QMap>

#include "host/SecretServiceClient.h"
#include "settings/CredentialStoreError.h"

namespace quillmora {

// The Secret Service's secret: session, algorithm parameters, value and its content type.
struct SecretServiceSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// Found by argument-dependent lookup from QtDBus's marshalling.
QDBusArgument& operator<<(QDBusArgument& argument, const SecretServiceSecret& secret) {
    // The order and types of the fields are the wire format: an object path, two byte arrays and a
    // string inside one structure. The reading operator must take them in the same order.
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SecretServiceSecret& secret) {
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

}  // namespace quillmora

// Lets the structure travel inside a QVariant, as call arguments need. The macro has to stand
// outside the namespace, which is why the namespace is closed and reopened around it.
Q_DECLARE_METATYPE(quillmora::SecretServiceSecret)

namespace quillmora {

namespace {

using Attributes = QMap<QString, QString>;
using Paths = QList<QDBusObjectPath>;

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kCollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString kItemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString kSessionInterface = QStringLiteral("org.freedesktop.Secret.Session");
const QString kBus = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kNoObject = QStringLiteral("/");

// The static initializer runs once per process, however many stores are created. Without the
// registration QtDBus could not marshal these types.
void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<SecretServiceSecret>();
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<Paths>();
        return true;
    }();
    Q_UNUSED(registered);
}

// What QtKeychain's schema names an entry by: the account and the service.
Attributes entryAttributes(const QString& key, const QString& serviceName) {
    return {{QStringLiteral("user"), key}, {QStringLiteral("server"), serviceName}};
}

// A missing argument is no error here: value() then gives an invalid QVariant and so an empty
// path, which isNone() treats like "/".
QDBusObjectPath pathAt(const QList<QVariant>& arguments, qsizetype index) {
    return arguments.value(index).value<QDBusObjectPath>();
}

// The service writes "/" where it has no object to name, for example when no prompt is needed; the
// empty path stands for an argument that was absent.
bool isNone(const QDBusObjectPath& path) {
    return path.path().isEmpty() || path.path() == kNoObject;
}

// Closes the transfer session when the request ends, however it ends; no answer is awaited.
class SessionCloser {
public:
    explicit SessionCloser(QDBusConnection bus) : bus_(std::move(bus)) {}
    // Does nothing if hold() was never reached, as when opening the session threw.
    ~SessionCloser() {
        if (!isNone(session_)) {
            bus_.send(QDBusMessage::createMethodCall(kSecrets, session_.path(), kSessionInterface,
                                                     QStringLiteral("Close")));
        }
    }
    // A copy would send Close for the same session a second time.
    SessionCloser(const SessionCloser&) = delete;
    SessionCloser& operator=(const SessionCloser&) = delete;
    void hold(QDBusObjectPath session) { session_ = std::move(session); }

private:
    QDBusConnection bus_;
    QDBusObjectPath session_;
};

}  // namespace

SecretServiceCredentialStore::SecretServiceCredentialStore(QString serviceName,
                                                           std::shared_ptr<CredentialStore> fallback,
                                                           std::chrono::milliseconds timeout)
    : serviceName_(std::move(serviceName)), fallback_(std::move(fallback)), timeout_(timeout) {
    registerTypes();
}

// Only a positive answer is remembered. While the service is absent each request asks again, so
// one that appears later is picked up without a restart.
QCoro::Task<bool> SecretServiceCredentialStore::serviceAvailable(SecretServiceClient& client) {
    if (serviceSeen_) {
        co_return true;
    }
    if (!QDBusConnection::sessionBus().isConnected()) {
        co_return false;
    }
    auto owned = client.call(kBus, kBusPath, kBus, QStringLiteral("NameHasOwner"), {kSecrets});
    const QList<QVariant> owner = co_await std::move(owned);
    if (!owner.value(0).toBool()) {
        // A service that is not running still counts if the bus can start it on demand; the first
        // call to its name then launches it.
        auto listed = client.call(kBus, kBusPath, kBus, QStringLiteral("ListActivatableNames"));
        const QList<QVariant> activatable = co_await std::move(listed);
        if (!activatable.value(0).toStringList().contains(kSecrets)) {
            co_return false;
        }
    }
    serviceSeen_ = true;
    co_return true;
}

// Unlock answers with two values: the objects unlocked at once, and a prompt path. With "/" as the
// prompt the first list is final; otherwise the user is asked, and the list comes from the
// prompt's result. A dismissed prompt throws from client.prompt().
QCoro::Task<QList<QDBusObjectPath>> SecretServiceCredentialStore::unlock(SecretServiceClient& client,
                                                                         QList<QDBusObjectPath> objects) {
    auto asked = client.call(kSecrets, kServicePath, kServiceInterface, QStringLiteral("Unlock"),
                             {QVariant::fromValue(objects)});
    const QList<QVariant> answer = co_await std::move(asked);
    const QDBusObjectPath prompt = pathAt(answer, 1);
    if (isNone(prompt)) {
        co_return qdbus_cast<Paths>(answer.value(0));
    }
    auto prompted = client.prompt(prompt);
    const QDBusVariant result = co_await std::move(prompted);
    co_return qdbus_cast<Paths>(result.variant());
}

// Searches by account and service, and unlocks what is found locked, which may show a prompt. An
// empty result means that nothing matched or that the unlocking returned no paths.
QCoro::Task<QList<QDBusObjectPath>> SecretServiceCredentialStore::findUnlocked(SecretServiceClient& client,
                                                                               const QString& key,
                                                                               bool plainTextOnly) {
    Attributes attributes = entryAttributes(key, serviceName_);
    // read() narrows the search to text entries, as it decodes the value as UTF-8; remove() leaves
    // the type out, so entries of other types under the same key are deleted too.
    if (plainTextOnly) {
        attributes.insert(QStringLiteral("type"), QStringLiteral("plaintext"));
    }
    auto searched = client.call(kSecrets, kServicePath, kServiceInterface, QStringLiteral("SearchItems"),
                                {QVariant::fromValue(attributes)});
    const QList<QVariant> found = co_await std::move(searched);
    // SearchItems returns the unlocked matches first and the locked ones second. With one of each,
    // the result holds the unlocked item followed by whatever the unlocking returned.
    Paths unlocked = qdbus_cast<Paths>(found.value(0));
    const Paths locked = qdbus_cast<Paths>(found.value(1));
    if (!locked.isEmpty()) {
        auto unlocking = unlock(client, locked);
        unlocked += co_await std::move(unlocking);
    }
    co_return unlocked;
}

// Gives the collection that new entries go into, creating it if the alias "default" names none,
// and returns it only once it is unlocked.
QCoro::Task<QDBusObjectPath> SecretServiceCredentialStore::defaultCollection(SecretServiceClient& client) {
    auto read = client.call(kSecrets, kServicePath, kServiceInterface, QStringLiteral("ReadAlias"),
                            {QStringLiteral("default")});
    const QList<QVariant> alias = co_await std::move(read);
    QDBusObjectPath collection = pathAt(alias, 0);
    if (isNone(collection)) {
        // A keyring never used: create the default one, as libsecret would (the desktop asks for its
        // password).
        const QVariantMap properties{
            {QStringLiteral("org.freedesktop.Secret.Collection.Label"), QStringLiteral("Default keyring")}};
        auto created =
            client.call(kSecrets, kServicePath, kServiceInterface, QStringLiteral("CreateCollection"),
                        {properties, QStringLiteral("default")});
        const QList<QVariant> answer = co_await std::move(created);
        collection = pathAt(answer, 0);
        // CreateCollection answers with the collection or with a prompt. If the first path is "/",
        // the prompt must be completed, and its result is then the path of the new collection.
        if (isNone(collection)) {
            auto prompted = client.prompt(pathAt(answer, 1));
            const QDBusVariant result = co_await std::move(prompted);
            collection = result.variant().value<QDBusObjectPath>();
        }
    }
    // Done for an existing and a new collection alike; Unlock also lists objects that were already
    // open, so the check below holds for them as well.
    auto unlocking = unlock(client, {collection});
    const Paths unlocked = co_await std::move(unlocking);
    if (!unlocked.contains(collection)) {
        throw CredentialStoreError("the system keychain stayed locked");
    }
    co_return collection;
}

// The "plain" algorithm passes the secret without encryption on the session bus and needs no key
// exchange. The answer holds the algorithm's output at index 0 and the session path at index 1.
QCoro::Task<QDBusObjectPath> SecretServiceCredentialStore::openSession(SecretServiceClient& client) {
    auto opened = client.call(kSecrets, kServicePath, kServiceInterface, QStringLiteral("OpenSession"),
                              {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    const QList<QVariant> answer = co_await std::move(opened);
    co_return pathAt(answer, 1);
}

// The items are searched and unlocked before a session is opened, so a missing entry returns
// nullopt without one.
QCoro::Task<std::optional<QString>> SecretServiceCredentialStore::read(const QString& key) {
    SecretServiceClient client(QDBusConnection::sessionBus(), QDeadlineTimer(timeout_));
    auto checking = serviceAvailable(client);
    if (!co_await std::move(checking)) {
        auto fallingBack = fallback_->read(key);
        co_return co_await std::move(fallingBack);
    }
    auto finding = findUnlocked(client, key, true);
    const Paths items = co_await std::move(finding);
    if (items.isEmpty()) {
        co_return std::nullopt;
    }
    // Declared ahead of the session so that, from hold() on, leaving the coroutine by return or by
    // exception sends Close.
    SessionCloser closer(QDBusConnection::sessionBus());
    auto opening = openSession(client);
    const QDBusObjectPath session = co_await std::move(opening);
    closer.hold(session);
    // If several items match, only the first is read. The session tells the service how to encode
    // the secret.
    auto fetched = client.call(kSecrets, items.first().path(), kItemInterface, QStringLiteral("GetSecret"),
                               {QVariant::fromValue(session)});
    const QList<QVariant> answer = co_await std::move(fetched);
    const auto secret = qdbus_cast<SecretServiceSecret>(answer.value(0));
    co_return QString::fromUtf8(secret.value);
}

// Makes sure of an unlocked default collection first, then opens the session and creates the item
// in it. An existing entry with the same attributes is replaced, so writing a key twice leaves one
// entry.
QCoro::Task<void> SecretServiceCredentialStore::write(const QString& key, const QString& value) {
    SecretServiceClient client(QDBusConnection::sessionBus(), QDeadlineTimer(timeout_));
    auto checking = serviceAvailable(client);
    if (!co_await std::move(checking)) {
        auto fallingBack = fallback_->write(key, value);
        co_await std::move(fallingBack);
        co_return;
    }
    auto finding = defaultCollection(client);
    const QDBusObjectPath collection = co_await std::move(finding);
    SessionCloser closer(QDBusConnection::sessionBus());
    auto opening = openSession(client);
    const QDBusObjectPath session = co_await std::move(opening);
    closer.hold(session);

    // Exactly QtKeychain's attributes and label, so that replacing finds an entry it wrote.
    Attributes attributes = entryAttributes(key, serviceName_);
    attributes.insert(QStringLiteral("type"), QStringLiteral("plaintext"));
    attributes.insert(QStringLiteral("xdg:schema"), QStringLiteral("org.qt.keychain"));
    const QVariantMap properties{
        {QStringLiteral("org.freedesktop.Secret.Item.Label"), serviceName_},
        {QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributes)}};
    // The parameters stay empty because the plain algorithm has none; the value is UTF-8, matching
    // how read() decodes it.
    const SecretServiceSecret secret{session, {}, value.toUtf8(), QStringLiteral("text/plain")};
    // The final true asks for replacement of an item with equal attributes. A changed attribute
    // would therefore add a second entry beside the old one.
    auto created = client.call(kSecrets, collection.path(), kCollectionInterface,
                               QStringLiteral("CreateItem"), {properties, QVariant::fromValue(secret), true});
    const QList<QVariant> answer = co_await std::move(created);
    // The answer is the item path and a prompt path. A prompt is shown only if no item was made
    // yet, and the write is complete only after it; dismissing it throws.
    if (isNone(pathAt(answer, 0)) && !isNone(pathAt(answer, 1))) {
        auto prompted = client.prompt(pathAt(answer, 1));
        co_await std::move(prompted);
    }
}

// Deletes every match and not just the first, so that no duplicate remains to be read later. With
// no match the loop does not run and the call succeeds.
QCoro::Task<void> SecretServiceCredentialStore::remove(const QString& key) {
    SecretServiceClient client(QDBusConnection::sessionBus(), QDeadlineTimer(timeout_));
    auto checking = serviceAvailable(client);
    if (!co_await std::move(checking)) {
        auto fallingBack = fallback_->remove(key);
        co_await std::move(fallingBack);
        co_return;
    }
    auto finding = findUnlocked(client, key, false);
    const Paths items = co_await std::move(finding);
    for (const QDBusObjectPath& item : items) {
        auto deleted = client.call(kSecrets, item.path(), kItemInterface, QStringLiteral("Delete"));
        const QList<QVariant> answer = co_await std::move(deleted);
        // Delete returns only a prompt path: "/" means the item is gone already, another path
        // means the user must confirm first. The items go one at a time, so an error midway leaves
        // the earlier ones deleted.
        if (!isNone(pathAt(answer, 0))) {
            auto prompted = client.prompt(pathAt(answer, 0));
            co_await std::move(prompted);
        }
    }
}

}  // namespace quillmora
