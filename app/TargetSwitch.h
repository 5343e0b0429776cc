#pragma once

#include <QString>
#include <optional>

#include "queue/UploadDestination.h"
#include "settings/AppSettings.h"

namespace quillmora {

class UploadQueueRepository;

// A switch of event or album while files still wait for the old one: how many wait, and what becomes
// of them.
class TargetSwitch {
public:
    // They keep their event, move to the new one, or are not sent (failed as left behind, where "Retry
    // failed" can still send them where they were going).
    enum class WaitingChoice { KeepTheirTarget, MoveToNewTarget, Leave };

    // Where files queued with these settings go: their event and album.
    static std::optional<UploadDestination> destinationOf(const AppSettings& settings);
    // Files still to go (settling, queued, failed) to another event or album than `next` names.
    static int waitingForOtherTarget(const UploadQueueRepository& queue, const AppSettings& next);
    // Applies the choice to the files waiting for another target than `now`; answers what the activity
    // log says of it, empty when nothing changed.
    static QString settle(UploadQueueRepository& queue, const std::optional<UploadDestination>& now,
                          WaitingChoice choice);
};

}  // namespace quillmora
