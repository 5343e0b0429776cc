#pragma once

#include <QByteArray>

namespace quillmora {

// Whether a file that has stopped changing also looks whole, where its format tells cheaply: a JPEG
// ends with its end-of-image marker and its segments before the image data lie whole in the file (or,
// with data after the image, its structure reaches that marker); a PNG ends with its IEND chunk.
// Files of other kinds always look whole. Blocking; call it on a worker thread.
class FileCompleteness {
public:
    static constexpr int kTailBytes = 4096;

    static bool looksComplete(const QByteArray& localPath, const QByteArray& root = {});
    // The rule on the file's last bytes (at most kTailBytes of them) for the format named by its path.
    static bool tailLooksComplete(const QByteArray& localPath, const QByteArray& tail);
};

}  // namespace quillmora
