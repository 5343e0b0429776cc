#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <memory>

struct XXH3_state_s;

namespace quillmora {

class OpenedFile;

// What a file holds, as a 128-bit XXH3 digest: the same bytes under another name (a card imported
// twice) or with another time (a `touch`) give the same digest. Fed with the bytes as an upload reads
// them, so a file sent is read once. Not for adversaries: the files are the user's own.
class ContentDigest {
public:
    ContentDigest();
    ~ContentDigest();
    ContentDigest(const ContentDigest&) = delete;
    ContentDigest& operator=(const ContentDigest&) = delete;

    // Bytes at `offset`; offset 0 starts over (a body sent again), any other jump spoils the digest.
    void add(const char* data, qint64 size, qint64 offset);
    // The digest of exactly `size` bytes read in order from the start; empty when they were not.
    QByteArray result(qint64 size) const;

    // Reads the whole file through its descriptor; empty when reading fails. Blocking.
    static QByteArray ofFile(std::shared_ptr<const OpenedFile> file);

private:
    XXH3_state_s* state_;
    qint64 next_ = 0;
    bool spoiled_ = false;
};

}  // namespace quillmora
