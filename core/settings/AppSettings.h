#pragma once

#include <QString>
#include <optional>

namespace quillmora {

// The changes copyWith accepts; a change that is absent keeps the current value.
struct AppSettingsChanges {
    std::optional<QString> watchFolder = std::nullopt;
    std::optional<QString> languageCode = std::nullopt;
};

// Everything the user configures. A value type: a change builds a new record.
struct AppSettings {
    std::optional<QString> watchFolder;
    bool includeSubfolders = true;
    bool includePhotos = true;
    bool includeVideos = true;
    std::optional<QString> apiKey;
    std::optional<QString> linkId;
    std::optional<QString> albumId;
    std::optional<QString> languageCode;

    // The record used until the stored settings have been loaded.
    static const AppSettings& defaults();

    AppSettings copyWith(const AppSettingsChanges& changes) const;
};

}  // namespace quillmora
