#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include "queue/UploadQueueItem.h"

namespace quillmora {

// Small pictures of the photos in the recent list: decoded on a worker of their own at the size
// shown (a JPEG is decoded at a fraction of its size, not whole and then scaled), turned as the camera
// said (Exif orientation), and kept for the rows on screen. The window never waits for one.
class ThumbnailLoader : public QObject {
    Q_OBJECT

public:
    static constexpr int kSide = 48;  // device-independent pixels, square
    static constexpr int kKept = 64;

    explicit ThumbnailLoader(QObject* parent = nullptr);
    ~ThumbnailLoader() override;

    // The photo's thumbnail once decoded; else nothing, and decoding starts (ready() follows).
    QPixmap thumbnail(const UploadQueueItem& item, qreal devicePixelRatio);
    // The picture at `path` cropped to a square of `side` pixels; a null image when it cannot be read.
    // Any thread.
    static QImage decode(const QString& path, int side);

Q_SIGNALS:
    void ready();

private:
    QThreadPool pool_;
    QCache<QString, QPixmap> cache_;
    QSet<QString> pending_;
    QSet<QString> unreadable_;
};

}  // namespace quillmora
