/*
 * Runs UploadCopyMaker and PhotoRating on generated photos and checks the files they leave or the
 * rating they return. Photo bytes come from CameraPhoto, are written to a temporary folder and are
 * opened by path; the copies are then read back with libvips for pixels and Exiv2 for metadata,
 * independently of the maker's own report. The copy tests share one folder for sources and results
 * and remove each copy they made, because a later test expects to find none there. The rating
 * tests use a fresh folder each time, since a sidecar lying beside a photo changes the result.
 */
#include <vips/vips.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <exiv2/exiv2.hpp>

#include "common/OpenedFile.h"
#include "imaging/PhotoRating.h"
#include "imaging/UploadCopyMaker.h"
#include "support/CameraPhoto.h"

using namespace quillmora;
using namespace quillmora::test;

// The columns of ratings_data() hold std::optional<int>, which passes through Qt's meta-type
// system on its way to QFETCH.
Q_DECLARE_METATYPE(std::optional<int>)

// Copies made from real JPEGs and PNGs, and ratings read from real metadata and sidecars.
class TestUploadCopy : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Gives the full path, or an empty string when the file cannot be opened or is written only in
    // part. The file is closed, and so flushed, when the helper returns.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return {};
        }
        return path;
    }

    // Callers dereference the result inside the call that uses it; the temporary shared pointer
    // lives until that full expression ends, so the opened file outlasts the call.
    static std::shared_ptr<OpenedFile> opened(const QString& path) {
        int error = 0;
        return OpenedFile::open(QFile::encodeName(path), &error);
    }

    // What libvips finds in a file. The defaults are what look() returns for a file it cannot
    // open, so a size or colour check on such a file fails.
    struct Seen {
        int width = 0;
        int height = 0;
        int bands = 0;
        VipsInterpretation interpretation = VIPS_INTERPRETATION_ERROR;
        double topLeft = 0;  // mean brightness of the corners
        double topRight = 0;
        QString loader;
    };
    // Reads the stored pixels without applying an EXIF orientation, so a photo counts as upright
    // here only if its pixels were really turned.
    static Seen look(const QString& path) {
        Seen seen;
        VipsImage* image = vips_image_new_from_file(QFile::encodeName(path).constData(), nullptr);
        if (!image) {
            return seen;
        }
        seen.width = image->Xsize;
        seen.height = image->Ysize;
        seen.bands = image->Bands;
        seen.interpretation = vips_image_get_interpretation(image);
        const char* loader = nullptr;
        // The string belongs to the image, so it is copied into a QString before the image is
        // released below. libvips picks the loader from the file's content, which makes it a check
        // on the real format and not on the extension.
        vips_image_get_string(image, VIPS_META_LOADER, &loader);
        seen.loader = QString::fromUtf8(loader ? loader : "");
        // Averages a 20 by 20 px square at the top edge over all bands. An average hides the small
        // errors JPEG compression leaves in single pixels. If the crop fails, as for an image
        // narrower than 20 px, the mean stays 0.
        const auto corner = [&](int left) {
            VipsImage* area = nullptr;
            double mean = 0;
            if (vips_crop(image, &area, left, 0, 20, 20, nullptr) == 0) {
                vips_avg(area, &mean, nullptr);
                g_object_unref(area);
            }
            return mean;
        };
        seen.topLeft = corner(0);
        seen.topRight = corner(image->Xsize - 20);
        g_object_unref(image);
        return seen;
    }

    // The caller owns the image and must keep it while using references to its EXIF, IPTC or XMP
    // data. Exiv2 reports failures by throwing, which would end the test.
    static std::unique_ptr<Exiv2::Image> metadataOf(const QString& path) {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        return std::unique_ptr<Exiv2::Image>(image.release());
    }

private Q_SLOTS:
    // Qt Test runs this once before the first test. look() also calls libvips and does no setup of
    // its own.
    void initTestCase() { UploadCopyMaker::initialize(); }

    // A camera's photo, on its side by its EXIF orientation, with a capture time, a caption, a
    // location and a preview inside: the copy is at most 2048 px, upright, sRGB, under the same kind,
    // with the time and caption and without the rest.
    // A 24 MP photo is decoded at half its size, a smaller one whole: both come out the same.
    void aCopyIsUprightSmallAndKeepsWhatGuestsSee_data() {
        // Both rows have a 3:2 shape, so one expected size serves them: 4000 * 2048 / 6000 and
        // 2000 * 2048 / 3000 are both 1365.3, rounded to 1365.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("6 MP") << 3000 << 2000;
        QTest::newRow("24 MP") << 6000 << 4000;
    }
    void aCopyIsUprightSmallAndKeepsWhatGuestsSee() {
        QFETCH(int, width);
        QFETCH(int, height);
        CameraPhoto photo;
        photo.width = width;
        photo.height = height;
        photo.orientation = 6;  // the camera was turned: shown rotated a quarter turn clockwise
        photo.captureTime = QStringLiteral("2026:07:04 21:15:03");
        photo.caption = QStringLiteral("Première danse — Anna & Jonas");
        photo.gpsLatitude = QStringLiteral("48/1 8/1 0/1");
        photo.thumbnail = true;
        const QString path = write(QStringLiteral("IMG_0001.JPG"), photo.bytes());
        const UploadCopyMaker::Outcome made =
            UploadCopyMaker::make(*opened(path), QStringLiteral("IMG_0001.JPG"), 2048, dir.path());
        QVERIFY(!made.failure);
        QVERIFY(made.copy);
        QVERIFY(made.copy->path.endsWith(QLatin1StringView(".jpg")));
        QCOMPARE(made.copy->sizeBytes, QFileInfo(made.copy->path).size());

        const Seen seen = look(made.copy->path);
        QCOMPARE(seen.loader, QStringLiteral("jpegload"));
        QCOMPARE(seen.width, 1365);  // upright: the long side is now its height
        QCOMPARE(seen.height, 2048);
        QCOMPARE(std::pair(made.copy->width, made.copy->height), std::pair(1365, 2048));
        // The stored top-left corner, turned a quarter clockwise, is the top-right one.
        QVERIFY2(seen.topRight > 200 && seen.topLeft < 60,
                 qPrintable(QStringLiteral("%1 / %2").arg(seen.topLeft).arg(seen.topRight)));
        QCOMPARE(seen.interpretation, VIPS_INTERPRETATION_sRGB);

        // exif below refers into this object, so it has to stay in scope until the last metadata
        // check.
        const auto metadata = metadataOf(made.copy->path);
        const Exiv2::ExifData& exif = metadata->exifData();
        QCOMPARE(
            QString::fromStdString(exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"))->toString()),
            photo.captureTime);
        QCOMPARE(QString::fromStdString(exif.findKey(Exiv2::ExifKey("Exif.Image.Model"))->toString()),
                 QStringLiteral("QC-1"));
        // The pixels are already turned. An orientation of 6 carried over would make viewers turn
        // the copy a second time.
        QVERIFY(exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) == exif.end());
        QVERIFY(exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude")) == exif.end());
        QCOMPARE(Exiv2::ExifThumbC(exif).copy().size_, 0);
        // The caption holds an accented letter and a dash, so an equal string also shows that its
        // UTF-8 bytes came through intact.
        QCOMPARE(QString::fromStdString(
                     metadata->iptcData().findKey(Exiv2::IptcKey("Iptc.Application2.Caption"))->toString()),
                 photo.caption);
        // Exiv2 puts a language marker in front of the text of this XMP property, hence a search
        // and not an exact match.
        QVERIFY(QString::fromStdString(
                    metadata->xmpData().findKey(Exiv2::XmpKey("Xmp.dc.description"))->toString())
                    .contains(photo.caption));
        // The folder is shared, and noCopyOrAFailure() fails if it finds a copy left in it.
        QFile::remove(made.copy->path);
    }

    // Print workflows leave CMYK photos: the copy is RGB in sRGB. A PNG stays a PNG.
    void otherColoursAndKinds_data() {
        QTest::addColumn<bool>("cmyk");
        QTest::addColumn<bool>("png");
        QTest::addColumn<QString>("name");
        QTest::newRow("CMYK JPEG") << true << false << QStringLiteral("print.jpg");
        QTest::newRow("PNG") << false << true << QStringLiteral("screen.png");
    }
    void otherColoursAndKinds() {
        QFETCH(bool, cmyk);
        QFETCH(bool, png);
        QFETCH(QString, name);
        CameraPhoto photo;
        photo.width = 2600;
        photo.height = 1800;
        photo.cmyk = cmyk;
        photo.png = png;
        const QString path = write(name, photo.bytes());
        // Without this check, a generator that wrote plain RGB would let the CMYK row pass without
        // testing any conversion.
        if (cmyk) {
            QCOMPARE(look(path).bands, 4);  // the original really is CMYK
        }
        const UploadCopyMaker::Outcome made = UploadCopyMaker::make(*opened(path), name, 2048, dir.path());
        QVERIFY(made.copy);
        const Seen seen = look(made.copy->path);
        QCOMPARE(seen.loader, png ? QStringLiteral("pngload") : QStringLiteral("jpegload"));
        // The long side goes from 2600 to 2048, and 1800 * 2048 / 2600 is 1417.8, rounded up to
        // 1418.
        QCOMPARE(std::pair(seen.width, seen.height), std::pair(2048, 1418));
        QCOMPARE(seen.bands, 3);
        QCOMPARE(seen.interpretation, VIPS_INTERPRETATION_sRGB);
        // No orientation is set in this test, so the bright corner is expected to stay on the
        // left, unlike in the turned photo above.
        QVERIFY(seen.topLeft > 200);
        QFile::remove(made.copy->path);
    }

    // Nothing to make: a photo already that small (never enlarged), an SVG, a video. A photo that says
    // it is a JPEG but cannot be decoded fails with its own kind.
    void noCopyOrAFailure_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fails");
        CameraPhoto small;
        // The long side equals the 2048 px limit exactly, which pins the boundary: a photo at the
        // limit gets no copy.
        small.width = 2048;
        small.height = 1536;
        const QByteArray whole = CameraPhoto().bytes();
        QTest::newRow("already small") << QStringLiteral("small.jpg") << small.bytes() << false;
        QTest::newRow("svg") << QStringLiteral("logo.svg")
                             << QByteArray("<svg xmlns='http://www.w3.org/2000/svg'/>") << false;
        QTest::newRow("video") << QStringLiteral("clip.mp4") << QByteArray(4096, 'v') << false;
        // The first third keeps the start of a real JPEG but loses the rest of its data.
        QTest::newRow("damaged") << QStringLiteral("damaged.jpg") << whole.left(whole.size() / 3) << true;
        // Filler of the same length as the video's, but under a .jpg name: here it has to fail,
        // where the .mp4 is just passed over.
        QTest::newRow("not a JPEG") << QStringLiteral("fake.jpg") << QByteArray(4096, 'x') << true;
    }
    void noCopyOrAFailure() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fails);
        const QString path = write(name, bytes);
        const UploadCopyMaker::Outcome made = UploadCopyMaker::make(*opened(path), name, 2048, dir.path());
        // No copy is expected in any row; only the failure tells a photo that needs none from one
        // that could not be read.
        QVERIFY(!made.copy);
        QCOMPARE(made.failure.has_value(), fails);
        if (fails) {
            QCOMPARE(made.failure->kind, FailureKind::CopyNotMade);
            QVERIFY(made.failure->detail.contains(name));
        }
        // A failed attempt must not leave a partly written copy behind either.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("upload-copy-*")}, QDir::Files), QStringList());
    }

    // The stars as culling left them: a sidecar beside the photo says the last word, then the photo's
    // XMP, then its EXIF; a photo nothing rates has none.
    void ratings_data() {
        // An empty optional means that nothing gives a rating. It differs from -1, the rejected
        // mark, which has to come back as a value of its own.
        QTest::addColumn<std::optional<int>>("xmp");
        QTest::addColumn<std::optional<int>>("exif");
        QTest::addColumn<QString>("sidecar");  // its name beside IMG_0100.JPG, rated 4
        QTest::addColumn<std::optional<int>>("expected");
        QTest::newRow("none") << std::optional<int>() << std::optional<int>() << QString()
                              << std::optional<int>();
        QTest::newRow("XMP") << std::optional<int>(2) << std::optional<int>() << QString()
                             << std::optional<int>(2);
        QTest::newRow("EXIF") << std::optional<int>() << std::optional<int>(3) << QString()
                              << std::optional<int>(3);
        QTest::newRow("XMP before EXIF")
            << std::optional<int>(5) << std::optional<int>(1) << QString() << std::optional<int>(5);
        QTest::newRow("rejected") << std::optional<int>(-1) << std::optional<int>() << QString()
                                  << std::optional<int>(-1);
        // The two sidecar rows cover both naming habits: the photo's extension replaced by .xmp,
        // and .xmp added after it. In each, the sidecar's 4 has to win over the photo's own 2.
        QTest::newRow("sidecar by base name") << std::optional<int>(2) << std::optional<int>()
                                              << QStringLiteral("IMG_0100.xmp") << std::optional<int>(4);
        QTest::newRow("sidecar by whole name") << std::optional<int>(2) << std::optional<int>()
                                               << QStringLiteral("IMG_0100.JPG.xmp") << std::optional<int>(4);
    }
    void ratings() {
        QFETCH(std::optional<int>, xmp);
        QFETCH(std::optional<int>, exif);
        QFETCH(QString, sidecar);
        QFETCH(std::optional<int>, expected);
        // Each row writes a photo of the same name, so a shared folder would let one row's sidecar
        // rate the photo of the next.
        QTemporaryDir folder;
        CameraPhoto photo;
        photo.width = 400;
        photo.height = 300;
        photo.xmpRating = xmp;
        photo.exifRating = exif;
        const QString path = folder.filePath(QStringLiteral("IMG_0100.JPG"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(photo.bytes());
        // QFile buffers its writes. The photo is opened again by path below, so its bytes must
        // have reached the file by then.
        file.close();
        if (!sidecar.isEmpty()) {
            QFile side(folder.filePath(sidecar));
            QVERIFY(side.open(QIODevice::WriteOnly));
            // No row gives a photo an XMP or EXIF rating of 4, so that result can only come from
            // the sidecar. The file is flushed when side goes out of scope, before the rating is
            // read.
            side.write(CameraPhoto::sidecar(4));
        }
        QCOMPARE(PhotoRating::of(*opened(path)), expected);
    }

    // A link where a sidecar would be is not followed: the photo's own rating counts.
    void aLinkedSidecarIsNotRead() {
        QTemporaryDir folder;
        CameraPhoto photo;
        photo.width = 400;
        photo.height = 300;
        photo.xmpRating = 2;
        const QString path = folder.filePath(QStringLiteral("IMG_0200.JPG"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(photo.bytes());
        file.close();
        // This name does not match the photo's, so the 5 inside can be reached only through the
        // link made below. A result of 5 would mean the link was followed.
        const QString elsewhere = folder.filePath(QStringLiteral("elsewhere.xmp"));
        QFile side(elsewhere);
        QVERIFY(side.open(QIODevice::WriteOnly));
        side.write(CameraPhoto::sidecar(5));
        side.close();
        QVERIFY(QFile::link(elsewhere, folder.filePath(QStringLiteral("IMG_0200.xmp"))));
        QCOMPARE(PhotoRating::of(*opened(path)), std::optional<int>(2));
    }
};

QTEST_GUILESS_MAIN(TestUploadCopy)
#include "tst_upload_copy.moc"
