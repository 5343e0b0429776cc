#include "features/status/StatusTexts.h"

#include <QDateTime>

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

}  // namespace quillmora
