/*
 * All three operations ignore their arguments and share one failure. read() gives that failure,
 * not a success holding an empty optional, so the two stay distinguishable.
 */
#include "app/UnavailableCredentialStore.h"

namespace quillmora {

namespace {
Failure unavailable() {
    return CredentialStore::refused(QStringLiteral("the credential store is not available"));
}
}  // namespace

QCoro::Task<Result<std::optional<QString>>> UnavailableCredentialStore::read(QString) {
    co_return unavailable();
}

QCoro::Task<Result<void>> UnavailableCredentialStore::write(QString, QString) {
    co_return unavailable();
}

QCoro::Task<Result<void>> UnavailableCredentialStore::remove(QString) {
    co_return unavailable();
}

}  // namespace quillmora
