/*
 * Turns the uploader's states, failures, times and sizes into the words and figures shown to the
 * user, without keeping any state. The rules for which message applies are separate from the
 * widgets: some functions sort problems into kinds, others pick a message key or build a whole
 * line from the values passed in. Only one form of safeLine() reads the controller, and it hands
 * plain numbers to the other form. The wording of failures comes together in failureText(), on
 * which both the error texts and the item labels build. Times and counts are rounded here as well,
 * so each caller only has to supply the raw values.
 */
#include "features/status/StatusTexts.h"

#include "app/AppController.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <cmath>
#include <iterator>

#include "l10n/AppLocalizations.h"

namespace quillmora {

// Lack of access can come up in two ways: as a refused start, or as a failure on a folder or file.
// No problem at all gives false.
bool StatusTexts::isPermissionError(const std::optional<ControllerProblem>& problem) {
    if (!problem) {
        return false;
    }
    const std::optional<Failure>& failure = problem->failure();
    return problem->is(StartRefusal::WatchFolderNoAccess) ||
           (failure &&
            (failure->kind == FailureKind::FolderUnreadable || failure->kind == FailureKind::FileUnreadable));
}

// A start refused for lack of access is left out, because isPermissionError() covers it and it
// would otherwise be told twice.
bool StatusTexts::isStartRefusal(const std::optional<ControllerProblem>& problem) {
    return problem && problem->refusal() && !problem->is(StartRefusal::WatchFolderNoAccess);
}

// While watching, a missing folder comes before a wait and a wait before a failure, so with both
// waiting and failing set the answer is waiting. The uploading flag matters only after a pause,
// where it tells pausing from paused.
MessageKey StatusTexts::watchingStateKey(bool watching, bool folderGone, bool failing, bool uploading,
                                         bool waiting) {
    if (watching) {
        if (folderGone) {
            return MessageKey::watchingFolderGoneState;
        }
        if (waiting) {
            return MessageKey::watchingWaitingState;
        }
        return failing ? MessageKey::watchingFailingState : MessageKey::watchingState;
    }
    return uploading ? MessageKey::pausingState : MessageKey::pausedState;
}

// The order of the tests is the rule: nothing left is said first, even when paused, then the
// pause, then the wait for a retry, and only then the files to go. An empty result means there is
// nothing to say, and the caller puts its own title there.
QString StatusTexts::safeLine(bool watching, int left, int delivered, std::optional<qint64> nextTryInSeconds,
                              std::optional<std::chrono::seconds> timeLeft, const AppLocalizations& l10n) {
    // One file has its own sentence, which is used as it is. Any other count goes into the plural
    // text.
    const auto counted = [&](MessageKey one, MessageKey many, int count) {
        return count == 1 ? l10n.text(one) : l10n.text(many).arg(count);
    };
    if (left <= 0) {
        return delivered > 0
                   ? counted(MessageKey::safeLineAllThereOne, MessageKey::safeLineAllThere, delivered)
                   : QString();
    }
    if (!watching) {
        return counted(MessageKey::safeLinePausedOne, MessageKey::safeLinePaused, left);
    }
    if (nextTryInSeconds) {
        // A try that is already due gives 0 seconds and not a negative number.
        const qint64 seconds = std::max<qint64>(0, *nextTryInSeconds);
        return left == 1 ? l10n.text(MessageKey::safeLineWaitingOne).arg(seconds)
                         : l10n.text(MessageKey::safeLineWaiting).arg(left).arg(seconds);
    }
    const QString toGo = counted(MessageKey::safeLineToGoOne, MessageKey::safeLineToGo, left);
    // The estimate is optional. Without it the line ends after the number of files.
    return timeLeft ? toGo + QStringLiteral(" · ") + aboutTime(*timeLeft, l10n) : toGo;
}

// Failed files count as left, because they have not arrived yet. With 3 queued, 1 uploading and 2
// failed the line speaks of 6, and it says that all is there only once the failed ones are settled
// too.
QString StatusTexts::safeLine(const AppController& controller, const AppLocalizations& l10n) {
    const UploadCounters counters = controller.counters();
    std::optional<qint64> nextTryIn;
    if (const std::optional<AppController::RetryWait> waiting = controller.retryWait()) {
        nextTryIn = std::chrono::ceil<std::chrono::seconds>(waiting->nextTry - controller.now()).count();
    }
    return safeLine(controller.isWatching(), counters.queued + counters.uploading + counters.failed,
                    controller.deliveredThisWatch(), nextTryIn, controller.timeLeft(), l10n);
}

// Gives an estimate in the largest fitting unit, and at least 1 second. Minutes and hours are
// rounded to the nearest: 90 s gives (90 + 30) / 60 = 2 minutes, and 5400 s gives (5400 + 1800) /
// 3600 = 2 hours.
QString StatusTexts::aboutTime(std::chrono::seconds time, const AppLocalizations& l10n) {
    const qint64 seconds = std::max<qint64>(1, time.count());
    if (seconds < 90) {
        // To 5 s past ten: a figure that jumps by the second reads as more exact than it is.
        return l10n.text(MessageKey::safeLineAboutSeconds)
            .arg(seconds <= 10 ? seconds : (seconds + 4) / 5 * 5);
    }
    if (seconds < 90 * 60) {
        return l10n.text(MessageKey::safeLineAboutMinutes).arg((seconds + 30) / 60);
    }
    return l10n.text(MessageKey::safeLineAboutHours).arg((seconds + 1800) / 3600);
}

QString StatusTexts::retryingLine(FailureKind kind, qint64 secondsLeft, const AppLocalizations& l10n) {
    // These three kinds mean that the connection is at fault. Any other kind is worded as trouble
    // on the server's side.
    const bool unreachable = kind == FailureKind::Unreachable || kind == FailureKind::ConnectionBroke ||
                             kind == FailureKind::Stalled;
    if (secondsLeft <= 0) {
        return l10n.text(unreachable ? MessageKey::retryingUnreachableNowLine
                                     : MessageKey::retryingServerNowLine);
    }
    // Minutes are rounded up, so the wait is never given as shorter than it is: 121 s becomes (121
    // + 59) / 60 = 3 minutes.
    const QString left = secondsLeft < 120
                             ? l10n.text(MessageKey::durationSeconds).arg(secondsLeft)
                             : l10n.text(MessageKey::durationMinutes).arg((secondsLeft + 59) / 60);
    return l10n.text(unreachable ? MessageKey::retryingUnreachableLine : MessageKey::retryingServerLine)
        .arg(left);
}

// A rejected key and a disabled one are the same to a caller that asks whether the key is at
// fault. failureText() still words them apart.
bool StatusTexts::isKeyRejected(const std::optional<Failure>& failure) {
    return failure &&
           (failure->kind == FailureKind::KeyRejected || failure->kind == FailureKind::KeyDisabled);
}

QString StatusTexts::displayPath(const QString& path) {
    const QString home = QDir::homePath();
    if (path == home) {
        return QStringLiteral("~");
    }
    // The slash after the home path makes sure a whole folder name matches. With the home folder
    // /home/me, the path /home/me/photos becomes ~/photos, while /home/media stays as it is.
    if (path.startsWith(home + QLatin1Char('/'))) {
        return QStringLiteral("~") + path.mid(home.size());
    }
    return QDir::toNativeSeparators(path);
}

// True only for a folder strictly below the watch folder. For the watch folder /photos/, a failure
// at /photos/day1 counts, but /photos itself and /photos2 do not. The status page uses this to
// hide the button for choosing another folder.
bool StatusTexts::isSubfolderProblem(const std::optional<Failure>& failure,
                                     const std::optional<QString>& watchFolder) {
    if (!failure || failure->kind != FailureKind::FolderUnreadable || failure->path.isEmpty() ||
        !watchFolder) {
        return false;
    }
    // Both paths are cleaned first, so a trailing slash or a dot segment does not spoil the
    // comparison.
    const QString root = QDir::cleanPath(*watchFolder);
    const QString path = QDir::cleanPath(failure->path);
    return path != root && path.startsWith(root + QLatin1Char('/'));
}

QString StatusTexts::accessProblemText(const std::optional<ControllerProblem>& problem,
                                       const std::optional<QString>& watchFolder,
                                       const AppLocalizations& l10n) {
    const std::optional<Failure> failure = problem ? problem->failure() : std::nullopt;
    // A subfolder is named in the message, since the user would otherwise look at the watch
    // folder, which can be read. All other problems get the general text.
    if (isSubfolderProblem(failure, watchFolder)) {
        return l10n.text(MessageKey::subfolderNoAccessMessage).arg(displayPath(failure->path));
    }
    return localizedControllerError(problem, l10n);
}

// A refusal is looked at before a failure, and a failure only counts if it has words of its own.
// What remains is shown in the controller's wording, and no problem gives an empty text.
QString StatusTexts::localizedControllerError(const std::optional<ControllerProblem>& problem,
                                              const AppLocalizations& l10n) {
    if (!problem) {
        return {};
    }
    if (const std::optional<StartRefusal>& refusal = problem->refusal()) {
        switch (*refusal) {
            case StartRefusal::MissingSetup:
                return l10n.text(MessageKey::missingSetupMessage);
            case StartRefusal::WatchFolderMissing:
                return l10n.text(MessageKey::watchFolderMissingMessage);
            case StartRefusal::WatchFolderNoAccess:
                return l10n.text(MessageKey::watchFolderNoAccessMessage);
            case StartRefusal::NoFileTypesSelected:
                return l10n.text(MessageKey::noFileTypesSelectedMessage);
        }
    }
    const std::optional<Failure>& failure = problem->failure();
    if (!failure || !hasOwnWords(failure->kind)) {
        return problem->text();  // as the controller worded it
    }
    return failureText(*failure, l10n);
}

// Settling, queued and held files share one name, as all of them are still waiting to go. The
// switch has no default, so a compiler can warn when a new status is added without a name.
QString StatusTexts::stateName(UploadStatus status, const AppLocalizations& l10n) {
    switch (status) {
        case UploadStatus::Settling:
        case UploadStatus::Queued:
            return l10n.text(MessageKey::statusQueued);
        case UploadStatus::Uploading:
            return l10n.text(MessageKey::statusUploading);
        case UploadStatus::Done:
            return l10n.text(MessageKey::statusDone);
        case UploadStatus::Failed:
            return l10n.text(MessageKey::statusFailed);
        case UploadStatus::Superseded:
            return l10n.text(MessageKey::statusReplaced);
        case UploadStatus::AlreadyUploaded:
            return l10n.text(MessageKey::statusAlreadyUploaded);
        case UploadStatus::NotPicked:
            return l10n.text(MessageKey::statusNotPicked);
        case UploadStatus::Held:
            return l10n.text(MessageKey::statusQueued);  // it waits to go, like any queued file
        case UploadStatus::NotSent:
            return l10n.text(MessageKey::statusNotSent);
    }
    return {};
}

// The three kinds listed here must be the same ones that fall through to the detail text in
// failureText(). A kind that is changed in one place has to be changed in the other.
bool StatusTexts::hasOwnWords(FailureKind kind) {
    return kind != FailureKind::FolderUnreadable && kind != FailureKind::FolderListingFailed &&
           kind != FailureKind::Other;
}

QString StatusTexts::failureText(const Failure& failure, const AppLocalizations& l10n) {
    switch (failure.kind) {
        case FailureKind::FileNotReady:
            return l10n.text(MessageKey::fileNotReadyMessage);
        case FailureKind::FileGone:
            return l10n.text(MessageKey::fileGoneMessage);
        case FailureKind::NotARegularFile:
            return l10n.text(MessageKey::notRegularFileMessage);
        case FailureKind::FileUnreadable:
            return l10n.text(MessageKey::fileUnreadableMessage);
        case FailureKind::MissingUploadTarget:
            return l10n.text(MessageKey::missingUploadTargetMessage);
        case FailureKind::Unreachable:
            return l10n.text(MessageKey::apiUnreachableMessage);
        case FailureKind::KeyRejected:
            return l10n.text(MessageKey::invalidApiKeyMessage);
        case FailureKind::TooManyRequests:
            return l10n.text(MessageKey::tooManyRequestsMessage);
        case FailureKind::ServerError:
            return l10n.text(MessageKey::serverErrorMessage);
        case FailureKind::Refused:
            // A refusal without a recorded HTTP status shows 0 as its number.
            return l10n.text(MessageKey::uploadRefusedMessage).arg(failure.httpStatus.value_or(0));
        case FailureKind::Certificate:
            return l10n.text(MessageKey::certificateMessage);
        case FailureKind::RedirectRefused:
            return l10n.text(MessageKey::redirectRefusedMessage);
        case FailureKind::Stalled:
            return l10n.text(MessageKey::connectionStalledMessage);
        case FailureKind::ConnectionBroke:
            return l10n.text(MessageKey::connectionBrokeMessage);
        case FailureKind::UploadFailed:
            return l10n.text(MessageKey::uploadFailedMessage);
        case FailureKind::LeftBehind:
            return l10n.text(MessageKey::leftBehindMessage);
        case FailureKind::CopyNotMade:
            return l10n.text(MessageKey::copyNotMadeMessage);
        case FailureKind::KeyDisabled:
            return l10n.text(MessageKey::apiKeyDisabledMessage);
        case FailureKind::FolderUnreadable:
        case FailureKind::FolderListingFailed:
        case FailureKind::Other:
            break;
    }
    return failure.detail;  // no words of its own (hasOwnWords)
}

// The first case that fits decides: held with a time, failed with a next try, retries used up,
// then everything else. If the brackets already hold the retry note, the error follows after a
// colon, and otherwise the error itself goes into the brackets.
QString StatusTexts::statusLabel(const UploadQueueItem& item, const AppLocalizations& l10n) {
    const QString state = stateName(item.status, l10n);
    const std::optional<Failure> failure = item.failure();
    const QString error = failure ? failureText(*failure, l10n) : QString();
    const bool hasError = !error.isEmpty();
    const QString errorSuffix = hasError ? QStringLiteral(": ") + error : QString();
    // For a held file this field is the moment at which it goes out, not a retry. The wait is
    // short, so the time is given to the second, and neither the state name nor an error is added.
    if (item.status == UploadStatus::Held && item.nextRetryAt) {
        const qint64 ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(item.nextRetryAt->time_since_epoch())
                .count();
        return l10n.text(MessageKey::statusHeld)
            .arg(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("HH:mm:ss")));
    }
    if (item.status == UploadStatus::Failed && item.nextRetryAt) {
        return state + QStringLiteral(" (") + l10n.autoRetryAt(clockTime(*item.nextRetryAt)) +
               QStringLiteral(")") + errorSuffix;
    }
    if (item.retriesUsedUp()) {
        return state + QStringLiteral(" (") + l10n.text(MessageKey::maxRetriesReached) + QStringLiteral(")") +
               errorSuffix;
    }
    return hasError ? state + QStringLiteral(" (") + error + QStringLiteral(")") : state;
}

// Expects the newest item first. For one path listed as queued, superseded and done, the result is
// two rows: the queued one, marked as being written, and the done one. A superseded item with no
// newer row for its path keeps a row of its own.
QList<StatusTexts::RecentRow> StatusTexts::recentRows(const QList<UploadQueueItem>& recent) {
    QList<RecentRow> rows;
    QHash<QByteArray, qsizetype> rowOfPath;
    for (const UploadQueueItem& item : recent) {
        // The path is compared as raw bytes. The stored local bytes come first, and the encoded
        // text path stands in only when there are none.
        const QByteArray path = item.localPath.isEmpty() ? QFile::encodeName(item.path) : item.localPath;
        const auto newer = rowOfPath.constFind(path);
        if (item.status == UploadStatus::Superseded && newer != rowOfPath.constEnd()) {
            // The hash holds an index and not a pointer, because appending to the list can move
            // its rows in memory.
            rows[*newer].beingWritten = true;
            continue;
        }
        if (newer == rowOfPath.constEnd()) {
            // The present size is the index the row gets from the append below, so this has to
            // come first. Later rows for the same path do not replace it, which keeps the mark on
            // the newest one.
            rowOfPath.insert(path, rows.size());
        }
        rows.append(RecentRow{item, false});
    }
    return rows;
}

// Gives local time to the minute, without a date.
QString StatusTexts::clockTime(TimePoint time) {
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString StatusTexts::dataSize(double bytes, const QString& languageCode) {
    static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    std::size_t unit = 0;
    // The unit changes at 1000 although the divisor is 1024, which avoids four-digit figures such
    // as 1010 KiB: 1000 bytes already read as 0.98 KiB. At the last unit the loop stops and the
    // number simply grows.
    while (bytes >= 1000 && unit + 1 < std::size(kUnits)) {
        bytes /= 1024;
        ++unit;
    }
    // Fewer decimals for larger numbers keep about three digits: 1536 bytes give 1.50 KiB, then
    // come figures like 15.4 and 154. Whole bytes have no decimals.
    const int decimals = unit == 0 ? 0 : bytes < 10 ? 2 : bytes < 100 ? 1 : 0;
    return QLocale(languageCode).toString(bytes, 'f', decimals) + QLatin1Char(' ') +
           QLatin1StringView(kUnits[unit]);
}

// A stall is told without speed or time left, since both would be out of date. The speed and the
// estimate are added only when there is a rate to reckon with.
QString StatusTexts::progressLine(qint64 sent, qint64 total, double bytesPerSecond, bool stalled,
                                  const AppLocalizations& l10n) {
    const QString language = l10n.languageCode();
    const QString sizes =
        l10n.text(MessageKey::uploadSizesLine).arg(dataSize(sent, language), dataSize(total, language));
    if (stalled) {
        return l10n.text(MessageKey::uploadStalledLine)
            .arg(dataSize(sent, language), dataSize(total, language));
    }
    // This also guards the division below against a rate of zero.
    if (bytesPerSecond < 1) {
        return sizes;  // just begun: no speed measured yet
    }
    // With 6,000,000 bytes to go at 500,000 per second this gives 12 s. Should more have been sent
    // than the total, the rest counts as 0.
    const qint64 secondsLeft = static_cast<qint64>(
        std::ceil(static_cast<double>(std::max<qint64>(0, total - sent)) / bytesPerSecond));
    // From 90 s on the time is given in minutes, rounded up: 90 s gives (90 + 59) / 60 = 2.
    const QString left = secondsLeft < 90
                             ? l10n.text(MessageKey::timeLeftSeconds).arg(secondsLeft)
                             : l10n.text(MessageKey::timeLeftMinutes).arg((secondsLeft + 59) / 60);
    return sizes + QStringLiteral(" · ") + dataSize(bytesPerSecond, language) + QStringLiteral("/s · ") +
           left;
}

}  // namespace quillmora
