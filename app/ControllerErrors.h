#pragma once

#include <QLatin1StringView>

namespace quillmora::controller_errors {

// The controller's refusals, stored as codes in lastError; the screens turn them into texts.
inline constexpr QLatin1StringView kMissingSetup{"err_missing_setup"};
inline constexpr QLatin1StringView kWatchFolderMissing{"err_watch_folder_missing"};
inline constexpr QLatin1StringView kWatchFolderNoAccess{"err_watch_folder_no_access"};
inline constexpr QLatin1StringView kNoFileTypesSelected{"err_no_file_types_selected"};

inline constexpr QLatin1StringView kFileNotReady{"File not ready (timeout)."};
// Texts the pipeline leaves on items; the screens show them from the catalogue.
inline constexpr QLatin1StringView kFileGone{"The file is no longer in the folder."};
inline constexpr QLatin1StringView kNotARegularFile{
    "The file was replaced by a link or another kind of entry."};
inline constexpr QLatin1StringView kMissingUploadTarget{"Missing API key or target event."};
inline constexpr QLatin1StringView kScannerErrorPrefix{"Scanner error: "};

}  // namespace quillmora::controller_errors
