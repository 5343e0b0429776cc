#pragma once

#include "ports/PreferencesStore.h"

namespace quillmora {

// Stands in for a preferences store that failed to register: opening and writing fail, nothing is read.
class UnavailablePreferencesStore final : public PreferencesStore {
public:
    QCoro::Task<Result<void>> open() override;
    std::optional<QString> readText(const QString& key) override;
    std::optional<bool> readBool(const QString& key) override;
    bool containsKey(const QString& key) override;
    QCoro::Task<Result<void>> writeText(QString key, QString value) override;
    QCoro::Task<Result<void>> writeBool(QString key, bool value) override;
    QCoro::Task<Result<void>> remove(QString key) override;
};

}  // namespace quillmora
