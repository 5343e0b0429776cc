#pragma once

#include <QLatin1StringView>

namespace quillmora::controller_errors {

// The controller's refusals of a start as lastError() reports them; the screens go by the refusal.
inline constexpr QLatin1StringView kMissingSetup{"err_missing_setup"};
inline constexpr QLatin1StringView kWatchFolderMissing{"err_watch_folder_missing"};
inline constexpr QLatin1StringView kWatchFolderNoAccess{"err_watch_folder_no_access"};
inline constexpr QLatin1StringView kNoFileTypesSelected{"err_no_file_types_selected"};

}  // namespace quillmora::controller_errors
