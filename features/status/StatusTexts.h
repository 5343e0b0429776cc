#pragma once

#include <QString>
#include <chrono>
#include <optional>

#include "app/ControllerProblem.h"
#include "common/Clock.h"
#include "common/Failure.h"
#include "l10n/MessageKey.h"
#include "queue/UploadQueueItem.h"

namespace quillmora {

class AppController;
class AppLocalizations;

// The status screen's texts, as pure functions of what they show.
class StatusTexts {
public:
    // Whether the controller's problem means the watch folder (or a file in it) cannot be read.
    static bool isPermissionError(const std::optional<ControllerProblem>& problem);
    // A start that was refused for a reason the user can fix (not the access problem, which has a
    // card of its own).
    static bool isStartRefusal(const std::optional<ControllerProblem>& problem);
    // Watching, waiting for the service while watching, failing while watching, pausing (an upload
    // still runs) or paused.
    static MessageKey watchingStateKey(bool watching, bool folderGone, bool failing, bool uploading,
                                       bool waiting = false);
    // The card's first line, whether the photos are safe at a glance: "All 47 files are at QuillMora",
    // "12 files to go · about 40 s", "Paused — 12 files wait", "Waiting for QuillMora — 12 files wait,
    // next try in 25 s". `left` counts every file not at the service (queued, uploading, failed);
    // `delivered` those this watch sent or found there. Empty when nothing was sent and nothing waits.
    static QString safeLine(bool watching, int left, int delivered, std::optional<qint64> nextTryInSeconds,
                            std::optional<std::chrono::seconds> timeLeft, const AppLocalizations& l10n);
    // The same for the controller as it is now (the card and the tray say the same).
    static QString safeLine(const AppController& controller, const AppLocalizations& l10n);
    // "about 40 s", "about 3 min", "about 1 h".
    static QString aboutTime(std::chrono::seconds time, const AppLocalizations& l10n);
    // "Can't reach QuillMora — retrying in 25 s": what is in the way and when the next try is due.
    static QString retryingLine(FailureKind kind, qint64 secondsLeft, const AppLocalizations& l10n);
    // The service refused the API key (the upload failed with 401).
    static bool isKeyRejected(const std::optional<Failure>& failure);
    // A folder as people read it: the home folder as "~".
    static QString displayPath(const QString& path);
    // A refusal's or a failure's catalogue text, a failure without words of its own as the controller
    // worded it, nothing for nothing.
    static QString localizedControllerError(const std::optional<ControllerProblem>& problem,
                                            const AppLocalizations& l10n);
    // What the access card says: a subfolder that cannot be read is named in plain words (the rest of
    // the folder is watched, another folder is no fix); else the controller's error in the user's words.
    static QString accessProblemText(const std::optional<ControllerProblem>& problem,
                                     const std::optional<QString>& watchFolder, const AppLocalizations& l10n);
    // Whether the failure is about a folder below the watch folder.
    static bool isSubfolderProblem(const std::optional<Failure>& failure,
                                   const std::optional<QString>& watchFolder);
    // "Failed (auto retry at 09:05): File not ready (timeout)." and the like.
    static QString statusLabel(const UploadQueueItem& item, const AppLocalizations& l10n);
    static QString stateName(UploadStatus status, const AppLocalizations& l10n);
    // A failure in the user's words in the active language; a kind without words of its own (another
    // error of the file system, say) as its detail.
    static QString failureText(const Failure& failure, const AppLocalizations& l10n);
    // Whether the catalogue has words for the kind; the others are shown by their detail.
    static bool hasOwnWords(FailureKind kind);
    // The recent items as rows: a version replaced by a newer one of the same file, which the list
    // holds, folds into that newer row (one row per file while it is being written). Newest first.
    struct RecentRow {
        UploadQueueItem item;
        bool beingWritten = false;  // older versions of it were replaced while it waited
    };
    static QList<RecentRow> recentRows(const QList<UploadQueueItem>& recent);
    // Local time as HH:MM.
    static QString clockTime(TimePoint time);
    // A size in binary units, the unit chosen so the number stays below 1000, with two, one or no
    // decimals (by size) in the language's notation: "980 KiB", "1.01 MiB", "12.5 MiB", "3,20 GiB".
    static QString dataSize(double bytes, const QString& languageCode);
    // The progress line's text after the percentage: sizes, the speed and the time left, or that
    // nothing moves; no speed yet in the first second.
    static QString progressLine(qint64 sent, qint64 total, double bytesPerSecond, bool stalled,
                                const AppLocalizations& l10n);
};

}  // namespace quillmora
