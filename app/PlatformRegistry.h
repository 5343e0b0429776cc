#pragma once

#include <memory>

namespace quillmora {

class FolderPicker;
class CredentialStore;
class PreferencesStore;
class SessionAutostart;

// Where the host registers the platform adapters before the app runs. A service that was never
// registered is replaced by one that fails every call, so the app reports the problem instead of
// crashing.
class PlatformRegistry {
public:
    void registerFolderPicker(std::shared_ptr<FolderPicker> picker);
    void registerCredentialStore(std::shared_ptr<CredentialStore> store);
    void registerPreferencesStore(std::shared_ptr<PreferencesStore> store);
    void registerSessionAutostart(std::shared_ptr<SessionAutostart> autostart);

    std::shared_ptr<FolderPicker> folderPicker() const;
    std::shared_ptr<CredentialStore> credentialStore() const;
    std::shared_ptr<PreferencesStore> preferencesStore() const;
    // Null where the platform has none: the option is then not offered.
    std::shared_ptr<SessionAutostart> sessionAutostart() const { return sessionAutostart_; }

private:
    std::shared_ptr<FolderPicker> folderPicker_;
    std::shared_ptr<CredentialStore> credentialStore_;
    std::shared_ptr<PreferencesStore> preferencesStore_;
    std::shared_ptr<SessionAutostart> sessionAutostart_;
};

}  // namespace quillmora
