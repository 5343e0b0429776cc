/*
 * Keeps credentials in a map and logs each call before looking at the failure flags, so refused
 * calls show up in the log too. failWrites affects write() alone: remove() still works under it.
 */
#include "support/FakeCredentialStore.h"

namespace quillmora::test {

QCoro::Task<Result<std::optional<QString>>> FakeCredentialStore::read(QString key) {
    calls.append(QStringLiteral("read:") + key);
    if (failAll) {
        co_return refused(QStringLiteral("keychain locked"));
    }
    if (!entries.contains(key)) {
        // A missing key is a success without a value, unlike a locked keychain.
        co_return std::optional<QString>();
    }
    co_return std::optional<QString>(entries.value(key));
}

QCoro::Task<Result<void>> FakeCredentialStore::write(QString key, QString value) {
    calls.append(QStringLiteral("write:") + key);
    if (failAll || failWrites) {
        co_return refused(QStringLiteral("keychain locked"));
    }
    entries.insert(key, value);
    co_return Result<void>();
}

QCoro::Task<Result<void>> FakeCredentialStore::remove(QString key) {
    calls.append(QStringLiteral("remove:") + key);
    if (failAll) {
        co_return refused(QStringLiteral("keychain locked"));
    }
    entries.remove(key);
    co_return Result<void>();
}

}  // namespace quillmora::test
