#pragma once

#include <qcoro/qcorotask.h>
#include <memory>

#include "settings/AppSettings.h"

namespace quillmora {

class PreferencesStore;
class CredentialStore;

// Reads and writes AppSettings: plain values in the preferences store, the API key in the credential
// store. No cache: every load reads the stores afresh.
class SettingsRepository {
public:
    SettingsRepository(std::shared_ptr<PreferencesStore> preferences,
                       std::shared_ptr<CredentialStore> credentials);

    QCoro::Task<AppSettings> load();
    QCoro::Task<void> save(AppSettings settings);

private:
    // Static: a load may outlive the repository that started it.
    static QCoro::Task<void> migrateLegacySettingsIfNeeded(PreferencesStore& preferences,
                                                           std::shared_ptr<CredentialStore> credentials);

    std::shared_ptr<PreferencesStore> preferences_;
    std::shared_ptr<CredentialStore> credentials_;
};

}  // namespace quillmora
