#include "host/QtKeychainCredentialStore.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>
#include <QPointer>
#include <memory>

#include "settings/CredentialStoreError.h"

namespace quillmora {

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename T>
using JobPtr = std::unique_ptr<T, DeleteLater>;

[[noreturn]] void throwTimeout() {
    throw CredentialStoreError("the system keychain did not answer in time");
}

[[noreturn]] void throwJobError(const QKeychain::Job& job) {
    throw CredentialStoreError(job.errorString().toStdString());
}

}  // namespace

QtKeychainCredentialStore::QtKeychainCredentialStore(QString serviceName, std::chrono::milliseconds timeout)
    : serviceName_(std::move(serviceName)), timeout_(timeout) {}

QCoro::Task<bool> QtKeychainCredentialStore::run(QKeychain::Job* job) {
    job->setAutoDelete(false);
    auto finished = qCoro(job, &QKeychain::Job::finished, timeout_);
    job->start();
    const auto result = co_await std::move(finished);
    co_return result.has_value();
}

QCoro::Task<std::optional<QString>> QtKeychainCredentialStore::read(const QString& key) {
    JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(serviceName_));
    job->setKey(key);
    if (!co_await run(job.get())) {
        throwTimeout();
    }
    if (job->error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError) {
        throwJobError(*job);
    }
    co_return job->textData();
}

QCoro::Task<void> QtKeychainCredentialStore::write(const QString& key, const QString& value) {
    JobPtr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(serviceName_));
    job->setKey(key);
    job->setTextData(value);
    if (!co_await run(job.get())) {
        throwTimeout();
    }
    if (job->error() != QKeychain::NoError) {
        throwJobError(*job);
    }
}

QCoro::Task<void> QtKeychainCredentialStore::remove(const QString& key) {
    JobPtr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(serviceName_));
    job->setKey(key);
    if (!co_await run(job.get())) {
        throwTimeout();
    }
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        throwJobError(*job);
    }
}

}  // namespace quillmora
