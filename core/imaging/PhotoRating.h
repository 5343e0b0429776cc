#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace quillmora {

class OpenedFile;

// A photo's stars as the photographer's culling left them: an XMP sidecar beside it ("IMG_0001.xmp" or
// "IMG_0001.JPG.xmp") when there is one, else the photo's own XMP (xmp:Rating), else its EXIF rating.
// 0–5, −1 for rejected. Blocking: on a worker.
class PhotoRating {
public:
    // None when nothing says (or it cannot be read). The sidecar is opened as the photo was: below the
    // same root, never through a link.
    static std::optional<int> of(const OpenedFile& photo);
    // The rating in a photo's or a sidecar's bytes.
    static std::optional<int> inMetadata(const QByteArray& bytes);
    // The sidecars the photo at this path may have, in the order they are looked for.
    static QList<QByteArray> sidecarPathsOf(const QByteArray& localPath);

private:
    // False when the bytes could not be read as a photo or a sidecar (a head too short, damage).
    static bool parse(const QByteArray& bytes, std::optional<int>* rating);
};

}  // namespace quillmora
