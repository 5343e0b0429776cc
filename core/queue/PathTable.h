#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <deque>
#include <memory>
#include <vector>

namespace quillmora {

// The paths of the upload queue's items: their bytes in one arena, and for each path the items that
// hold it (the versions of one file), newest first. Items are numbered in the order they were added
// and never removed. About the path's own bytes plus 30 per item, where a hash of byte arrays spends
// some 150.
class PathTable {
public:
    static constexpr quint32 kNone = 0xFFFFFFFF;

    // Adds the path of the next item, whose number is the size before the call.
    void append(QByteArrayView path);
    QByteArrayView pathOf(quint32 item) const;
    // The newest item holding the path, kNone when none does; the older ones follow by olderOf.
    quint32 newestOf(QByteArrayView path) const;
    quint32 olderOf(quint32 item) const { return entries_[item].older; }
    bool contains(QByteArrayView path) const { return newestOf(path) != kNone; }
    quint32 size() const { return static_cast<quint32>(entries_.size()); }
    void reserve(quint32 items);
    void clear();

private:
    struct Entry {
        quint32 block;
        quint32 offset;
        quint32 length;
        quint32 older;
    };
    static constexpr std::size_t kBlockSize = 64 * 1024;

    // The slot holding the path's newest item, or the empty slot where it would go.
    std::size_t slotOf(QByteArrayView path, std::size_t hash) const;
    std::size_t hashOf(QByteArrayView path) const;
    void rehash(std::size_t slots);

    std::deque<Entry> entries_;
    // Blocks never move, so a path's bytes stay where they were put.
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t lastBlockUsed_ = 0;
    std::size_t lastBlockSize_ = 0;
    // Open addressing with linear probing, at most half full: the newest item of each path.
    std::vector<quint32> slots_;
    std::size_t paths_ = 0;
};

}  // namespace quillmora
