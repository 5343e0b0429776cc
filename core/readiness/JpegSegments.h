#pragma once

namespace quillmora {

class OpenedFile;

// A JPEG's own structure, walked from its start marker along the segments' lengths, so that an embedded
// thumbnail (with an end marker of its own) is stepped over inside its segment. Blocking; call it on a
// worker thread.
class JpegSegments {
public:
    enum class Walk {
        NotAJpeg,  // no start marker, or bytes where a segment should start
        Cut,       // a segment or the compressed data runs past the end of what was written
        Reached,   // the walk got where it was asked to
    };

    // Up to the start of the compressed data: every segment before it lies whole in the file. Reads
    // only the headers.
    static Walk headersFit(const OpenedFile& file);
    // On through the compressed data to the marker that ends the image. Reads the file front to back;
    // for files whose last bytes are not that marker (a trailer after the image).
    static Walk reachesEnd(const OpenedFile& file);

private:
    static Walk walk(const OpenedFile& file, bool stopAtScan);
};

}  // namespace quillmora
