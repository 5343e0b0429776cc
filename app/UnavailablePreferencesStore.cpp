#include "app/UnavailablePreferencesStore.h"

#include "ports/PreferencesStoreError.h"

namespace quillmora {

namespace {
constexpr const char* kMessage = "the preferences store is not available";
}

QCoro::Task<void> UnavailablePreferencesStore::open() {
    throw PreferencesStoreError(kMessage);
    co_return;
}

std::optional<QString> UnavailablePreferencesStore::readText(const QString&) {
    throw PreferencesStoreError(kMessage);
}

std::optional<bool> UnavailablePreferencesStore::readBool(const QString&) {
    throw PreferencesStoreError(kMessage);
}

bool UnavailablePreferencesStore::containsKey(const QString&) {
    throw PreferencesStoreError(kMessage);
}

QCoro::Task<void> UnavailablePreferencesStore::writeText(const QString&, const QString&) {
    throw PreferencesStoreError(kMessage);
    co_return;
}

QCoro::Task<void> UnavailablePreferencesStore::writeBool(const QString&, bool) {
    throw PreferencesStoreError(kMessage);
    co_return;
}

QCoro::Task<void> UnavailablePreferencesStore::remove(const QString&) {
    throw PreferencesStoreError(kMessage);
    co_return;
}

}  // namespace quillmora
