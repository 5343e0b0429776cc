// Cost of a web-size copy (2048 px) of a camera's 24 MP JPEG: time on one core and on all, against a
// full decode of the same photo (what a copy made without shrink-on-load starts with), and the memory
// the copies take (private dirty at its highest while they are made, over idle).
#include <vips/vips.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "DirtyPeak.h"
#include "ProcessFigures.h"
#include "common/OpenedFile.h"
#include "imaging/UploadCopyMaker.h"
#include "support/CameraPhoto.h"

using namespace quillmora;
using namespace std::chrono;

namespace {

// Writes six noisy 24 MP photos to a temporary folder, then starts this same program again with
// the folder as an argument, and that second process does the measuring. There the memory of the
// copies is taken first, before any full decode has run. Two rounds of timing follow, each on one
// core and then on all, with a copy and a full decode of each photo in turn. The parent waits for
// the child, since the folder is deleted when main returns, and passes on its exit code.
constexpr int kPhotos = 6;
constexpr int kRounds = 2;

// No values give 0. With six, index 3 is taken, the upper of the two in the middle, not their
// mean.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Opening an image in libvips reads little more than its header, as pixels are computed on demand.
// The average is there to ask for all of them, and its value is not used. The path must name a
// photo that libvips can read.
double fullDecodeMs(const QString& path) {
    const auto start = steady_clock::now();
    VipsImage* image = vips_image_new_from_file(QFile::encodeName(path).constData(), "access",
                                                VIPS_ACCESS_SEQUENTIAL, nullptr);
    double mean = 0;
    vips_avg(image, &mean, nullptr);  // every pixel decoded
    g_object_unref(image);
    return duration<double, std::milli>(steady_clock::now() - start).count();
}

// A second result of copyMs beside the time it returns: the size of the copy it made last, which
// measure adds up right after each call.
qint64 lastCopyBytes = 0;

// The photo is opened before the clock starts, so the time covers only the making of the copy. The
// copy is deleted after the clock has been read, which keeps copies from piling up in the folder
// over the rounds. When none is made, the reason goes to standard error and the result is 0.
double copyMs(const QString& path, const QString& folder) {
    int error = 0;
    const std::shared_ptr<OpenedFile> photo = OpenedFile::open(QFile::encodeName(path), &error);
    const auto start = steady_clock::now();
    const UploadCopyMaker::Outcome made =
        UploadCopyMaker::make(*photo, QStringLiteral("IMG.JPG"), 2048, folder);
    const double ms = duration<double, std::milli>(steady_clock::now() - start).count();
    if (!made.copy) {
        std::fprintf(stderr, "no copy made: %s\n", made.failure ? qPrintable(made.failure->detail) : "");
        return 0;
    }
    lastCopyBytes = made.copy->sizeBytes;
    QFile::remove(made.copy->path);
    return ms;
}

}  // namespace

// In a process of its own, so that what making the photos took is no part of the figures.
int measure(const QString& folder) {
    // Comes before the other libvips calls of this process, the first of which sets the number of
    // threads.
    UploadCopyMaker::initialize();
    std::vector<QString> photos;
    for (int i = 0; i < kPhotos; ++i) {
        photos.push_back(folder + QStringLiteral("/IMG_%1.JPG").arg(i));
    }
    // Memory first, copies alone, on one core.
    vips_concurrency_set(1);
    bench::DirtyPeak peak(milliseconds(2));
    qint64 originals = 0, copiesBytes = 0;
    for (const QString& path : photos) {
        copyMs(path, folder);
        originals += QFileInfo(path).size();
        copiesBytes += lastCopyBytes;
    }
    // Stopped before the timing rounds, because their full decodes would raise the peak.
    const double highest = peak.stop();
    std::printf("bytes to send: copies %.1f MB against originals %.1f MB (%.3fx)\n", copiesBytes / 1e6,
                originals / 1e6, double(copiesBytes) / double(originals));
    std::printf("private dirty while copies are made: highest +%.1f MiB over idle (%.1f MiB)\n", highest,
                peak.idleKiB() / 1024.0);

    for (int round = 0; round < kRounds; ++round) {
        for (const int cores : {1, 0}) {
            vips_concurrency_set(cores);  // 0: as many as the machine has
            std::vector<double> copyTimes, decodes;
            for (const QString& path : photos) {
                // Copy and decode of the same photo follow each other, so that a change in the
                // machine's load falls on both alike.
                copyTimes.push_back(copyMs(path, folder));
                decodes.push_back(fullDecodeMs(path));
            }
            std::printf(
                "round %d, %s: web-size copy %.0f ms (slowest %.0f), full decode alone %.0f ms; load %s\n",
                round + 1, cores == 1 ? "one core " : "all cores", median(copyTimes),
                *std::max_element(copyTimes.begin(), copyTimes.end()), median(decodes),
                qPrintable(bench::loadAverage()));
        }
    }
    return 0;
}

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    // The second process, started at the end of main with the word measure and the folder.
    if (argc == 3 && QByteArray(argv[1]) == "measure") {
        return measure(QString::fromLocal8Bit(argv[2]));
    }
    QTemporaryDir dir;
    qint64 smallest = 0, largest = 0;
    for (int i = 0; i < kPhotos; ++i) {
        test::CameraPhoto photo;
        photo.width = 6000;
        photo.height = 4000;
        photo.noise = true;
        // Qualities 84 to 89, so the files differ in size.
        photo.quality = 84 + i;
        // Exif orientation 1 is upright and 6 needs a quarter turn, so every other photo has to be
        // rotated.
        photo.orientation = i % 2 == 0 ? 1 : 6;
        photo.captureTime = QStringLiteral("2026:07:04 21:15:0%1").arg(i);
        photo.caption = QStringLiteral("Gala, photo %1").arg(i);
        photo.thumbnail = true;
        const QByteArray bytes = photo.bytes();
        QFile file(dir.filePath(QStringLiteral("IMG_%1.JPG").arg(i)));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        // 0 stands for no photo yet; without that case the minimum would stay at 0.
        smallest = smallest == 0 ? bytes.size() : std::min<qint64>(smallest, bytes.size());
        largest = std::max<qint64>(largest, bytes.size());
    }
    std::printf("%d photos of 6000x4000 px, %.1f–%.1f MB\n", kPhotos, smallest / 1e6, largest / 1e6);
    // The child writes to the same output. When that is a pipe or a file, this line would
    // otherwise sit in the buffer and come out after the child's.
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("measure"), dir.path()});
    // No time limit, as the measuring can outlast the default of 30 s.
    child.waitForFinished(-1);
    return child.exitCode();
}
