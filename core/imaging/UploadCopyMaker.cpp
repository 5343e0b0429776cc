#include "imaging/UploadCopyMaker.h"

#include <vips/vips.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryFile>
#include <exiv2/exiv2.hpp>
#include <memory>
#include <mutex>

#include "common/OpenedFile.h"

namespace quillmora {

namespace {

Q_LOGGING_CATEGORY(lcCopy, "quillmora.imaging")

// What a guest's gallery shows of a photo; everything else (location, camera serial, the embedded
// preview of the full photo) stays on the laptop.
constexpr const char* kExifKept[] = {"Exif.Photo.DateTimeOriginal",
                                     "Exif.Photo.SubSecTimeOriginal",
                                     "Exif.Photo.OffsetTimeOriginal",
                                     "Exif.Image.DateTime",
                                     "Exif.Image.Make",
                                     "Exif.Image.Model",
                                     "Exif.Image.Artist",
                                     "Exif.Image.Copyright",
                                     "Exif.Image.ImageDescription"};
constexpr const char* kIptcKept[] = {"Iptc.Application2.Caption", "Iptc.Application2.Byline",
                                     "Iptc.Application2.Copyright", "Iptc.Application2.DateCreated",
                                     "Iptc.Application2.TimeCreated"};
constexpr const char* kXmpKept[] = {
    "Xmp.dc.description",        "Xmp.dc.creator", "Xmp.dc.rights", "Xmp.dc.title",
    "Xmp.photoshop.DateCreated", "Xmp.xmp.Rating"};

// The photo's metadata lives before its pixels: this much of a camera's JPEG holds it all.
constexpr qint64 kHeadBytes = 1024 * 1024;

template <typename T>
struct Unref {
    void operator()(T* object) const {
        if (object) {
            g_object_unref(object);
        }
    }
};
template <typename T>
using Owned = std::unique_ptr<T, Unref<T>>;

// libvips' warnings (a profile it could not use, a JPEG's odd bytes) go to the app's log, not stderr.
void logVips(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
    qCInfo(lcCopy, "%s", message);
}

Failure copyFailure(const QString& fileName, const QString& why) {
    return Failure{FailureKind::CopyNotMade, std::nullopt,
                   QStringLiteral("The copy of %1 could not be made: %2").arg(fileName, why)};
}

QString vipsError() {
    const QString text = QString::fromUtf8(vips_error_buffer()).trimmed();
    vips_error_clear();
    return text;
}

// The photo as the descriptor it was checked by has it, whatever its path names now. (Read through a
// descriptor source, libvips lets a truncated JPEG through; read by name it does not.)
QByteArray nameOf(const OpenedFile& photo) {
    return QByteArray("/dev/fd/") + QByteArray::number(photo.descriptor());
}

// libvips' own thumbnail decodes a JPEG at a smaller scale only when that leaves at least half of the
// shrinking to its resize: a 24 MP photo made 2048 px would be decoded whole, 2.5 times the cost of
// decoding it at half its size. So the scale is the smallest that still covers the long side, the
// rest is one resize, and orientation and colours are applied to the small image as the thumbnail does.
int jpegCopy(const QByteArray& name, int longest, int longSide, bool ownColours, VipsImage** made) {
    int shrink = 8;
    while (shrink > 1 && longest / shrink < longSide) {
        shrink /= 2;
    }
    Owned<VipsImage> decoded(vips_image_new_from_file(name.constData(), "shrink", shrink, "access",
                                                      VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                                      VIPS_FAIL_ON_TRUNCATED, nullptr));
    if (!decoded) {
        return -1;
    }
    const double scale = double(longSide) / std::max(decoded->Xsize, decoded->Ysize);
    VipsImage* step = nullptr;
    if (vips_resize(decoded.get(), &step, scale, nullptr) != 0) {
        return -1;
    }
    Owned<VipsImage> image(step);
    if (ownColours) {
        const bool cmyk = vips_image_get_interpretation(image.get()) == VIPS_INTERPRETATION_CMYK;
        if (vips_icc_transform(image.get(), &step, "srgb", "embedded", TRUE, "input_profile",
                               cmyk ? "cmyk" : "srgb", nullptr) != 0) {
            return -1;
        }
        image.reset(step);
    }
    if (vips_image_get_orientation(image.get()) > 1) {
        // Turning needs the pixels in any order; the small image is decoded into memory for it.
        Owned<VipsImage> whole(vips_image_copy_memory(image.get()));
        if (!whole || vips_autorot(whole.get(), &step, nullptr) != 0) {
            return -1;
        }
        image.reset(step);
    }
    *made = image.release();
    return 0;
}

void lockXmp(void* mutex, bool lock) {
    auto* xmpMutex = static_cast<std::mutex*>(mutex);
    if (lock) {
        xmpMutex->lock();
    } else {
        xmpMutex->unlock();
    }
}

}  // namespace

void UploadCopyMaker::initialize() {
    static std::once_flag once;
    std::call_once(once, [] {
        static std::mutex xmpMutex;
        Exiv2::XmpParser::initialize(&lockXmp, &xmpMutex);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        if (VIPS_INIT("quillmora") != 0) {
            qCWarning(lcCopy, "The image library could not start: %s", qPrintable(vipsError()));
        }
        // Each photo is made once: nothing to gain from keeping operations, much memory to lose.
        vips_cache_set_max(0);
        // A copy's time is its JPEG decoding, which runs on one thread whatever the setting: more
        // threads only add their buffers (and heaps) to the memory a copy takes.
        vips_concurrency_set(1);
        g_log_set_handler("VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                          &logVips, nullptr);
    });
}

UploadCopyMaker::Outcome UploadCopyMaker::make(const OpenedFile& photo, const QString& fileName, int longSide,
                                               const QString& folder) {
    initialize();
    const QString lower = fileName.toLower();
    const bool jpeg = lower.endsWith(QLatin1StringView(".jpg")) || lower.endsWith(QLatin1StringView(".jpeg"));
    const bool png = lower.endsWith(QLatin1StringView(".png"));
    if (!jpeg && !png) {
        return {};
    }
    const QByteArray name = nameOf(photo);
    const char* loader = vips_foreign_find_load(name.constData());
    const QLatin1StringView loaderName(loader ? loader : "");
    if (!loaderName.startsWith(QLatin1StringView(jpeg ? "VipsForeignLoadJpeg" : "VipsForeignLoadPng"))) {
        vips_error_clear();
        return {std::nullopt,
                copyFailure(fileName, QStringLiteral("it is not a %1 file")
                                          .arg(jpeg ? QStringLiteral("JPEG") : QStringLiteral("PNG")))};
    }
    Owned<VipsImage> header(
        vips_image_new_from_file(name.constData(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
    if (!header) {
        return {std::nullopt, copyFailure(fileName, vipsError())};
    }
    const int longest = std::max(header->Xsize, header->Ysize);
    if (longest <= longSide) {
        return {};  // small enough as it is
    }
    // Colours are converted only when they are not sRGB already (a profile of their own, or CMYK): a
    // conversion from sRGB to sRGB costs as much as the rest of the copy.
    const bool ownColours = vips_image_get_typeof(header.get(), VIPS_META_ICC_NAME) != 0 ||
                            vips_image_get_interpretation(header.get()) == VIPS_INTERPRETATION_CMYK;
    header.reset();

    VipsImage* made = nullptr;
    // A PNG has no smaller scale to decode at: the thumbnail does it all (its alpha premultiplied for
    // the resize), a damaged one failing.
    const int failed =
        jpeg ? jpegCopy(name, longest, longSide, ownColours, &made)
        : ownColours
            ? vips_thumbnail(name.constData(), &made, longSide, "height", longSide, "size", VIPS_SIZE_DOWN,
                             "export_profile", "srgb", "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr)
            : vips_thumbnail(name.constData(), &made, longSide, "height", longSide, "size", VIPS_SIZE_DOWN,
                             "fail_on", VIPS_FAIL_ON_TRUNCATED, nullptr);
    if (failed != 0) {
        return {std::nullopt, copyFailure(fileName, vipsError())};
    }
    Owned<VipsImage> image(made);
    void* bytes = nullptr;
    size_t length = 0;
    const int saved =
        jpeg ? vips_jpegsave_buffer(image.get(), &bytes, &length, "Q", 85, "strip", TRUE, nullptr)
             : vips_pngsave_buffer(image.get(), &bytes, &length, "strip", TRUE, nullptr);
    if (saved != 0) {
        return {std::nullopt, copyFailure(fileName, vipsError())};
    }
    QByteArray encoded(static_cast<const char*>(bytes), static_cast<qsizetype>(length));
    g_free(bytes);
    if (jpeg) {
        QByteArray original = photo.readFirst(kHeadBytes);
        if (!keepMetadata(original, encoded) && photo.identity().sizeBytes > original.size()) {
            original = photo.readFirst(photo.identity().sizeBytes);
            keepMetadata(original, encoded);
        }
    }

    QTemporaryFile file(folder + QStringLiteral("/upload-copy-XXXXXX") +
                        (jpeg ? QStringLiteral(".jpg") : QStringLiteral(".png")));
    file.setAutoRemove(false);
    if (!file.open() || file.write(encoded) != encoded.size() || !file.flush()) {
        const QString why = file.errorString();
        file.remove();
        return {std::nullopt, copyFailure(fileName, QStringLiteral("cannot write it: %1").arg(why))};
    }
    const Copy copy{file.fileName(), encoded.size(), image->Xsize, image->Ysize};
    image.reset();
    encoded.clear();
#ifdef __GLIBC__
    // A copy's decoding leaves tens of megabytes free in the heap, scattered among what stays: given
    // back now, they do not add up over a card of photos.
    malloc_trim(0);
#endif
    return {copy, std::nullopt};
}

bool UploadCopyMaker::keepMetadata(const QByteArray& original, QByteArray& copy) {
    try {
        auto from = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(original.constData()),
                                              static_cast<long>(original.size()));
        from->readMetadata();
        auto into = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(copy.constData()),
                                              static_cast<long>(copy.size()));
        into->readMetadata();
        Exiv2::ExifData exif;
        for (const char* key : kExifKept) {
            const auto found = from->exifData().findKey(Exiv2::ExifKey(key));
            if (found != from->exifData().end()) {
                exif.add(*found);
            }
        }
        Exiv2::IptcData iptc;
        for (const char* key : kIptcKept) {
            const auto found = from->iptcData().findKey(Exiv2::IptcKey(key));
            if (found != from->iptcData().end()) {
                iptc.add(*found);
            }
        }
        Exiv2::XmpData xmp;
        for (const char* key : kXmpKept) {
            const auto found = from->xmpData().findKey(Exiv2::XmpKey(key));
            if (found != from->xmpData().end()) {
                xmp.add(*found);
            }
        }
        into->setExifData(exif);
        into->setIptcData(iptc);
        into->setXmpData(xmp);
        into->writeMetadata();
        Exiv2::BasicIo& io = into->io();
        io.open();
        const Exiv2::DataBuf written = io.read(static_cast<long>(io.size()));
        io.close();
        copy = QByteArray(reinterpret_cast<const char*>(written.pData_), written.size_);
        return true;
    } catch (const std::exception& error) {
        qCInfo(lcCopy, "The photo's metadata could not be carried into its copy: %s", error.what());
        return false;
    }
}

}  // namespace quillmora
