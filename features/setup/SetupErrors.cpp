#include "features/setup/SetupErrors.h"

#include <QJsonObject>

#include "l10n/AppLocalizations.h"
#include "uploader/JsonText.h"
#include "uploader/ServiceRequestError.h"

namespace quillmora {

QString SetupErrors::extractApiError(const std::optional<ResponseBody>& body) {
    if (!body) {
        return {};
    }
    if (!body->isJson) {
        return body->text;
    }
    if (body->json.isObject()) {
        const QJsonObject object = body->json.toObject();
        const QJsonValue error = object.value(QLatin1StringView("error"));
        const QJsonValue chosen =
            (error.isUndefined() || error.isNull()) ? object.value(QLatin1StringView("message")) : error;
        return JsonText::of(chosen);
    }
    return JsonText::of(body->json);
}

QString SetupErrors::friendlyFetchEventsError(const std::exception_ptr& failure,
                                              const AppLocalizations& l10n) {
    try {
        std::rethrow_exception(failure);
    } catch (const ServiceRequestError& error) {
        const std::optional<int> status = error.statusCode();
        const QString serviceMessage = extractApiError(error.responseBody()).toLower();
        if (status == 400) {
            return l10n.text(MessageKey::missingApiKeyMessage);
        }
        if (status == 401 || status == 403) {
            return l10n.text(serviceMessage.contains(QLatin1StringView("disabled"))
                                 ? MessageKey::apiKeyDisabledMessage
                                 : MessageKey::invalidApiKeyMessage);
        }
        if (status == 429) {
            return l10n.text(MessageKey::tooManyRequestsMessage);
        }
        if (status && *status >= 500) {
            return l10n.text(MessageKey::serverErrorMessage);
        }
        if (error.kind() == ServiceErrorKind::ConnectFailed ||
            error.kind() == ServiceErrorKind::ConnectTimedOut) {
            // Nothing tells which of the two is down: both are named, neither is blamed.
            return l10n.text(MessageKey::apiUnreachableMessage) + QLatin1Char(' ') +
                   l10n.text(MessageKey::unreachableWhereDetail);
        }
        return l10n.text(MessageKey::loadEventsFailedMessage);
    } catch (...) {
        return l10n.text(MessageKey::loadEventsFailedMessage);
    }
}

}  // namespace quillmora
