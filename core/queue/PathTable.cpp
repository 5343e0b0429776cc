/*
 * Stores path bytes in blocks and finds them through a hash table of item numbers. append copies
 * the bytes, adds an entry linked to the previous item with the same path, then points the path's
 * slot at the new item. Lookups probe from the hash until they meet the path or an empty slot.
 * Views from pathOf point into the blocks, so they last until clear or destruction.
 */
#include "queue/PathTable.h"

#include <QHashFunctions>
#include <cstring>

namespace quillmora {

void PathTable::append(QByteArrayView path) {
    const auto length = static_cast<std::size_t>(path.size());
    // A path is never split over two blocks; what is left of the old block stays unused.
    if (blocks_.empty() || lastBlockSize_ - lastBlockUsed_ < length) {
        // A path longer than a block gets one of its own.
        lastBlockSize_ = std::max(kBlockSize, length);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(lastBlockSize_));
        lastBlockUsed_ = 0;
    }
    if (length > 0) {
        std::memcpy(blocks_.back().get() + lastBlockUsed_, path.data(), length);
    }
    if (slots_.empty()) {
        rehash(16);
    }
    const auto item = static_cast<quint32>(entries_.size());
    const std::size_t hash = hashOf(path);
    std::size_t slot = slotOf(path, hash);
    const quint32 older = slots_[slot];
    entries_.push_back({static_cast<quint32>(blocks_.size() - 1), static_cast<quint32>(lastBlockUsed_),
                        static_cast<quint32>(length), older});
    lastBlockUsed_ += length;
    // Only a new path takes a slot. With 16 slots, the ninth distinct path makes 9 * 2 = 18 > 16
    // and doubles the table; the mask changes, so the slot must be looked up again.
    if (older == kNone && (paths_ + 1) * 2 > slots_.size()) {
        rehash(std::max<std::size_t>(16, slots_.size() * 2));
        slot = slotOf(path, hash);
    }
    if (older == kNone) {
        ++paths_;
    }
    slots_[slot] = item;
}

QByteArrayView PathTable::pathOf(quint32 item) const {
    const Entry& entry = entries_[item];
    return {blocks_[entry.block].get() + entry.offset, static_cast<qsizetype>(entry.length)};
}

quint32 PathTable::newestOf(QByteArrayView path) const {
    if (slots_.empty()) {
        return kNone;
    }
    return slots_[slotOf(path, hashOf(path))];
}

void PathTable::reserve(quint32 items) {
    std::size_t slots = std::max<std::size_t>(16, slots_.size());
    // Doubling from 16 keeps the count a power of two, which the masks rely on: 100 items give 256
    // slots.
    while (slots < std::size_t{items} * 2) {
        slots *= 2;
    }
    if (slots != slots_.size()) {
        rehash(slots);
    }
}

void PathTable::clear() {
    entries_.clear();
    blocks_.clear();
    lastBlockUsed_ = 0;
    lastBlockSize_ = 0;
    slots_.clear();
    paths_ = 0;
}

std::size_t PathTable::hashOf(QByteArrayView path) const {
    return qHash(path, QHashSeed::globalSeed());
}

// Needs a non-empty table; the loop ends because at least half the slots are empty.
std::size_t PathTable::slotOf(QByteArrayView path, std::size_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint32 item = slots_[slot];
        if (item == kNone || pathOf(item) == path) {
            return slot;
        }
    }
}

void PathTable::rehash(std::size_t slots) {
    std::vector<quint32> old(slots, kNone);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const quint32 item : old) {
        if (item == kNone) {
            continue;
        }
        // Stored paths are distinct, so the first free slot will do without comparing bytes.
        std::size_t slot = hashOf(pathOf(item)) & mask;
        while (slots_[slot] != kNone) {
            slot = (slot + 1) & mask;
        }
        slots_[slot] = item;
    }
}

}  // namespace quillmora
