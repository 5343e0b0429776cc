/*
 * Hashes bytes that arrive in pieces, provided each piece begins where the last one ended. add()
 * keeps that position in next_, and result() gives a digest only when it equals the size asked
 * for. ofFile() runs the same two methods over a file in blocks of 1 MiB.
 */
#include "common/ContentDigest.h"

#include <xxhash.h>

#include "common/OpenedFile.h"

namespace quillmora {

ContentDigest::ContentDigest() : state_(XXH3_createState()) {
    // Without this reset an empty file, for which ofFile() never calls add(), would have no valid
    // state to digest.
    XXH3_128bits_reset(state_);
}

ContentDigest::~ContentDigest() {
    XXH3_freeState(state_);
}

void ContentDigest::add(const char* data, qint64 size, qint64 offset) {
    if (offset == 0) {
        XXH3_128bits_reset(state_);
        next_ = 0;
        spoiled_ = false;
    } else if (offset != next_) {
        // After bytes 0 to 99, a piece at 150 lands here; only a piece at offset 0 clears the
        // mark.
        spoiled_ = true;
    }
    if (spoiled_) {
        return;
    }
    XXH3_128bits_update(state_, data, static_cast<size_t>(size));
    next_ += size;
}

QByteArray ContentDigest::result(qint64 size) const {
    if (spoiled_ || next_ != size) {
        return {};
    }
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state_));
    return QByteArray(reinterpret_cast<const char*>(canonical.digest), sizeof canonical.digest);
}

QByteArray ContentDigest::ofFile(std::shared_ptr<const OpenedFile> file) {
    ContentDigest digest;
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    qint64 offset = 0;
    const qint64 size = file->identity().sizeBytes;
    while (offset < size) {
        const qint64 got = file->readAt(block.data(), std::min<qint64>(block.size(), size - offset), offset);
        if (got <= 0) {
            return {};
        }
        digest.add(block.constData(), got, offset);
        offset += got;
    }
    return size == 0 ? digest.result(0) : digest.result(size);
}

}  // namespace quillmora
