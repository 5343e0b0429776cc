#pragma once

#include <QString>
#include <exception>
#include <optional>

#include "uploader/ResponseBody.h"

namespace quillmora {

class AppLocalizations;

// Turns a failed events load into words for the user.
class SetupErrors {
public:
    static QString friendlyFetchEventsError(const std::exception_ptr& failure, const AppLocalizations& l10n);
    // The service's own error text in an error answer's body; "" when there is none.
    static QString extractApiError(const std::optional<ResponseBody>& body);
};

}  // namespace quillmora
