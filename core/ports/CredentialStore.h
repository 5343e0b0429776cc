#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

namespace quillmora {

// Port: the secure credential store. Each call fails with CredentialStoreError when the platform
// refuses or fails the access.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(const QString& key) = 0;
    virtual QCoro::Task<void> write(const QString& key, const QString& value) = 0;
    virtual QCoro::Task<void> remove(const QString& key) = 0;
};

}  // namespace quillmora
