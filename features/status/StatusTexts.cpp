#include "features/status/StatusTexts.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <iterator>

#include "app/ControllerErrors.h"
#include "l10n/AppLocalizations.h"
#include "queue/UploadQueueRepository.h"

namespace quillmora {

namespace errors = controller_errors;

bool StatusTexts::isPermissionError(const std::optional<QString>& lastError) {
    if (!lastError || lastError->isEmpty()) {
        return false;
    }
    if (*lastError == errors::kWatchFolderNoAccess) {
        return true;
    }
    const QString lower = lastError->toLower();
    return lower.contains(QLatin1StringView("no access to watch folder")) ||
           lower.contains(QLatin1StringView("operation not permitted")) ||
           lower.contains(QLatin1StringView("pathaccessexception"));
}

bool StatusTexts::isStartRefusal(const std::optional<QString>& lastError) {
    return lastError && (*lastError == errors::kMissingSetup || *lastError == errors::kWatchFolderMissing ||
                         *lastError == errors::kNoFileTypesSelected);
}

MessageKey StatusTexts::watchingStateKey(bool watching, bool folderGone, bool failing, bool uploading) {
    if (watching) {
        if (folderGone) {
            return MessageKey::watchingFolderGoneState;
        }
        return failing ? MessageKey::watchingFailingState : MessageKey::watchingState;
    }
    return uploading ? MessageKey::pausingState : MessageKey::pausedState;
}

bool StatusTexts::isKeyRejected(const QString& errorText) {
    static const QRegularExpression rejected(
        QStringLiteral("^ServiceRequestError \\[bad response\\]: .*status code 401\\b"),
        QRegularExpression::DotMatchesEverythingOption);
    return rejected.match(errorText).hasMatch();
}

QString StatusTexts::displayPath(const QString& path) {
    const QString home = QDir::homePath();
    if (path == home) {
        return QStringLiteral("~");
    }
    if (path.startsWith(home + QLatin1Char('/'))) {
        return QStringLiteral("~") + path.mid(home.size());
    }
    return QDir::toNativeSeparators(path);
}

QString StatusTexts::localizedControllerError(const std::optional<QString>& lastError,
                                              const AppLocalizations& l10n) {
    if (!lastError || lastError->isEmpty()) {
        return {};
    }
    if (*lastError == errors::kMissingSetup) {
        return l10n.text(MessageKey::missingSetupMessage);
    }
    if (*lastError == errors::kWatchFolderMissing) {
        return l10n.text(MessageKey::watchFolderMissingMessage);
    }
    if (*lastError == errors::kWatchFolderNoAccess) {
        return l10n.text(MessageKey::watchFolderNoAccessMessage);
    }
    if (*lastError == errors::kNoFileTypesSelected) {
        return l10n.text(MessageKey::noFileTypesSelectedMessage);
    }
    return itemErrorText(*lastError, l10n);
}

QString StatusTexts::stateName(UploadStatus status, const AppLocalizations& l10n) {
    switch (status) {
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
    }
    return {};
}

QString StatusTexts::itemErrorText(const QString& text, const AppLocalizations& l10n) {
    if (text == errors::kFileNotReady) {
        return l10n.text(MessageKey::fileNotReadyMessage);
    }
    if (text == errors::kFileGone) {
        return l10n.text(MessageKey::fileGoneMessage);
    }
    if (text == errors::kNotARegularFile) {
        return l10n.text(MessageKey::notRegularFileMessage);
    }
    if (text == errors::kMissingUploadTarget) {
        return l10n.text(MessageKey::missingUploadTargetMessage);
    }
    // Failures of the service client, in the user's words; the technical form stays on the item.
    static const QRegularExpression service(QStringLiteral("^ServiceRequestError \\[([a-z ]+)\\]: (.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch match = service.match(text); match.hasMatch()) {
        const QString kind = match.captured(1);
        const QString message = match.captured(2);
        if (kind == QLatin1StringView("connection error") ||
            kind == QLatin1StringView("connection timeout")) {
            return l10n.text(MessageKey::apiUnreachableMessage);
        }
        if (kind == QLatin1StringView("bad response")) {
            static const QRegularExpression code(QStringLiteral("status code (\\d+)"));
            const int status = code.match(message).captured(1).toInt();
            if (status == 401) {
                return l10n.text(MessageKey::invalidApiKeyMessage);
            }
            if (status == 429) {
                return l10n.text(MessageKey::tooManyRequestsMessage);
            }
            if (status >= 500) {
                return l10n.text(MessageKey::serverErrorMessage);
            }
            return l10n.text(MessageKey::uploadRefusedMessage).arg(status);
        }
        if (message.contains(QLatin1StringView("certificate"))) {
            return l10n.text(MessageKey::certificateMessage);
        }
        if (message.startsWith(QLatin1StringView("Refused a redirect")) ||
            message.startsWith(QLatin1StringView("Too many redirects")) ||
            message.startsWith(QLatin1StringView("Refused an upload URL"))) {
            return l10n.text(MessageKey::redirectRefusedMessage);
        }
        if (message.startsWith(QLatin1StringView("The server stopped responding")) ||
            message.startsWith(QLatin1StringView("The server did not"))) {
            return l10n.text(MessageKey::connectionStalledMessage);
        }
        if (message.startsWith(QLatin1StringView("The connection was closed"))) {
            return l10n.text(MessageKey::connectionBrokeMessage);
        }
        return l10n.text(MessageKey::uploadFailedMessage);
    }
    if (text.startsWith(QLatin1StringView("PathAccessException"))) {
        return l10n.text(MessageKey::fileUnreadableMessage);
    }
    return text;
}

QString StatusTexts::statusLabel(const UploadQueueItem& item, const AppLocalizations& l10n) {
    const QString state = stateName(item.status, l10n);
    const bool hasError = item.lastError && !item.lastError->isEmpty();
    const QString error = hasError ? itemErrorText(*item.lastError, l10n) : QString();
    const QString errorSuffix = hasError ? QStringLiteral(": ") + error : QString();
    if (item.status == UploadStatus::Failed && item.nextRetryAt) {
        return state + QStringLiteral(" (") + l10n.autoRetryAt(clockTime(*item.nextRetryAt)) +
               QStringLiteral(")") + errorSuffix;
    }
    if (item.status == UploadStatus::Failed && item.attempts >= UploadQueueRepository::kMaxAttempts) {
        return state + QStringLiteral(" (") + l10n.text(MessageKey::maxRetriesReached) + QStringLiteral(")") +
               errorSuffix;
    }
    return hasError ? state + QStringLiteral(" (") + error + QStringLiteral(")") : state;
}

QString StatusTexts::clockTime(TimePoint time) {
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString StatusTexts::dataSize(double bytes, const QString& languageCode) {
    static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    std::size_t unit = 0;
    while (bytes >= 1000 && unit + 1 < std::size(kUnits)) {
        bytes /= 1024;
        ++unit;
    }
    const int decimals = unit == 0 ? 0 : bytes < 10 ? 2 : bytes < 100 ? 1 : 0;
    return QLocale(languageCode).toString(bytes, 'f', decimals) + QLatin1Char(' ') +
           QLatin1StringView(kUnits[unit]);
}

QString StatusTexts::progressLine(qint64 sent, qint64 total, double bytesPerSecond, bool stalled,
                                  const AppLocalizations& l10n) {
    const QString language = l10n.languageCode();
    const QString sizes =
        l10n.text(MessageKey::uploadSizesLine).arg(dataSize(sent, language), dataSize(total, language));
    if (stalled) {
        return l10n.text(MessageKey::uploadStalledLine)
            .arg(dataSize(sent, language), dataSize(total, language));
    }
    if (bytesPerSecond < 1) {
        return sizes;  // just begun: no speed measured yet
    }
    const qint64 secondsLeft = static_cast<qint64>(
        std::ceil(static_cast<double>(std::max<qint64>(0, total - sent)) / bytesPerSecond));
    const QString left = secondsLeft < 90
                             ? l10n.text(MessageKey::timeLeftSeconds).arg(secondsLeft)
                             : l10n.text(MessageKey::timeLeftMinutes).arg((secondsLeft + 59) / 60);
    return sizes + QStringLiteral(" · ") + dataSize(bytesPerSecond, language) + QStringLiteral("/s · ") +
           left;
}

}  // namespace quillmora
