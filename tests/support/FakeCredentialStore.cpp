#include "support/FakeCredentialStore.h"

#include "ports/CredentialStoreError.h"

namespace quillmora::test {

QCoro::Task<std::optional<QString>> FakeCredentialStore::read(const QString& key) {
    calls.append(QStringLiteral("read:") + key);
    if (failAll) {
        throw CredentialStoreError("keychain locked");
    }
    if (!entries.contains(key)) {
        co_return std::nullopt;
    }
    co_return entries.value(key);
}

QCoro::Task<void> FakeCredentialStore::write(const QString& key, const QString& value) {
    calls.append(QStringLiteral("write:") + key);
    if (failAll || failWrites) {
        throw CredentialStoreError("keychain locked");
    }
    entries.insert(key, value);
    co_return;
}

QCoro::Task<void> FakeCredentialStore::remove(const QString& key) {
    calls.append(QStringLiteral("remove:") + key);
    if (failAll) {
        throw CredentialStoreError("keychain locked");
    }
    entries.remove(key);
    co_return;
}

}  // namespace quillmora::test
