#pragma once

#include <QString>
#include <optional>

namespace quillmora {

// Where an upload went: the event and, when one was chosen, the album.
struct UploadTarget {
    QString linkId;
    std::optional<QString> albumId;

    bool operator==(const UploadTarget&) const = default;
};

}  // namespace quillmora
