#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QUuid>
#include <QtTest>
#include <functional>
#include <memory>

#include "host/QtKeychainCredentialStore.h"
#include "host/SecretServiceCredentialStore.h"
#include "settings/CredentialStoreError.h"
#include "support/FakeCredentialStore.h"
#include "support/TaskResult.h"

using namespace quillmora;
using namespace quillmora::test;
using namespace std::chrono_literals;

using StoreFactory = std::function<std::shared_ptr<CredentialStore>(const QString& service,
                                                                    std::chrono::milliseconds timeout)>;
Q_DECLARE_METATYPE(StoreFactory)

namespace {

const QString kKey = QStringLiteral("quillmora_api_key_v1");

std::shared_ptr<CredentialStore> qtKeychain(const QString& service, std::chrono::milliseconds timeout = 20s) {
    return std::make_shared<QtKeychainCredentialStore>(service, timeout);
}

std::shared_ptr<CredentialStore> secretService(const QString& service,
                                               std::chrono::milliseconds timeout = 20s) {
    return std::make_shared<SecretServiceCredentialStore>(service, qtKeychain(service, timeout), timeout);
}

// The items the Secret Service holds under the entry's account and service, whatever wrote them.
qsizetype storedItems(const QString& service) {
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search << QVariant::fromValue(
        QMap<QString, QString>{{QStringLiteral("user"), kKey}, {QStringLiteral("server"), service}});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(search);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return -1;
    }
    return qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().value(0)).size() +
           qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().value(1)).size();
}

}  // namespace

class TestKeychainCredentialStore : public QObject {
    Q_OBJECT

    QString mode = qEnvironmentVariable("QUILLMORA_KEYCHAIN_MODE");

    static QString freshService() {
        return QStringLiteral("QuillMora Test ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    static void addStores() {
        QTest::addColumn<StoreFactory>("make");
        QTest::newRow("Secret Service over D-Bus") << StoreFactory(
            [](const QString& service, auto timeout) { return secretService(service, timeout); });
        QTest::newRow("QtKeychain") << StoreFactory(
            [](const QString& service, auto timeout) { return qtKeychain(service, timeout); });
    }

private Q_SLOTS:
    void writesReadsAndDeletesAgainstTheRealStore_data() { addStores(); }
    void writesReadsAndDeletesAgainstTheRealStore() {
        if (mode != QLatin1StringView("real")) {
            QSKIP("needs a Secret Service");
        }
        QFETCH(StoreFactory, make);
        const QString service = freshService();
        auto store = make(service, 20s);
        auto missing = wait(store->read(kKey));
        QVERIFY2(missing.ok(), missing.errorText().c_str());
        QVERIFY(!missing.value->has_value());

        QVERIFY(wait(store->write(kKey, QStringLiteral("sk_ünïcode"))).ok());
        auto read = wait(store->read(kKey));
        QVERIFY2(read.ok(), read.errorText().c_str());
        QCOMPARE(read.value->value_or(QString()), QStringLiteral("sk_ünïcode"));

        QVERIFY(wait(store->write(kKey, QString())).ok());
        QCOMPARE(wait(store->read(kKey)).value->value_or(QStringLiteral("x")), QString());
        QCOMPARE(storedItems(service), 1);  // replaced, not doubled

        QVERIFY(wait(store->remove(kKey)).ok());
        QVERIFY(!wait(store->read(kKey)).value->has_value());
        QVERIFY(wait(store->remove(kKey)).ok());  // deleting what is gone is fine
    }

    // A key saved by an earlier release (through QtKeychain) is read, replaced and deleted, and the other
    // way round; there is never a second entry.
    void entriesAreThoseQtKeychainWrites() {
        if (mode != QLatin1StringView("real")) {
            QSKIP("needs a Secret Service");
        }
        const QString service = freshService();
        const auto older = qtKeychain(service);
        const auto store = secretService(service);

        QVERIFY(wait(older->write(kKey, QStringLiteral("sk_from_before"))).ok());
        QCOMPARE(wait(store->read(kKey)).value->value_or(QString()), QStringLiteral("sk_from_before"));

        QVERIFY(wait(store->write(kKey, QStringLiteral("sk_new"))).ok());
        QCOMPARE(storedItems(service), 1);
        QCOMPARE(wait(older->read(kKey)).value->value_or(QString()), QStringLiteral("sk_new"));

        QVERIFY(wait(store->remove(kKey)).ok());
        QCOMPARE(storedItems(service), 0);
        QVERIFY(!wait(older->read(kKey)).value->has_value());
    }

    // A locked keyring whose unlock prompt cannot be shown (no display): each call is refused at once,
    // with the reason, instead of waiting on a prompt nobody sees. Own session: it locks the keyring.
    void aLockedKeyringRefusesWithoutHanging() {
        if (mode != QLatin1StringView("locked")) {
            QSKIP("needs a Secret Service of its own to lock");
        }
        const QString service = freshService();
        QVERIFY(wait(secretService(service)->write(kKey, QStringLiteral("sk_1"))).ok());
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        QDBusMessage lock = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        lock << QVariant::fromValue(QList<QDBusObjectPath>{
            QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/aliases/default"))});
        QCOMPARE(QDBusConnection::sessionBus().call(lock).type(), QDBusMessage::ReplyMessage);

        const auto store = secretService(service, 10s);
        QElapsedTimer clock;
        clock.start();
        const auto read = wait(store->read(kKey));
        QVERIFY(read.failedWith<CredentialStoreError>());
        QVERIFY2(QString::fromStdString(read.errorText()).contains(QLatin1StringView("locked")),
                 read.errorText().c_str());
        QVERIFY(wait(store->write(kKey, QStringLiteral("sk_2"))).failedWith<CredentialStoreError>());
        QVERIFY(wait(store->remove(kKey)).failedWith<CredentialStoreError>());
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }

    void withoutASessionBusEveryCallFailsAndReturns_data() { addStores(); }
    void withoutASessionBusEveryCallFailsAndReturns() {
        if (mode != QLatin1StringView("nobus")) {
            QSKIP("needs a machine without a session bus");
        }
        QFETCH(StoreFactory, make);
        // A short limit: under an X display a call may wait on a prompt that nobody sees.
        const auto store = make(freshService(), 5s);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(wait(store->read(kKey)).failedWith<CredentialStoreError>());
        QVERIFY(wait(store->write(kKey, QStringLiteral("v"))).failedWith<CredentialStoreError>());
        QVERIFY(wait(store->remove(kKey)).failedWith<CredentialStoreError>());
        qInfo("three calls failed after %lld ms", static_cast<long long>(clock.elapsed()));
    }

    // Where the bus has no Secret Service (KWallet 5, no bus at all), the platform's other store answers.
    void withoutASecretServiceTheFallbackAnswers() {
        if (mode != QLatin1StringView("nobus")) {
            QSKIP("needs a machine without a session bus");
        }
        if (qEnvironmentVariableIsSet("DISPLAY")) {
            QSKIP("under an X display the bus library launches a session bus of its own");
        }
        auto fallback = std::make_shared<FakeCredentialStore>();
        fallback->entries.insert(kKey, QStringLiteral("sk_wallet"));
        SecretServiceCredentialStore store(freshService(), fallback, 5s);
        QCOMPARE(wait(store.read(kKey)).value->value_or(QString()), QStringLiteral("sk_wallet"));
        QVERIFY(wait(store.write(kKey, QStringLiteral("sk_2"))).ok());
        QVERIFY(wait(store.remove(kKey)).ok());
        QCOMPARE(fallback->calls,
                 QStringList({QStringLiteral("read:") + kKey, QStringLiteral("write:") + kKey,
                              QStringLiteral("remove:") + kKey}));
    }
};

QTEST_GUILESS_MAIN(TestKeychainCredentialStore)
#include "tst_keychain_credential_store.moc"
