#pragma once

#include "ports/PreferencesStore.h"

namespace quillmora {

// Stands in for a preferences store that failed to register: opening it fails.
class UnavailablePreferencesStore final : public PreferencesStore {
public:
    QCoro::Task<void> open() override;
    std::optional<QString> readText(const QString& key) override;
    std::optional<bool> readBool(const QString& key) override;
    bool containsKey(const QString& key) override;
    QCoro::Task<void> writeText(const QString& key, const QString& value) override;
    QCoro::Task<void> writeBool(const QString& key, bool value) override;
    QCoro::Task<void> remove(const QString& key) override;
};

}  // namespace quillmora
