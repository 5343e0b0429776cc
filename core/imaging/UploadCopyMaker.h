#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "common/Failure.h"

namespace quillmora {

class OpenedFile;

// What goes up instead of the original photo when the upload size asks for a smaller one: a JPEG (from
// a JPEG) or a PNG (from a PNG) whose long side is at most the size's, upright (its orientation
// applied), in sRGB, with the photo's capture time, camera, author, copyright and caption and nothing
// else of its metadata (no embedded thumbnail, no orientation, no location). Blocking: on a worker.
class UploadCopyMaker {
public:
    // Once, before the first copy, on the UI thread: the libraries' own set-up is not thread-safe.
    static void initialize();

    struct Copy {
        QString path;  // in the folder asked for, the caller's to remove
        qint64 sizeBytes = 0;
        int width = 0;
        int height = 0;
    };
    struct Outcome {
        std::optional<Copy> copy;        // none, and no failure: the original goes as it is
        std::optional<Failure> failure;  // the copy could not be made (FailureKind::CopyNotMade)
    };
    // A copy of `photo` (named `fileName`) into `folder`. None for a file that is no JPEG or PNG by its
    // name (SVG, videos) and for a photo already that small (never enlarged); a failure for one that
    // says it is but cannot be decoded.
    static Outcome make(const OpenedFile& photo, const QString& fileName, int longSide,
                        const QString& folder);

    // The metadata the copy keeps, from `original` (the photo's first bytes at least) into `copy` (a
    // whole JPEG). Throws nothing; false when the copy cannot take it.
    static bool keepMetadata(const QByteArray& original, QByteArray& copy);
};

}  // namespace quillmora
