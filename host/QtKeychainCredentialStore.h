#pragma once

#include <QString>
#include <chrono>

#include "ports/CredentialStore.h"

namespace QKeychain {
class Job;
}

namespace quillmora {

// Credentials in the system keychain through QtKeychain (Secret Service on Linux). A keychain that does
// not answer within the time limit counts as failed: a hidden unlock prompt must not hang the app.
class QtKeychainCredentialStore final : public CredentialStore {
public:
    explicit QtKeychainCredentialStore(QString serviceName,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(20));

    QCoro::Task<Result<std::optional<QString>>> read(QString key) override;
    QCoro::Task<Result<void>> write(QString key, QString value) override;
    QCoro::Task<Result<void>> remove(QString key) override;

private:
    // Starts the job and waits for it; the job is deleted afterwards. False when it timed out.
    QCoro::Task<bool> run(QKeychain::Job* job);

    QString serviceName_;
    std::chrono::milliseconds timeout_;
};

}  // namespace quillmora
