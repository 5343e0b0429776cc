#pragma once

#include <QByteArray>

namespace quillmora::test {

// Small JPEGs with a real segment structure: enough for the readiness check's walk, not for a decoder.
struct JpegBytes {
    static QByteArray segment(char marker, const QByteArray& payload) {
        const int length = static_cast<int>(payload.size()) + 2;
        QByteArray bytes("\xFF", 1);
        bytes += marker;
        bytes += static_cast<char>(length >> 8);
        bytes += static_cast<char>(length & 0xFF);
        return bytes + payload;
    }

    // Compressed data of `size` bytes with stuffed 0xFF bytes and restart markers in it, and never the
    // end marker.
    static QByteArray scanData(int size) {
        QByteArray data;
        for (int i = 0; data.size() < size; ++i) {
            data += i % 97 == 0    ? QByteArray("\xFF\x00", 2)
                    : i % 501 == 0 ? QByteArray("\xFF\xD3", 2)
                                   : QByteArray(1, char(i % 251));
        }
        return data;
    }

    static QByteArray image(const QByteArray& headers, int scanBytes) {
        return QByteArray("\xFF\xD8", 2) + headers + segment('\xC0', QByteArray(15, '\x01')) +
               segment('\xDA', QByteArray(10, '\x02')) + scanData(scanBytes) + QByteArray("\xFF\xD9", 2);
    }

    static QByteArray thumbnail() { return image(segment('\xDB', QByteArray(65, '\x03')), 3000); }

    // A photo whose Exif segment carries a thumbnail at its very end, as cameras write them; the
    // thumbnail's end marker is then the last two bytes of that segment.
    static QByteArray photoWithThumbnail(int scanBytes) {
        const QByteArray exif =
            segment('\xE1', QByteArray("Exif\0\0", 6) + QByteArray(200, 'x') + thumbnail());
        return image(exif + segment('\xDB', QByteArray(65, '\x04')), scanBytes);
    }

    // Where the thumbnail of photoWithThumbnail ends.
    static qsizetype thumbnailEnd() { return 2 + 4 + 6 + 200 + thumbnail().size(); }
};

}  // namespace quillmora::test
