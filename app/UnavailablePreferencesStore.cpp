/*
 * The coroutines share one failure, but the plain reads have no way to report an error and answer
 * as if the key were absent. A caller therefore learns that the store is unavailable only from
 * open(), a write or a removal.
 */
#include "app/UnavailablePreferencesStore.h"

namespace quillmora {

namespace {
Failure unavailable() {
    return PreferencesStore::refused(QStringLiteral("the preferences store is not available"));
}
}  // namespace

QCoro::Task<Result<void>> UnavailablePreferencesStore::open() {
    co_return unavailable();
}

std::optional<QString> UnavailablePreferencesStore::readText(const QString&) {
    return std::nullopt;
}

std::optional<bool> UnavailablePreferencesStore::readBool(const QString&) {
    return std::nullopt;
}

// Agrees with the two reads, which find no value either.
bool UnavailablePreferencesStore::containsKey(const QString&) {
    return false;
}

QCoro::Task<Result<void>> UnavailablePreferencesStore::writeText(QString, QString) {
    co_return unavailable();
}

QCoro::Task<Result<void>> UnavailablePreferencesStore::writeBool(QString, bool) {
    co_return unavailable();
}

QCoro::Task<Result<void>> UnavailablePreferencesStore::remove(QString) {
    co_return unavailable();
}

}  // namespace quillmora
