#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <vector>

namespace quillmora {

// An ordered set of small values kept in sorted chunks of at most kChunk values: one to two times the
// size of the values themselves, where a node-based set spends 32 bytes and a heap block on each. Inserts and
// erases cost O(log n + kChunk), lookups of the first and last value O(1). Iterators are invalidated
// by any change.
template <typename T, typename Less = std::less<T>>
class ChunkedSet {
public:
    static constexpr std::size_t kChunk = 256;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        reference operator*() const { return (*chunks_)[chunk_][at_]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            if (++at_ == (*chunks_)[chunk_].size()) {
                ++chunk_;
                at_ = 0;
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const {
            return chunk_ == other.chunk_ && at_ == other.at_;
        }

    private:
        friend class ChunkedSet;
        const_iterator(const std::vector<std::vector<T>>* chunks, std::size_t chunk, std::size_t at)
            : chunks_(chunks), chunk_(chunk), at_(at) {}
        const std::vector<std::vector<T>>* chunks_ = nullptr;
        std::size_t chunk_ = 0;
        std::size_t at_ = 0;
    };

    const_iterator begin() const { return {&chunks_, 0, 0}; }
    const_iterator end() const { return {&chunks_, chunks_.size(), 0}; }
    bool empty() const { return chunks_.empty(); }
    std::size_t size() const { return size_; }
    const T& front() const { return chunks_.front().front(); }
    const T& back() const { return chunks_.back().back(); }
    void clear() {
        chunks_.clear();
        size_ = 0;
    }

    // False when the value was there already.
    bool insert(const T& value) {
        if (chunks_.empty() || !less_(value, chunks_.back().back())) {
            // The common case (new times come last) goes straight to the end.
            if (!chunks_.empty() && !less_(chunks_.back().back(), value)) {
                return false;
            }
            if (chunks_.empty() || chunks_.back().size() >= kChunk) {
                chunks_.emplace_back();
            }
            chunks_.back().push_back(value);
            ++size_;
            return true;
        }
        std::size_t chunk = chunkFor(value);
        {
            const std::vector<T>& values = chunks_[chunk];
            const auto at = std::lower_bound(values.begin(), values.end(), value, less_);
            if (at != values.end() && !less_(value, *at)) {
                return false;
            }
        }
        if (chunks_[chunk].size() >= kChunk) {
            // A full chunk splits in halves first, so no insert moves more than one chunk's values
            // and no chunk grows past its size.
            std::vector<T>& values = chunks_[chunk];
            const auto half = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
            std::vector<T> upper(half, values.end());
            values.erase(half, values.end());
            chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, std::move(upper));
            if (less_(chunks_[chunk].back(), value)) {
                ++chunk;
            }
        }
        std::vector<T>& values = chunks_[chunk];
        values.insert(std::lower_bound(values.begin(), values.end(), value, less_), value);
        ++size_;
        return true;
    }

    // How many values were erased: 0 or 1.
    std::size_t erase(const T& value) {
        if (chunks_.empty()) {
            return 0;
        }
        const std::size_t chunk = chunkFor(value);
        std::vector<T>& values = chunks_[chunk];
        const auto at = std::lower_bound(values.begin(), values.end(), value, less_);
        if (at == values.end() || less_(value, *at)) {
            return 0;
        }
        values.erase(at);
        --size_;
        mergeAround(chunk);
        return 1;
    }

    void popFront() { erase(front()); }
    void popBack() { erase(back()); }

    // Largest first, until `visit` answers false.
    template <typename Visit>
    void forEachBackwards(Visit visit) const {
        for (auto chunk = chunks_.rbegin(); chunk != chunks_.rend(); ++chunk) {
            for (auto value = chunk->rbegin(); value != chunk->rend(); ++value) {
                if (!visit(*value)) {
                    return;
                }
            }
        }
    }

private:
    // The chunk that holds `value` or would: the first whose last value is not less.
    std::size_t chunkFor(const T& value) const {
        const auto found = std::lower_bound(
            chunks_.begin(), chunks_.end(), value,
            [this](const std::vector<T>& chunk, const T& v) { return less_(chunk.back(), v); });
        return found == chunks_.end() ? chunks_.size() - 1
                                      : static_cast<std::size_t>(found - chunks_.begin());
    }

    // Keeps chunks from thinning out as values move on (an item's time of change moves to the end):
    // a chunk that fits into a neighbour is merged into it, an empty one dropped.
    void mergeAround(std::size_t chunk) {
        if (chunks_[chunk].empty()) {
            chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk));
            return;
        }
        if (chunk + 1 < chunks_.size() && chunks_[chunk].size() + chunks_[chunk + 1].size() <= kChunk / 2) {
            mergeInto(chunk, chunk + 1);
        } else if (chunk > 0 && chunks_[chunk - 1].size() + chunks_[chunk].size() <= kChunk / 2) {
            mergeInto(chunk - 1, chunk);
        }
    }

    void mergeInto(std::size_t lower, std::size_t upper) {
        std::vector<T>& into = chunks_[lower];
        into.insert(into.end(), chunks_[upper].begin(), chunks_[upper].end());
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(upper));
    }

    std::vector<std::vector<T>> chunks_;
    std::size_t size_ = 0;
    [[no_unique_address]] Less less_;
};

}  // namespace quillmora
