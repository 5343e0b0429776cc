/*
 * Chooses the message for a failed events load from the HTTP status and the kind of failure. The
 * tests run in a fixed order and the first match wins; what matches none gets the general message.
 */
#include "features/setup/SetupErrors.h"

#include "l10n/AppLocalizations.h"

namespace quillmora {

QString SetupErrors::friendlyFetchEventsError(const Failure& failure, const AppLocalizations& l10n) {
    // A missing status equals no number, so such a failure passes the comparisons and is judged by
    // its kind.
    const std::optional<int> status = failure.httpStatus;
    if (status == 400) {
        return l10n.text(MessageKey::missingApiKeyMessage);
    }
    // Tested ahead of 401 and 403, so a disabled key that comes with either status is not called
    // invalid.
    if (failure.kind == FailureKind::KeyDisabled) {
        return l10n.text(MessageKey::apiKeyDisabledMessage);
    }
    if (status == 401 || status == 403) {
        return l10n.text(MessageKey::invalidApiKeyMessage);
    }
    if (status == 429) {
        return l10n.text(MessageKey::tooManyRequestsMessage);
    }
    if (status && *status >= 500) {
        return l10n.text(MessageKey::serverErrorMessage);
    }
    if (failure.kind == FailureKind::Unreachable) {
        // Nothing tells which of the two is down: both are named, neither is blamed.
        return l10n.text(MessageKey::apiUnreachableMessage) + QLatin1Char(' ') +
               l10n.text(MessageKey::unreachableWhereDetail);
    }
    return l10n.text(MessageKey::loadEventsFailedMessage);
}

}  // namespace quillmora
