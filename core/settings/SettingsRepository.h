#pragma once

#include <qcoro/qcorotask.h>
#include <memory>

#include "common/Result.h"
#include "settings/AppSettings.h"

namespace quillmora {

class PreferencesStore;
class CredentialStore;

// Reads and writes AppSettings: plain values in the preferences store, the API key in the credential
// store. No cache: every load reads the stores afresh. A preferences store that cannot be opened or
// written fails the call; a credential store that fails leaves the key unread or unstored (below).
class SettingsRepository {
public:
    SettingsRepository(std::shared_ptr<PreferencesStore> preferences,
                       std::shared_ptr<CredentialStore> credentials);

    QCoro::Task<Result<AppSettings>> load();
    QCoro::Task<Result<void>> save(AppSettings settings);
    // The credential store failed to read the key at the last load (locked, slow, no keychain).
    bool keyUnread() const { return keyState_->unread; }
    // The last save could not store the key (the other settings were stored).
    bool keyNotStored() const { return keyState_->storeFailed; }

private:
    // Static: a load may outlive the repository that started it.
    static QCoro::Task<Result<void>> migrateLegacySettingsIfNeeded(
        PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials);

    // Whether the stored key could be read at the last load, what the keychain holds as far as known,
    // and the key the settings were given; shared with running loads and saves, which may outlive the
    // repository.
    struct KeyState {
        bool unread = false;
        bool storeFailed = false;
        std::optional<QString> stored;
        std::optional<QString> shown;
    };

    std::shared_ptr<PreferencesStore> preferences_;
    std::shared_ptr<CredentialStore> credentials_;
    std::shared_ptr<KeyState> keyState_ = std::make_shared<KeyState>();
};

}  // namespace quillmora
