#include "readiness/FileCompleteness.h"

#include <algorithm>

#include "common/OpenedFile.h"

namespace quillmora {

namespace {

bool endsWith(const QByteArray& path, const char* extension) {
    return path.toLower().endsWith(extension);
}

}  // namespace

bool FileCompleteness::tailLooksComplete(const QByteArray& localPath, const QByteArray& tail) {
    if (endsWith(localPath, ".jpg") || endsWith(localPath, ".jpeg")) {
        // Inside the compressed data every 0xFF is stuffed, so FF D9 near the end is the real marker
        // (cameras may pad a little after it).
        return tail.contains(QByteArray("\xFF\xD9", 2));
    }
    if (endsWith(localPath, ".png")) {
        return tail.contains(QByteArray("IEND\xAE\x42\x60\x82", 8));
    }
    return true;
}

bool FileCompleteness::looksComplete(const QByteArray& localPath) {
    if (!endsWith(localPath, ".jpg") && !endsWith(localPath, ".jpeg") && !endsWith(localPath, ".png")) {
        return true;
    }
    const OpenedFile::Attempt opened = OpenedFile::attempt(localPath);
    if (!opened.file) {
        return true;  // the upload's own open reports what is wrong
    }
    const qint64 size = opened.file->identity().sizeBytes;
    const qint64 length = std::min<qint64>(kTailBytes, size);
    QByteArray tail(static_cast<qsizetype>(length), Qt::Uninitialized);
    const qint64 got = opened.file->readAt(tail.data(), length, size - length);
    tail.resize(got < 0 ? 0 : static_cast<qsizetype>(got));
    return tailLooksComplete(localPath, tail);
}

}  // namespace quillmora
