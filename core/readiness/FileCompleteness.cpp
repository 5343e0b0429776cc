#include "readiness/FileCompleteness.h"

#include <algorithm>

#include "common/OpenedFile.h"
#include "readiness/JpegSegments.h"

namespace quillmora {

namespace {

bool endsWith(const QByteArray& path, const char* extension) {
    return path.toLower().endsWith(extension);
}

}  // namespace

bool FileCompleteness::tailLooksComplete(const QByteArray& localPath, const QByteArray& tail) {
    if (endsWith(localPath, ".jpg") || endsWith(localPath, ".jpeg")) {
        // The end marker must close the file; cameras may pad with zeros after it. An FF D9 further in
        // may be the end of an embedded thumbnail, with the main image still to come.
        qsizetype end = tail.size();
        while (end > 0 && tail[end - 1] == '\0') {
            --end;
        }
        return end >= 2 && tail[end - 2] == '\xFF' && tail[end - 1] == '\xD9';
    }
    if (endsWith(localPath, ".png")) {
        return tail.contains(QByteArray("IEND\xAE\x42\x60\x82", 8));
    }
    return true;
}

bool FileCompleteness::looksComplete(const QByteArray& localPath, const QByteArray& root) {
    if (!endsWith(localPath, ".jpg") && !endsWith(localPath, ".jpeg") && !endsWith(localPath, ".png")) {
        return true;
    }
    const OpenedFile::Attempt opened = OpenedFile::attempt(localPath, root);
    if (!opened.file) {
        return true;  // the upload's own open reports what is wrong
    }
    const qint64 size = opened.file->identity().sizeBytes;
    const qint64 length = std::min<qint64>(kTailBytes, size);
    QByteArray tail(static_cast<qsizetype>(length), Qt::Uninitialized);
    const qint64 got = opened.file->readAt(tail.data(), length, size - length);
    tail.resize(got < 0 ? 0 : static_cast<qsizetype>(got));
    const bool tailComplete = tailLooksComplete(localPath, tail);
    if (endsWith(localPath, ".png")) {
        return tailComplete;
    }
    if (tailComplete) {
        // The end marker closes the file. It may still be a thumbnail's, in a file cut right after
        // it: then the segment around the thumbnail runs past the end.
        return JpegSegments::headersFit(*opened.file) != JpegSegments::Walk::Cut;
    }
    // Data after the image (a trailer some cameras append) hides the marker from the tail alone.
    return JpegSegments::reachesEnd(*opened.file) == JpegSegments::Walk::Reached;
}

}  // namespace quillmora
