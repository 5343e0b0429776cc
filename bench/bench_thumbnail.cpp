// A recent-list thumbnail of a 24 MP JPEG, as the worker decodes it (scaled while decoding, Exif
// orientation applied, cropped square), against a full decode scaled afterwards, and against only
// reading the file's bytes (the floor). The file is read once first, so all read from the page cache;
// two rounds, the contenders alternating within each.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "ProcessFigures.h"
#include "features/status/ThumbnailLoader.h"

using namespace quillmora;

namespace {

constexpr int kRuns = 7;
constexpr int kSide = 96;  // 48 px at a scale of 2

template <typename Work>
double medianMillis(Work work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG_24MP.jpg"));
    {
        // A photo-like picture: smooth gradients with fine detail, 6000 × 4000, quality 90.
        QImage picture(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                const int detail = ((x * 7 + y * 13) ^ (x * y)) & 31;
                line[x] = qRgb((x / 24 + detail) & 255, (y / 16 + detail) & 255, ((x + y) / 40) & 255);
            }
        }
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        if (!writer.write(picture)) {
            return 1;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 1;
    }
    file.readAll();  // into the page cache
    std::printf("thumbnail of a 24 MP JPEG (%.1f MB), median of %d (load %s)\n", file.size() / 1e6, kRuns,
                qPrintable(bench::loadAverage()));
    for (int round = 1; round <= 2; ++round) {
        const double floor = medianMillis([&] {
            QFile again(path);
            again.open(QIODevice::ReadOnly);
            again.readAll();
        });
        const double thumbnail = medianMillis([&] { ThumbnailLoader::decode(path, kSide); });
        const double full = medianMillis([&] {
            QImageReader reader(path);
            reader.setAutoTransform(true);
            const QImage shown =
                reader.read().scaled(kSide, kSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            Q_UNUSED(shown);
        });
        std::printf(
            "round %d: read only %.1f ms | thumbnail as the app decodes it %.1f ms | full decode, then "
            "scaled %.1f ms (%.1fx the thumbnail)\n",
            round, floor, thumbnail, full, full / thumbnail);
    }
    return 0;
}
