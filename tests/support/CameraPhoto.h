#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quillmora::test {

// Real JPEGs and PNGs as cameras and editors write them, made with the same libraries the app uses:
// the stored image's top-left quarter white, the rest dark, so a test sees which way up a copy is.
struct CameraPhoto {
    int width = 3000;
    int height = 2000;
    bool png = false;
    bool cmyk = false;   // stored in CMYK with its profile, as print workflows leave them
    bool noise = false;  // detail like a real photo's, so its size is a camera's
    int quality = 90;
    int orientation = 0;  // EXIF orientation; 0 writes none
    QString captureTime;  // "2026:07:04 21:15:03"
    QString caption;      // IPTC and XMP
    QString gpsLatitude;  // "48/1 8/1 0/1"
    bool thumbnail = false;
    std::optional<int> xmpRating;
    std::optional<int> exifRating;

    QByteArray bytes() const;

    // An XMP sidecar with only a rating, as culling tools write one.
    static QByteArray sidecar(int rating);
};

}  // namespace quillmora::test
