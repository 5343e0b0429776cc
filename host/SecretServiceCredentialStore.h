#pragma once

#include <QDBusObjectPath>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>

#include "settings/CredentialStore.h"

namespace quillmora {

class SecretServiceClient;

// Credentials in the Secret Service (GNOME Keyring, KeePassXC, KWallet 6) spoken to directly over the
// session bus that the app holds anyway: libsecret would bring GIO, GObject and libgcrypt into the
// process for a single read at start. Entries are those QtKeychain writes (its schema and attributes),
// so a key stored by an earlier release is found, and replaced rather than doubled. Where the bus has
// no Secret Service (KWallet 5, no bus at all) every call goes to the fallback store.
//
// Secrets travel in the "plain" transfer algorithm: the service hands an unlocked item to any client of
// the same user on the same bus, so encrypting the transfer would keep nothing from anyone who could read
// the bus.
class SecretServiceCredentialStore final : public CredentialStore {
public:
    SecretServiceCredentialStore(QString serviceName, std::shared_ptr<CredentialStore> fallback,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(20));

    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<void> write(const QString& key, const QString& value) override;
    QCoro::Task<void> remove(const QString& key) override;

private:
    QCoro::Task<bool> serviceAvailable(SecretServiceClient& client);
    // The items of this service's entry, unlocked (which may ask the user); absent ones are left out.
    QCoro::Task<QList<QDBusObjectPath>> findUnlocked(SecretServiceClient& client, const QString& key,
                                                     bool plainTextOnly);
    QCoro::Task<QList<QDBusObjectPath>> unlock(SecretServiceClient& client, QList<QDBusObjectPath> objects);
    QCoro::Task<QDBusObjectPath> defaultCollection(SecretServiceClient& client);
    QCoro::Task<QDBusObjectPath> openSession(SecretServiceClient& client);

    QString serviceName_;
    std::shared_ptr<CredentialStore> fallback_;
    std::chrono::milliseconds timeout_;
    bool serviceSeen_ = false;
};

}  // namespace quillmora
