#pragma once
// An append-only sequence stored in fixed blocks. The walk appends one segment and one timestamp
// per tag, the list one record; a doubling vector would need up to three times the final size while
// it grows, these blocks never move, so memory stays at the element size per entry plus one partly
// filled block.
//
// A list that is written once and then read once in order (the JSON report of a whole file) can
// spill: past a budget of resident blocks, each block that fills is written to an unnamed
// temporary file and its memory goes to the next block, so the list's memory stays flat however
// long the file is; its elements are read back a block at a time when asked for.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/spill_file.h"

namespace engine {

// A read-only forward iterator over any sequence that answers operator[] and size().
template <class Sequence>
class IndexIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using reference = decltype(std::declval<const Sequence&>()[std::size_t{}]);
    using value_type = std::remove_cvref_t<reference>;
    using difference_type = std::ptrdiff_t;
    using pointer = void;

    IndexIterator() = default;
    IndexIterator(const Sequence* sequence, std::size_t index)
        : m_sequence(sequence), m_index(index) {}
    reference operator*() const { return (*m_sequence)[m_index]; }
    IndexIterator& operator++() {
        ++m_index;
        return *this;
    }
    IndexIterator operator++(int) {
        IndexIterator old = *this;
        ++m_index;
        return old;
    }
    bool operator==(const IndexIterator& other) const { return m_index == other.m_index; }

private:
    const Sequence* m_sequence = nullptr;
    std::size_t m_index = 0;
};

template <class T, std::size_t BlockShift = 12>
class ChunkedList {
public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << BlockShift;

    using const_iterator = IndexIterator<ChunkedList>;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // Unchecked, like std::vector: index < size(); SpillReadError when a spilled block cannot be
    // read back. A reference into a resident block stays valid until clear(), or until the
    // push_back that spills its block. A reference into a spilled block points into the read
    // cache, which holds the two blocks read last: it stays valid while the reads that follow
    // touch at most one other spilled block (so two neighbours across a block edge can be held
    // at once), and at most until clear().
    const T& operator[](std::size_t index) const {
        if (const T* block = m_blocks[index >> BlockShift].get()) [[likely]]
            return block[index & (kBlockSize - 1)];
        return spilledElement(index);
    }
    // The last block is never spilled.
    const T& back() const {
        return m_blocks[(m_size - 1) >> BlockShift][(m_size - 1) & (kBlockSize - 1)];
    }
    // Checked, like std::vector::at.
    const T& at(std::size_t index) const {
        if (index >= m_size) throw std::out_of_range("ChunkedList::at");
        return (*this)[index];
    }

    void push_back(const T& value) { emplace_back() = value; }
    // Appends a default element and returns it, to be filled in where it stays: a record whose
    // fields are set one by one on the stack and then copied whole would be read back before
    // its narrow writes have landed, which stalls the processor for every tag.
    T& emplace_back() {
        if ((m_size & (kBlockSize - 1)) == 0 && (m_size >> BlockShift) == m_blocks.size()) {
            addBlock();
        }
        T& slot = m_blocks[m_size >> BlockShift][m_size & (kBlockSize - 1)];
        slot = T{};
        ++m_size;
        return slot;
    }

    // From now on (on an empty list), the blocks after the first `residentBlocks` go to the
    // temporary file as they fill, the file made with the first of them. The last block always
    // stays, so back() and push_back never read the file. Where the file cannot be made or
    // written, that block and the ones after it stay in memory: nothing is lost. Reading a
    // spilled block fills the read cache, even through a const reference, so a list that spills
    // is not for readers on more than one thread.
    void spillBeyond(std::size_t residentBlocks) {
        static_assert(std::is_trivially_copyable_v<T>, "spilled blocks are copied as bytes");
        m_residentBlocks = residentBlocks;
    }
    // The blocks in the temporary file.
    std::size_t spilledBlocks() const { return m_spilledBlocks; }

    // Drops every element, gives the blocks and the temporary file back and stops spilling.
    void clear() {
        m_blocks.clear();
        m_blocks.shrink_to_fit();
        m_size = 0;
        m_residentBlocks = kNoSpill;
        m_spilledBlocks = 0;
        m_file.close();
        m_cache = {};
    }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_size); }

private:
    static constexpr std::size_t kBlockBytes = kBlockSize * sizeof(T);
    static constexpr std::size_t kNoSpill = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t kNoBlock = std::numeric_limits<std::size_t>::max();

    struct CachedBlock {
        std::size_t index = kNoBlock;
        std::unique_ptr<T[]> elements;
    };

    // The block the next push_back begins; the full one before it is spilled first when it lies
    // beyond the budget, and its memory is taken over.
    void addBlock() {
        std::unique_ptr<T[]> block;
        if (m_blocks.size() > m_residentBlocks) {
            const std::size_t full = m_blocks.size() - 1;
            if (m_file.write(m_blocks[full].get(), kBlockBytes,
                             std::uint64_t{full} * kBlockBytes)) {
                block = std::move(m_blocks[full]);
                ++m_spilledBlocks;
            } else {
                m_residentBlocks = kNoSpill;
            }
        }
        if (!block) block = std::make_unique_for_overwrite<T[]>(kBlockSize);
        m_blocks.push_back(std::move(block));
    }

    const T& spilledElement(std::size_t index) const {
        const std::size_t block = index >> BlockShift;
        const std::size_t offset = index & (kBlockSize - 1);
        for (std::size_t slot = 0; slot < m_cache.size(); ++slot) {
            if (m_cache[slot].index == block) {
                m_lastSlot = slot;
                return m_cache[slot].elements[offset];
            }
        }
        const std::size_t slot = 1 - m_lastSlot;
        CachedBlock& cached = m_cache[slot];
        cached.index = kNoBlock;
        if (!cached.elements) cached.elements = std::make_unique_for_overwrite<T[]>(kBlockSize);
        if (!m_file.read(cached.elements.get(), kBlockBytes, std::uint64_t{block} * kBlockBytes)) {
            throw SpillReadError();
        }
        cached.index = block;
        m_lastSlot = slot;
        return cached.elements[offset];
    }

    // A spilled block's entry is empty.
    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::size_t m_size = 0;
    std::size_t m_residentBlocks = kNoSpill;
    std::size_t m_spilledBlocks = 0;
    SpillFile m_file;
    mutable std::array<CachedBlock, 2> m_cache;
    mutable std::size_t m_lastSlot = 0;
};

}  // namespace engine
