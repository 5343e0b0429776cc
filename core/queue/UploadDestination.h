#pragma once

#include <QString>
#include <optional>

#include "queue/UploadTarget.h"

namespace quillmora {

// Where an item goes, fixed when it is queued: a later switch of event or album leaves it alone. The
// titles are the service's names at that moment, to show where the file went.
struct UploadDestination {
    UploadTarget target;
    std::optional<QString> linkTitle;
    std::optional<QString> albumTitle;

    bool operator==(const UploadDestination&) const = default;
    // "Summer Gala › Party", as people read it: the titles, the ids where the service gave none.
    QString shownName() const {
        return linkTitle.value_or(target.linkId) +
               (target.albumId ? QStringLiteral(" › ") + albumTitle.value_or(*target.albumId) : QString());
    }
};

}  // namespace quillmora
