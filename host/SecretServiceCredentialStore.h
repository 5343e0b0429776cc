#pragma once

#include <QDBusObjectPath>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>

#include "settings/CredentialStore.h"

namespace quillmora {

class SecretServiceClient;

// Credentials in the Secret Service (GNOME Keyring, KeePassXC, a recent KWallet) spoken to directly over
// the session bus that the app holds anyway: libsecret would bring GIO, GObject and libgcrypt into the
// process for a single read at start. Entries are those QtKeychain writes (its schema and attributes),
// so a key stored by an earlier release is found, and replaced rather than doubled. Where the bus has
// no Secret Service (an older KWallet, no bus at all) every call goes to the fallback store.
//
// Secrets travel in the "plain" transfer algorithm: only the user's own programs can read the session
// bus, and GNOME Keyring hands an unlocked item to any of them that asks.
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
