#pragma once

#include <QString>
#include <optional>

#include "settings/CameraReceiverSettings.h"

namespace quillmora {

// The changes copyWith accepts; a change that is absent keeps the current value.
struct AppSettingsChanges {
    std::optional<QString> watchFolder = std::nullopt;
    std::optional<QString> languageCode = std::nullopt;
};

// How big the photos sent are: as they are, or a copy made for the upload whose long side is at most
// the size's (JPEG and PNG only; a smaller photo goes as it is).
enum class UploadSize { Original, Large, Web };

// What uploads do on a metered connection (a phone's hotspot): go as usual, only photos, or wait.
enum class MeteredPolicy { Upload, Photos, Pause };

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
    // The event's and album's titles as the service named them when they were chosen, to show where
    // the photos go; absent when unknown.
    std::optional<QString> linkTitle;
    std::optional<QString> albumTitle;
    // Watching resumes by itself when the app starts (off: the app starts paused).
    bool startWatchingAtLaunch = false;
    // Watching resumes by itself after a run that ended while watching without the user pausing or
    // quitting (a crash, a kill, a power cut).
    bool resumeAfterInterruption = true;
    // A file whose content went to the target already (a copy, a touched file) is sent again.
    bool uploadCopiesAgain = false;
    // Queued photos go before queued videos, so a long video does not hold the gallery back.
    bool photosFirst = false;
    // Upload speed cap in Mbit/s for shared venue networks; 0 is no cap.
    int uploadLimitMbitPerSecond = 0;
    // Files uploading at the same time; more than one can fill a link with a long round trip.
    int parallelUploads = 1;
    UploadSize uploadSize = UploadSize::Original;
    // Only the picks: photos rated below this many stars wait (0: every photo goes). Videos follow the
    // file kinds alone.
    int minRating = 0;
    // A moment to take it back: each new file waits this long once ready (0: it goes at once).
    int holdSeconds = 0;
    MeteredPolicy meteredPolicy = MeteredPolicy::Upload;
    CameraReceiverSettings cameras;

    static constexpr int kMaxUploadLimitMbitPerSecond = 1000;
    static constexpr int kMaxParallelUploads = 4;
    static constexpr int kHoldChoices[] = {0, 10, 30, 60, 300};

    // The long side of the size's copies in pixels; 0 for the original.
    static int longSide(UploadSize size);
    // The preference's words ("original", "large", "web") and back; anything else reads as the original.
    static QString code(UploadSize size);
    static UploadSize uploadSizeFromCode(const std::optional<QString>& code);
    // "upload", "photos", "pause" and back; anything else reads as uploading as usual.
    static QString code(MeteredPolicy policy);
    static MeteredPolicy meteredPolicyFromCode(const std::optional<QString>& code);

    // The record used until the stored settings have been loaded.
    static const AppSettings& defaults();

    AppSettings copyWith(const AppSettingsChanges& changes) const;
};

}  // namespace quillmora
