/*
 * Makes test photos in memory: libvips draws and encodes the pixels, then Exiv2 writes camera
 * metadata into the finished JPEG. A PNG is returned before the metadata step, so orientation,
 * ratings, caption and the like have no effect on it. sidecar() stands apart and only builds text.
 */
#include "support/CameraPhoto.h"

#include <vips/vips.h>

#include <exiv2/exiv2.hpp>

#include "imaging/UploadCopyMaker.h"

namespace quillmora::test {

namespace {

QByteArray withMetadata(const QByteArray& encoded, const CameraPhoto& photo) {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(encoded.constData()),
                                           static_cast<long>(encoded.size()));
    // Loads what the encoder already wrote, so that writeMetadata() adds to it instead of
    // replacing it.
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Make"] = "QuillCam";
    exif["Exif.Image.Model"] = "QC-1";
    // Only the tag is set and the pixels stay as stored: with 6 a viewer has to turn the picture
    // 90 degrees clockwise, which brings the white corner to the top right.
    if (photo.orientation != 0) {
        exif["Exif.Image.Orientation"] = static_cast<uint16_t>(photo.orientation);
    }
    if (!photo.captureTime.isEmpty()) {
        exif["Exif.Photo.DateTimeOriginal"] = photo.captureTime.toStdString();
    }
    if (!photo.gpsLatitude.isEmpty()) {
        // The latitude is always north: "48/1 8/1 0/1" is 48 degrees 8 minutes N.
        exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        exif["Exif.GPSInfo.GPSLatitude"] = photo.gpsLatitude.toStdString();
    }
    if (photo.exifRating) {
        exif["Exif.Image.Rating"] = static_cast<uint16_t>(*photo.exifRating);
    }
    if (photo.thumbnail) {
        // The thumbnail comes from bytes() too. Its own thumbnail flag is left false, so this goes
        // one level deep and ends.
        CameraPhoto small;
        small.width = 160;
        small.height = 120;
        const QByteArray thumb = small.bytes();
        Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumb.constData()),
                                                static_cast<long>(thumb.size()));
    }
    if (!photo.caption.isEmpty()) {
        image->iptcData()["Iptc.Application2.Caption"] = photo.caption.toStdString();
        image->xmpData()["Xmp.dc.description"] = photo.caption.toStdString();
    }
    // Separate from the EXIF rating, so the two can disagree. A rating of 0 is written as well, as
    // only an unset one is skipped.
    if (photo.xmpRating) {
        image->xmpData()["Xmp.xmp.Rating"] = std::to_string(*photo.xmpRating);
    }
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.open();
    const Exiv2::DataBuf written = io.read(static_cast<long>(io.size()));
    io.close();
    // Copies the data, because the buffer is freed with `written` on return.
    return QByteArray(reinterpret_cast<const char*>(written.pData_), written.size_);
}

}  // namespace

// Each libvips step makes a new image that holds its own reference to its input, so the input is
// released right after the step.
QByteArray CameraPhoto::bytes() const {
    UploadCopyMaker::initialize();
    VipsImage* image = nullptr;
    if (noise) {
        VipsImage* grey = nullptr;
        vips_gaussnoise(&grey, width, height, "mean", 110.0, "sigma", 22.0, nullptr);
        // One grey band used three times keeps the noise neutral. With mean 110 and sigma 22 about
        // 95% of the pixels lie between 66 and 154, well below the white corner.
        VipsImage* bands[] = {grey, grey, grey};
        VipsImage* joined = nullptr;
        vips_bandjoin(bands, &joined, 3, nullptr);
        g_object_unref(grey);
        vips_cast_uchar(joined, &image, nullptr);
        g_object_unref(joined);
    } else {
        VipsImage* black = nullptr;
        vips_black(&black, width, height, "bands", 3, nullptr);
        vips_cast_uchar(black, &image, nullptr);
        g_object_unref(black);
    }
    // Drawing changes an image in place, so it needs a private copy in memory and not a lazy
    // pipeline.
    VipsImage* memory = vips_image_copy_memory(image);
    g_object_unref(image);
    double white[] = {255, 255, 255};
    // A quarter of each side: 750 by 500 pixels at the default 3000 by 2000.
    vips_draw_rect(memory, white, 3, 0, 0, width / 4, height / 4, "fill", TRUE, nullptr);
    VipsImage* stored = memory;
    if (cmyk) {
        // The export gives a new image, so the RGB one is released here. Without it `stored` is
        // `memory` itself, and the one release after encoding covers both cases.
        vips_icc_export(memory, &stored, "output_profile", "cmyk", nullptr);
        g_object_unref(memory);
    }
    void* buffer = nullptr;
    size_t length = 0;
    if (png) {
        vips_pngsave_buffer(stored, &buffer, &length, nullptr);
    } else {
        vips_jpegsave_buffer(stored, &buffer, &length, "Q", quality, nullptr);
    }
    g_object_unref(stored);
    const QByteArray encoded(static_cast<const char*>(buffer), static_cast<qsizetype>(length));
    g_free(buffer);
    return png ? encoded : withMetadata(encoded, *this);
}

QByteArray CameraPhoto::sidecar(int rating) {
    return QByteArray(
               "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
               "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"") +
           QByteArray::number(rating) + QByteArray("\"/></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>");
}

}  // namespace quillmora::test
