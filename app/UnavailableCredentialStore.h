#pragma once

#include "ports/CredentialStore.h"

namespace quillmora {

// Stands in for a credential store that failed to register: every call fails with the store's error.
class UnavailableCredentialStore final : public CredentialStore {
public:
    QCoro::Task<Result<std::optional<QString>>> read(const QString& key) override;
    QCoro::Task<Result<void>> write(const QString& key, const QString& value) override;
    QCoro::Task<Result<void>> remove(const QString& key) override;
};

}  // namespace quillmora
