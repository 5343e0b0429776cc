/*
 * Answers each read, write and remove with a CredentialStoreError.
 */
#include "app/UnavailableCredentialStore.h"

#include "ports/CredentialStoreError.h"

namespace quillmora {

namespace {
constexpr const char* kMessage = "the credential store is not available";
}

QCoro::Task<std::optional<QString>> UnavailableCredentialStore::read(const QString&) {
    throw CredentialStoreError(kMessage);
    // Never reached, but it makes this a coroutine: the exception is kept in the task and rethrown
    // where that is awaited, not at the call.
    co_return std::nullopt;
}

QCoro::Task<void> UnavailableCredentialStore::write(const QString&, const QString&) {
    throw CredentialStoreError(kMessage);
    co_return;
}

QCoro::Task<void> UnavailableCredentialStore::remove(const QString&) {
    throw CredentialStoreError(kMessage);
    co_return;
}

}  // namespace quillmora
