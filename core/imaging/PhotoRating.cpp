/*
 * Reads a photo's star rating with Exiv2, trying sidecar files first and the photo's own bytes
 * last. Both go through the same parser, which keeps "no rating found" apart from "bytes
 * unreadable"; only the second makes the search go back for the whole photo. Exiv2's exceptions
 * end in the parser as a log line.
 */
#include "imaging/PhotoRating.h"

#include <QLoggingCategory>
#include <cmath>
#include <exiv2/exiv2.hpp>
#include <string>

#include "common/OpenedFile.h"
#include "imaging/UploadCopyMaker.h"

namespace quillmora {

namespace {

Q_LOGGING_CATEGORY(lcRating, "quillmora.imaging")

// The metadata lives before the pixels; a sidecar is small.
constexpr qint64 kHeadBytes = 1024 * 1024;

// Out-of-range values become no rating instead of being clamped: 5 stays 5, 99 gives none.
std::optional<int> stars(long value) {
    if (value < -1 || value > 5) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

}  // namespace

std::optional<int> PhotoRating::inMetadata(const QByteArray& bytes) {
    std::optional<int> rating;
    parse(bytes, &rating);
    return rating;
}

bool PhotoRating::parse(const QByteArray& bytes, std::optional<int>* rating) {
    UploadCopyMaker::initialize();
    rating->reset();
    try {
        auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                               static_cast<long>(bytes.size()));
        image->readMetadata();
        const auto xmp = image->xmpData().findKey(Exiv2::XmpKey("Xmp.xmp.Rating"));
        // An XMP rating that is present settles it, even when out of range; EXIF is not consulted
        // then. Text of "4.5" rounds to 5, and text that is no number throws into the catch below.
        if (xmp != image->xmpData().end() && xmp->count() > 0) {
            // Written as text, sometimes as "3.0".
            *rating = stars(std::lround(std::stod(xmp->toString())));
        } else {
            const auto exif = image->exifData().findKey(Exiv2::ExifKey("Exif.Image.Rating"));
            if (exif != image->exifData().end() && exif->count() > 0) {
                *rating = stars(exif->toLong());
            }
        }
        // True even without a rating, so an unrated photo is not read a second time.
        return true;
    } catch (const std::exception& error) {
        qCInfo(lcRating, "A rating could not be read: %s", error.what());
        return false;
    }
}

QList<QByteArray> PhotoRating::sidecarPathsOf(const QByteArray& localPath) {
    const qsizetype slash = localPath.lastIndexOf('/');
    const qsizetype dot = localPath.lastIndexOf('.');
    // A dot in a folder name is no extension: "/card.1/IMG" has its last dot at 5, before the
    // slash at 7, and stays whole.
    const QByteArray base = dot > slash ? localPath.left(dot) : localPath;
    return {base + ".xmp", base + ".XMP", localPath + ".xmp", localPath + ".XMP"};
}

std::optional<int> PhotoRating::of(const OpenedFile& photo) {
    for (const QByteArray& path : sidecarPathsOf(photo.localPath())) {
        int error = 0;
        const std::shared_ptr<OpenedFile> sidecar = OpenedFile::open(path, &error, photo.root());
        if (sidecar) {
            // An unreadable or unrated sidecar does not end the search; the next candidate is
            // tried.
            if (const std::optional<int> rating = inMetadata(sidecar->readFirst(kHeadBytes))) {
                return rating;
            }
        }
    }
    std::optional<int> rating;
    // Metadata beyond the first megabyte is rare; only then is the whole photo read.
    if (!parse(photo.readFirst(kHeadBytes), &rating) && photo.identity().sizeBytes > kHeadBytes) {
        parse(photo.readFirst(photo.identity().sizeBytes), &rating);
    }
    return rating;
}

}  // namespace quillmora
