/*
 * Builds changed copies of the settings record and turns the upload size and metered policy into
 * their stored words and back. Reading back compares with what code() returns, so each word is
 * spelled in one place only. The plain choice, Original or Upload, is the fallback in both
 * directions.
 */
#include "settings/AppSettings.h"

namespace quillmora {

const AppSettings& AppSettings::defaults() {
    static const AppSettings record{};
    return record;
}

// A change can set a folder or a language but not take one away, since an absent change means
// keeping the value.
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

int AppSettings::longSide(UploadSize size) {
    switch (size) {
        case UploadSize::Large:
            return 3840;
        case UploadSize::Web:
            return 2048;
        case UploadSize::Original:
            break;
    }
    return 0;
}

QString AppSettings::code(UploadSize size) {
    switch (size) {
        case UploadSize::Large:
            return QStringLiteral("large");
        case UploadSize::Web:
            return QStringLiteral("web");
        case UploadSize::Original:
            break;
    }
    return QStringLiteral("original");
}

UploadSize AppSettings::uploadSizeFromCode(const std::optional<QString>& code) {
    // Spaces around the word are dropped but case counts: " web " gives Web, "WEB" gives Original.
    // A new size has to be listed here too, or its word reads back as Original.
    for (const UploadSize size : {UploadSize::Large, UploadSize::Web}) {
        if (code && code->trimmed() == AppSettings::code(size)) {
            return size;
        }
    }
    return UploadSize::Original;
}

QString AppSettings::code(MeteredPolicy policy) {
    switch (policy) {
        case MeteredPolicy::Photos:
            return QStringLiteral("photos");
        case MeteredPolicy::Pause:
            return QStringLiteral("pause");
        case MeteredPolicy::Upload:
            break;
    }
    return QStringLiteral("upload");
}

MeteredPolicy AppSettings::meteredPolicyFromCode(const std::optional<QString>& code) {
    // A new policy needs its place in this list as well as in code().
    for (const MeteredPolicy policy : {MeteredPolicy::Photos, MeteredPolicy::Pause}) {
        if (code && code->trimmed() == AppSettings::code(policy)) {
            return policy;
        }
    }
    return MeteredPolicy::Upload;
}

}  // namespace quillmora
