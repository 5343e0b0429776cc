#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QUuid>
#include <QtTest>
#include <memory>

#include "host/QtKeychainCredentialStore.h"
#include "settings/SettingsRepository.h"
#include "support/FakePreferencesStore.h"
#include "support/TaskResult.h"

using namespace quillmora;
using namespace quillmora::test;
using namespace std::chrono_literals;

namespace {

// Used for the store calls and for the "user" attribute in the raw search; the two must agree or
// the search counts nothing.
const QString kKey = QStringLiteral("quillmora_api_key_v1");

std::shared_ptr<CredentialStore> qtKeychain(const QString& service, std::chrono::milliseconds timeout = 20s) {
    return std::make_shared<QtKeychainCredentialStore>(service, timeout);
}

// A Secret Service that answers like a locked KeePassXC database: searches find nothing, the default
// collection says it is locked, unlocking unlocks nothing and creating an item is refused.
class LockedSecretService final : public QDBusVirtualObject {
public:
    // Member names in order of arrival, including the calls that are then refused.
    QStringList calls;

    QString introspect(const QString&) const override { return {}; }

    // Each branch sends its own reply and returns true, which tells QtDBus the message is handled;
    // with false it would answer with an error of its own.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        calls << member;
        const QDBusObjectPath collection(QStringLiteral("/org/freedesktop/secrets/collection/passwords"));
        const QList<QDBusObjectPath> none;
        QList<QVariant> reply;
        if (member == QLatin1StringView("OpenSession")) {
            // The first argument names the session's algorithm. Anything but "plain" gets
            // NotSupported, the answer on which a client can try again with "plain", so no key
            // exchange is needed here.
            if (message.arguments().value(0).toString() != QLatin1StringView("plain")) {
                connection.send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.DBus.Error.NotSupported"), QStringLiteral("plain only")));
                return true;
            }
            reply << QVariant::fromValue(QDBusVariant(QString()))
                  << QVariant::fromValue(
                         QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/session/1")));
        } else if (member == QLatin1StringView("SearchItems")) {
            // The two lists are the unlocked and the locked matches. With both empty, the reply
            // alone looks just like that for a key never stored.
            reply << QVariant::fromValue(none) << QVariant::fromValue(none);
        } else if (member == QLatin1StringView("ReadAlias")) {
            reply << QVariant::fromValue(collection);
        } else if (member == QLatin1StringView("Unlock")) {
            // No object was unlocked, and the path "/" means there is no prompt to wait for, so
            // the call succeeds without changing anything.
            reply << QVariant::fromValue(none) << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")));
        } else if (member == QLatin1StringView("Get")) {
            // Argument 0 is the interface and argument 1 the property. The value goes back inside
            // a D-Bus variant, as the standard Properties interface requires.
            const QString property = message.arguments().value(1).toString();
            const QVariant value = property == QLatin1StringView("Locked") ? QVariant(true)
                                   : property == QLatin1StringView("Collections")
                                       ? QVariant::fromValue(QList<QDBusObjectPath>{collection})
                                       : QVariant(QString());
            reply << QVariant::fromValue(QDBusVariant(value));
        } else if (member == QLatin1StringView("GetAll")) {
            QVariantMap properties;
            // The service and its collection share this handler, so the object path decides whose
            // properties are returned.
            if (message.path() == collection.path()) {
                properties.insert(QStringLiteral("Locked"), true);
                properties.insert(QStringLiteral("Label"), QStringLiteral("Passwords"));
            } else {
                properties.insert(QStringLiteral("Collections"),
                                  QVariant::fromValue(QList<QDBusObjectPath>{collection}));
            }
            reply << properties;
        } else {
            // Whatever is not listed above ends here, CreateItem included.
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.Secret.Error.IsLocked"),
                                                     QStringLiteral("The database is locked")));
            return true;
        }
        connection.send(message.createReply(reply));
        return true;
    }
};

// The items the Secret Service holds under the entry's account and service, whatever wrote them.
qsizetype storedItems(const QString& service) {
    // QtDBus can only send a map type that is registered; this one is the attribute argument of
    // SearchItems.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search << QVariant::fromValue(
        QMap<QString, QString>{{QStringLiteral("user"), kKey}, {QStringLiteral("server"), service}});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(search);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // A failed search must not pass for an empty one: -1 matches no real count.
        return -1;
    }
    // Unlocked and locked matches are added, so an item still counts after its keyring is locked:
    // 0 + 1 = 1.
    return qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().value(0)).size() +
           qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().value(1)).size();
}

}  // namespace

// The mode is read once, when the object is constructed. With the variable unset it matches no
// test, and all of them skip.
class TestKeychainCredentialStore : public QObject {
    Q_OBJECT

    QString mode = qEnvironmentVariable("QUILLMORA_KEYCHAIN_MODE");

    // A random name for each call keeps entries left by earlier runs, or the user's own, out of
    // the results.
    static QString freshService() {
        return QStringLiteral("QuillMora Test ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

private Q_SLOTS:
    void writesReadsAndDeletesAgainstTheRealStore() {
        if (mode != QLatin1StringView("real")) {
            QSKIP("needs a Secret Service");
        }
        const QString service = freshService();
        auto store = qtKeychain(service, 20s);
        // An absent key is a successful read with an empty optional, not a failure.
        auto missing = outcome(store->read(kKey));
        QVERIFY2(missing, why(missing));
        QVERIFY(!missing.value().has_value());

        QVERIFY(outcome(store->write(kKey, QStringLiteral("sk_ünïcode"))));
        auto read = outcome(store->read(kKey));
        QVERIFY2(read, why(read));
        QCOMPARE(read.value().value_or(QString()), QStringLiteral("sk_ünïcode"));

        QVERIFY(outcome(store->write(kKey, QString())));
        // The fallback "x" tells the cases apart: a stored empty string compares equal, an absent
        // key would give "x" and fail.
        QCOMPARE(outcome(store->read(kKey)).value().value_or(QStringLiteral("x")), QString());
        QCOMPARE(storedItems(service), 1);  // replaced, not doubled

        QVERIFY(outcome(store->remove(kKey)));
        QVERIFY(!outcome(store->read(kKey)).value().has_value());
        QVERIFY(outcome(store->remove(kKey)));  // deleting what is gone is fine
    }

    // A locked keyring whose unlock prompt cannot be shown (no display): each call returns at once instead
    // of waiting on a prompt nobody sees; a read is refused with the reason (not taken as "no key"), a
    // write is refused, and a delete (which libsecret skips for locked items) removes nothing. Own
    // session: it locks the keyring.
    void aLockedKeyringRefusesWithoutHanging() {
        if (mode != QLatin1StringView("locked")) {
            QSKIP("needs a Secret Service of its own to lock");
        }
        const QString service = freshService();
        // The item has to be written before the lock, since the later count expects it to be
        // there.
        QVERIFY(outcome(qtKeychain(service)->write(kKey, QStringLiteral("sk_1"))));
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        QDBusMessage lock = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        lock << QVariant::fromValue(QList<QDBusObjectPath>{
            QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/aliases/default"))});
        QCOMPARE(QDBusConnection::sessionBus().call(lock).type(), QDBusMessage::ReplyMessage);

        // The 10 s limit lies above the 5 s checked at the end, so a call that ran into its
        // timeout would fail the test.
        const auto store = qtKeychain(service, 10s);
        QElapsedTimer clock;
        clock.start();
        const auto read = outcome(store->read(kKey));
        QVERIFY(!read);
        QVERIFY2(read.failure().detail.contains(QLatin1StringView("locked")), why(read));
        QVERIFY(!outcome(store->write(kKey, QStringLiteral("sk_2"))));
        // The result is left unchecked on purpose; the count that follows shows whether anything
        // was removed.
        outcome(store->remove(kKey));
        // One item means both that the refused write added none and that the delete took none.
        QCOMPARE(storedItems(service), 1);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }

    void withoutASessionBusEveryCallFailsAndReturns() {
        if (mode != QLatin1StringView("nobus")) {
            QSKIP("needs a machine without a session bus");
        }
        // A short limit: under an X display a call may wait on a prompt that nobody sees.
        const auto store = qtKeychain(freshService(), 5s);
        // The time is only reported, not checked against a bound.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!outcome(store->read(kKey)));
        QVERIFY(!outcome(store->write(kKey, QStringLiteral("v"))));
        QVERIFY(!outcome(store->remove(kKey)));
        qInfo("three calls failed after %lld ms", static_cast<long long>(clock.elapsed()));
    }

    // A locked KeePassXC database answers a search with no items. That is no absent key: the read is
    // refused, and saving the other settings leaves the stored key alone.
    void aLockedDatabaseThatFindsNothingIsUnreadableNotAbsent() {
        if (mode != QLatin1StringView("fakelocked")) {
            QSKIP("needs a session bus of its own for the stand-in Secret Service");
        }
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("secrets"));
        LockedSecretService secrets;
        // SubPath also routes calls for the collection's path, which lies below this one, to the
        // same object. It is registered before the service name, so whoever finds the name finds
        // the object too.
        QVERIFY(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/secrets"), &secrets,
                                          QDBusConnection::SubPath));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.secrets")));

        const auto store = qtKeychain(freshService(), 10s);
        const auto read = outcome(store->read(kKey));
        QVERIFY2(!read, "read as absent");
        // Shows that the read got as far as searching, and did not fail earlier for some other
        // reason.
        QVERIFY2(secrets.calls.contains(QStringLiteral("SearchItems")), qPrintable(secrets.calls.join(u',')));

        auto preferences = std::make_shared<FakePreferencesStore>();
        SettingsRepository repository(preferences, store);
        // Loading succeeds although the key cannot be read; keyUnread() carries that fact, while
        // apiKey stays empty.
        auto loaded = outcome(repository.load());
        QVERIFY2(loaded, why(loaded));
        QVERIFY(repository.keyUnread());
        QVERIFY(!loaded.value().apiKey);
        AppSettings changed = loaded.value();
        changed.watchFolder = QStringLiteral("/another/folder");
        // Drops the calls made by the reads, so that the check below sees only what saving caused.
        secrets.calls.clear();
        QVERIFY(outcome(repository.save(changed)));
        // CreateItem is how a client stores a secret, so its absence shows that saving did not try
        // to overwrite the key with the empty one loaded.
        QVERIFY2(!secrets.calls.contains(QStringLiteral("CreateItem")), qPrintable(secrets.calls.join(u',')));
        bus.unregisterService(QStringLiteral("org.freedesktop.secrets"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestKeychainCredentialStore)
#include "tst_keychain_credential_store.moc"
