#pragma once

#include "ports/CredentialStore.h"

namespace quillmora {

// Stands in for a credential store that failed to register: every call fails with the store's error.
class UnavailableCredentialStore final : public CredentialStore {
public:
    QCoro::Task<Result<std::optional<QString>>> read(QString key) override;
    QCoro::Task<Result<void>> write(QString key, QString value) override;
    QCoro::Task<Result<void>> remove(QString key) override;
};

}  // namespace quillmora
