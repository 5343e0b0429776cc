#pragma once

#include <QString>

#include "common/Failure.h"

namespace quillmora {

class AppLocalizations;

// Turns a failed events load into words for the user.
class SetupErrors {
public:
    static QString friendlyFetchEventsError(const Failure& failure, const AppLocalizations& l10n);
};

}  // namespace quillmora
