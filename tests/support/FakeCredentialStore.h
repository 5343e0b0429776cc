#pragma once

#include <QMap>
#include <QStringList>

#include "ports/CredentialStore.h"

namespace quillmora::test {

// In-memory credential store that can be told to fail every call.
class FakeCredentialStore final : public CredentialStore {
public:
    QMap<QString, QString> entries;
    QStringList calls;  // "read:key", "write:key", "remove:key"
    bool failAll = false;
    bool failWrites = false;  // reads work, writes fail: a locked keyring

    QCoro::Task<Result<std::optional<QString>>> read(QString key) override;
    QCoro::Task<Result<void>> write(QString key, QString value) override;
    QCoro::Task<Result<void>> remove(QString key) override;
};

}  // namespace quillmora::test
