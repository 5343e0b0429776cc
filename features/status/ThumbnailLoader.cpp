/*
 * Serves square photo thumbnails without blocking the caller. thumbnail() returns a cached pixmap
 * or starts decode() on the private pool; the continuation then fills the cache and emits ready(),
 * after which the caller asks again. The cache and both id sets have no lock, so thumbnail() must
 * be called on the loader's own thread, where the continuation also runs.
 */
#include "features/status/ThumbnailLoader.h"

#include <QImageReader>
#include <QtConcurrent>

#include "queue/MediaType.h"

namespace quillmora {

ThumbnailLoader::ThumbnailLoader(QObject* parent) : QObject(parent), cache_(kKept) {
    // One at a time, beside the scanner's and the readiness check's workers rather than among them.
    pool_.setMaxThreadCount(1);
}

ThumbnailLoader::~ThumbnailLoader() {
    // Decodes not yet started are dropped first, so the wait covers only the running one.
    pool_.clear();
    pool_.waitForDone();
}

QImage ThumbnailLoader::decode(const QString& path, int side) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Expanding makes the shorter side equal to side: 4000x3000 at 48 is read as 64x48, then
    // cropped from x = 8.
    if (full.isValid() && !full.isEmpty()) {
        // The decoder scales as it reads (JPEG: by 1/2, 1/4, 1/8 in the transform itself).
        reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatioByExpanding));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    if (image.width() != image.height()) {
        const int edge = std::min(image.width(), image.height());
        image = image.copy((image.width() - edge) / 2, (image.height() - edge) / 2, edge, edge);
    }
    if (image.width() != side) {
        image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

QPixmap ThumbnailLoader::thumbnail(const UploadQueueItem& item, qreal devicePixelRatio) {
    if (mediaTypeForFileName(item.fileName) != MediaType::Photo || unreadable_.contains(item.id)) {
        return {};
    }
    if (const QPixmap* kept = cache_.object(item.id)) {
        return *kept;
    }
    if (pending_.contains(item.id)) {
        return {};
    }
    pending_.insert(item.id);
    // Physical pixels: 48 at a ratio of 2 decodes 96.
    const int side = static_cast<int>(kSide * devicePixelRatio);
    QtConcurrent::run(&pool_, &ThumbnailLoader::decode, item.path, side)
        .then(this, [this, id = item.id, devicePixelRatio](const QImage& image) {
            pending_.remove(id);
            // A failed id is remembered, so repaints do not decode it again.
            if (image.isNull()) {
                unreadable_.insert(id);
                return;
            }
            auto* pixmap = new QPixmap(QPixmap::fromImage(image));
            pixmap->setDevicePixelRatio(devicePixelRatio);
            cache_.insert(id, pixmap);
            Q_EMIT ready();
        });
    return {};
}

}  // namespace quillmora
