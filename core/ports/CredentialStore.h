#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

#include "common/Result.h"

namespace quillmora {

// Port: the secure credential store. A call the platform refuses or fails (a locked keyring, no
// backend, no answer in time) fails as a value, its detail saying why. Keys and values by value: a call
// may outlive the caller's temporaries.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    virtual QCoro::Task<Result<std::optional<QString>>> read(QString key) = 0;
    virtual QCoro::Task<Result<void>> write(QString key, QString value) = 0;
    virtual QCoro::Task<Result<void>> remove(QString key) = 0;

    // The failure of an access the store could not make.
    static Failure refused(const QString& why) { return Failure{FailureKind::Other, std::nullopt, why}; }
};

}  // namespace quillmora
