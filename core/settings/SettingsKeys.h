/*
 * Holds the names the settings are stored under, so that SettingsRepository's load and save use
 * the same text. The API key and the older settings entry are looked up in the credential store,
 * the plain settings and the key's old backup in the preferences. A changed text here leaves the
 * value under the old name unread, and the setting falls back to its default.
 */
#pragma once

#include <QLatin1StringView>

namespace quillmora::settings_keys {

// Its presence also marks the older entry as moved: the migration is skipped once this key exists.
inline constexpr QLatin1StringView kWatchFolder{"watch_folder"};
inline constexpr QLatin1StringView kIncludeSubfolders{"include_subfolders"};
inline constexpr QLatin1StringView kIncludePhotos{"include_photos"};
inline constexpr QLatin1StringView kIncludeVideos{"include_videos"};
inline constexpr QLatin1StringView kLinkId{"link_id"};
inline constexpr QLatin1StringView kAlbumId{"album_id"};
inline constexpr QLatin1StringView kLanguageCode{"language_code"};
inline constexpr QLatin1StringView kLinkTitle{"link_title"};
inline constexpr QLatin1StringView kAlbumTitle{"album_title"};
inline constexpr QLatin1StringView kStartWatchingAtLaunch{"start_watching_at_launch"};
inline constexpr QLatin1StringView kResumeAfterInterruption{"resume_after_interruption"};
inline constexpr QLatin1StringView kUploadCopiesAgain{"upload_copies_again"};
inline constexpr QLatin1StringView kPhotosFirst{"photos_first"};
// Numbers are stored as text and checked for their range when read.
inline constexpr QLatin1StringView kUploadLimitMbit{"upload_limit_mbit"};
inline constexpr QLatin1StringView kParallelUploads{"parallel_uploads"};
inline constexpr QLatin1StringView kUploadSize{"upload_size"};
inline constexpr QLatin1StringView kMinRating{"min_rating"};
inline constexpr QLatin1StringView kHoldSeconds{"hold_seconds"};
inline constexpr QLatin1StringView kMeteredPolicy{"metered_policy"};
inline constexpr QLatin1StringView kCameraReceiverEnabled{"camera_receiver_enabled"};
inline constexpr QLatin1StringView kCameraReceiverPort{"camera_receiver_port"};
inline constexpr QLatin1StringView kCameraReceiverAddress{"camera_receiver_address"};
inline constexpr QLatin1StringView kCameraReceiverUsers{"camera_receiver_users"};
// Both ends in one text, such as "50000-50099".
inline constexpr QLatin1StringView kCameraReceiverPassivePorts{"camera_receiver_passive_ports"};
// A word rather than a flag: "required" or "offered", and any other text reads as offered.
inline constexpr QLatin1StringView kCameraReceiverTls{"camera_receiver_tls"};
inline constexpr QLatin1StringView kCameraReceiverFolderPerCamera{"camera_receiver_folder_per_camera"};
// Each camera's password is kept in the keychain under this prefix and its user name.
inline constexpr QLatin1StringView kCameraPasswordPrefix{"quillmora_camera_password_"};
// In the preferences, and not written by save: load moves its value into the keychain and removes
// it.
inline constexpr QLatin1StringView kApiKeyBackup{"api_key_backup"};
inline constexpr QLatin1StringView kApiKey{"quillmora_api_key_v1"};
// In the credential store; its JSON is split into the separate preferences above.
inline constexpr QLatin1StringView kLegacySettings{"app_settings_v1"};

}  // namespace quillmora::settings_keys
