#pragma once

#include <QString>
#include <memory>

#include "ports/PreferencesStore.h"

class QSettings;

namespace quillmora {

// Preferences in QSettings (native format by default), every key under a group of its own.
class QSettingsPreferencesStore final : public PreferencesStore {
public:
    // The user's native preferences of this application.
    QSettingsPreferencesStore();
    // An INI file at the given path; for tests and tools.
    explicit QSettingsPreferencesStore(const QString& iniFilePath);
    ~QSettingsPreferencesStore() override;

    QCoro::Task<Result<void>> open() override;
    std::optional<QString> readText(const QString& key) override;
    std::optional<bool> readBool(const QString& key) override;
    bool containsKey(const QString& key) override;
    QCoro::Task<Result<void>> writeText(QString key, QString value) override;
    QCoro::Task<Result<void>> writeBool(QString key, bool value) override;
    QCoro::Task<Result<void>> remove(QString key) override;
    QCoro::Task<Result<void>> writeAll(QList<PreferenceWrite> values) override;
    // How often the file was written out (each is one replacement of the whole file).
    int commits() const { return commits_; }

private:
    QSettings& settings();
    Result<void> persist();

    QString iniFilePath_;
    std::unique_ptr<QSettings> settings_;
    int commits_ = 0;
};

}  // namespace quillmora
