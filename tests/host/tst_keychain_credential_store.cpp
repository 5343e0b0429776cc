#include <QElapsedTimer>
#include <QUuid>
#include <QtTest>

#include "host/QtKeychainCredentialStore.h"
#include "settings/CredentialStoreError.h"
#include "support/TaskResult.h"

using namespace quillmora;
using namespace quillmora::test;
using namespace std::chrono_literals;

class TestKeychainCredentialStore : public QObject {
    Q_OBJECT

    QString mode = qEnvironmentVariable("QUILLMORA_KEYCHAIN_MODE");
    QString service = QStringLiteral("QuillMora Test ") + QUuid::createUuid().toString(QUuid::WithoutBraces);

private Q_SLOTS:
    void writesReadsAndDeletesAgainstTheRealStore() {
        if (mode != QLatin1StringView("real")) {
            QSKIP("needs a Secret Service");
        }
        QtKeychainCredentialStore store(service);
        const QString key = QStringLiteral("quillmora_api_key_v1");
        auto missing = wait(store.read(key));
        QVERIFY2(missing.ok(), missing.errorText().c_str());
        QVERIFY(!missing.value->has_value());

        QVERIFY(wait(store.write(key, QStringLiteral("sk_ünïcode"))).ok());
        auto read = wait(store.read(key));
        QVERIFY(read.ok());
        QCOMPARE(read.value->value_or(QString()), QStringLiteral("sk_ünïcode"));

        QVERIFY(wait(store.write(key, QString())).ok());
        QCOMPARE(wait(store.read(key)).value->value_or(QStringLiteral("x")), QString());

        QVERIFY(wait(store.remove(key)).ok());
        QVERIFY(!wait(store.read(key)).value->has_value());
        QVERIFY(wait(store.remove(key)).ok());  // deleting what is gone is fine
    }

    void withoutASessionBusEveryCallFailsAndReturns() {
        if (mode != QLatin1StringView("nobus")) {
            QSKIP("needs a machine without a session bus");
        }
        QtKeychainCredentialStore store(service, 5s);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(wait(store.read(QStringLiteral("k"))).failedWith<CredentialStoreError>());
        QVERIFY(
            wait(store.write(QStringLiteral("k"), QStringLiteral("v"))).failedWith<CredentialStoreError>());
        QVERIFY(wait(store.remove(QStringLiteral("k"))).failedWith<CredentialStoreError>());
        qInfo("three calls failed after %lld ms", static_cast<long long>(clock.elapsed()));
    }
};

QTEST_GUILESS_MAIN(TestKeychainCredentialStore)
#include "tst_keychain_credential_store.moc"
