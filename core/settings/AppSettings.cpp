/*
 * Supplies one shared default record and builds changed copies; copyWith can replace the watch
 * folder and language but cannot make them absent.
 */
#include "settings/AppSettings.h"

namespace quillmora {

const AppSettings& AppSettings::defaults() {
    static const AppSettings record{};
    return record;
}

AppSettings AppSettings::copyWith(const AppSettingsChanges& changes) const {
    AppSettings copy = *this;
    if (changes.watchFolder) {
        copy.watchFolder = changes.watchFolder;
    }
    if (changes.languageCode) {
        copy.languageCode = changes.languageCode;
    }
    return copy;
}

}  // namespace quillmora
