/*
 * Follows a JPEG's markers through a buffered reader, jumping over segment contents by their
 * stored lengths. Both public checks share one walk: one stops after the first scan header, the
 * other searches the compressed data and returns to the segment loop with the marker found there.
 * The reader keeps the position throughout, so each step starts where the last one ended. Once the
 * start marker has matched, a failed read counts as the end of the file and gives Cut.
 */
#include "readiness/JpegSegments.h"

#include <QByteArray>
#include <cstring>

#include "common/OpenedFile.h"

namespace quillmora {

namespace {

constexpr qint64 kBlockBytes = 256 * 1024;

// The file's bytes one block at a time, read forward.
class ByteReader {
public:
    explicit ByteReader(const OpenedFile& file)
        : file_(file), size_(file.identity().sizeBytes), block_(kBlockBytes, Qt::Uninitialized) {}

    qint64 position() const { return blockStart_ + offset_; }
    qint64 size() const { return size_; }

    // The next byte, or -1 at the end (or when reading fails).
    int next() {
        // Equal offsets mean the block is used up, and also that nothing is loaded yet, as at the
        // start or after a distant seek.
        if (offset_ == filled_ && !refill(position())) {
            return -1;
        }
        // The cast keeps 0xFF at 255; as a signed char it would become -1 and pass for the end.
        return static_cast<unsigned char>(block_[offset_++]);
    }
    void seek(qint64 position) {
        if (position >= blockStart_ && position <= blockStart_ + filled_) {
            offset_ = position - blockStart_;
        } else {
            // Drops the block without reading; the next byte asked for loads from here, so skipped
            // contents beyond the block cost no I/O.
            blockStart_ = position;
            offset_ = filled_ = 0;
        }
    }
    // Skips to the next 0xFF and takes it; false at the end.
    bool skipToMarkerByte() {
        for (;;) {
            if (offset_ == filled_ && !refill(position())) {
                return false;
            }
            const char* from = block_.constData() + offset_;
            const void* found = std::memchr(from, 0xFF, static_cast<size_t>(filled_ - offset_));
            if (found) {
                // The extra one steps past the 0xFF, leaving the marker's code as the next byte.
                offset_ += static_cast<const char*>(found) - from + 1;
                return true;
            }
            offset_ = filled_;
        }
    }

private:
    bool refill(qint64 position) {
        if (position >= size_) {
            return false;
        }
        const qint64 got = file_.readAt(block_.data(), std::min(kBlockBytes, size_ - position), position);
        if (got <= 0) {
            return false;
        }
        // A short read is fine: filled_ records what arrived, and the next refill continues right
        // after it.
        blockStart_ = position;
        offset_ = 0;
        filled_ = got;
        return true;
    }

    const OpenedFile& file_;
    qint64 size_;
    QByteArray block_;
    qint64 blockStart_ = 0;
    qint64 offset_ = 0;
    qint64 filled_ = 0;
};

constexpr int kStartOfImage = 0xD8;
constexpr int kEndOfImage = 0xD9;
constexpr int kStartOfScan = 0xDA;

bool isStandalone(int marker) {
    return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;  // restart markers, TEM
}

// Through compressed data to the next marker that is not stuffing or a restart; the marker, or -1.
int markerAfterScan(ByteReader& bytes) {
    while (bytes.skipToMarkerByte()) {
        int marker = bytes.next();
        while (marker == 0xFF) {  // fill bytes
            marker = bytes.next();
        }
        if (marker < 0) {
            return -1;
        }
        // In FF 00, FF D3, FF D9 the first two pairs belong to the scan and are passed over; 0xD9
        // is returned.
        if (marker != 0x00 && !isStandalone(marker)) {
            return marker;
        }
    }
    return -1;
}

}  // namespace

JpegSegments::Walk JpegSegments::headersFit(const OpenedFile& file) {
    return walk(file, true);
}

JpegSegments::Walk JpegSegments::reachesEnd(const OpenedFile& file) {
    return walk(file, false);
}

JpegSegments::Walk JpegSegments::walk(const OpenedFile& file, bool stopAtScan) {
    ByteReader bytes(file);
    if (bytes.next() != 0xFF || bytes.next() != kStartOfImage) {
        return Walk::NotAJpeg;
    }
    // Negative means the next marker must still be read; after a scan it already holds the one
    // that ended the compressed data.
    int marker = -1;
    for (;;) {
        if (marker < 0) {
            const int start = bytes.next();
            if (start < 0) {
                return Walk::Cut;
            }
            if (start != 0xFF) {
                return Walk::NotAJpeg;
            }
            marker = bytes.next();
            while (marker == 0xFF) {  // fill bytes
                marker = bytes.next();
            }
        }
        if (marker < 0) {
            return Walk::Cut;
        }
        if (marker == kEndOfImage) {
            return Walk::Reached;
        }
        // These markers carry no length, so the two bytes after them must not be read as one.
        if (isStandalone(marker)) {
            marker = -1;
            continue;
        }
        const int high = bytes.next();
        const int low = bytes.next();
        if (high < 0 || low < 0) {
            return Walk::Cut;
        }
        const int length = high << 8 | low;
        if (length < 2) {
            return Walk::NotAJpeg;
        }
        // The length counts its own two bytes, which are already read. With them at offsets 20 and
        // 21 and a length of 16, the position is 22 and the segment ends at 36.
        const qint64 segmentEnd = bytes.position() - 2 + length;
        if (segmentEnd > bytes.size()) {
            return Walk::Cut;
        }
        bytes.seek(segmentEnd);
        if (marker != kStartOfScan) {
            marker = -1;
            continue;
        }
        if (stopAtScan) {
            return Walk::Reached;
        }
        // An image may hold several scans, with tables between them, so the marker goes back
        // through the loop as an ordinary segment until the end marker comes.
        marker = markerAfterScan(bytes);
        if (marker < 0) {
            return Walk::Cut;
        }
    }
}

}  // namespace quillmora
