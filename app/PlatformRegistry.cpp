/*
 * Holds one adapter for each platform service and hands it out shared. Registering again replaces
 * the earlier adapter, and registering null empties the place. The getters here never return null,
 * so callers need no check.
 */
#include "app/PlatformRegistry.h"

#include "app/UnavailableCredentialStore.h"
#include "app/UnavailableFolderPicker.h"
#include "app/UnavailablePreferencesStore.h"

namespace quillmora {

void PlatformRegistry::registerFolderPicker(std::shared_ptr<FolderPicker> picker) {
    folderPicker_ = std::move(picker);
}

void PlatformRegistry::registerCredentialStore(std::shared_ptr<CredentialStore> store) {
    credentialStore_ = std::move(store);
}

void PlatformRegistry::registerPreferencesStore(std::shared_ptr<PreferencesStore> store) {
    preferencesStore_ = std::move(store);
}

void PlatformRegistry::registerSessionAutostart(std::shared_ptr<SessionAutostart> autostart) {
    sessionAutostart_ = std::move(autostart);
}

std::shared_ptr<FolderPicker> PlatformRegistry::folderPicker() const {
    if (folderPicker_) {
        return folderPicker_;
    }
    // Made anew at each call and not kept, so an adapter registered later is returned from then
    // on; whoever already holds the substitute keeps it.
    return std::make_shared<UnavailableFolderPicker>();
}

std::shared_ptr<CredentialStore> PlatformRegistry::credentialStore() const {
    if (credentialStore_) {
        return credentialStore_;
    }
    return std::make_shared<UnavailableCredentialStore>();
}

std::shared_ptr<PreferencesStore> PlatformRegistry::preferencesStore() const {
    if (preferencesStore_) {
        return preferencesStore_;
    }
    return std::make_shared<UnavailablePreferencesStore>();
}

}  // namespace quillmora
