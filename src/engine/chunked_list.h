#pragma once
// An append-only sequence stored in fixed blocks. The walk appends one segment and one timestamp
// per tag, the list one record; a doubling vector would need up to three times the final size while
// it grows, these blocks never move, so memory stays at the element size per entry plus one partly
// filled block.

#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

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

    // Unchecked, like std::vector: index < size().
    const T& operator[](std::size_t index) const {
        return m_blocks[index >> BlockShift][index & (kBlockSize - 1)];
    }
    const T& back() const { return (*this)[m_size - 1]; }
    // Checked, like std::vector::at.
    const T& at(std::size_t index) const {
        if (index >= m_size) throw std::out_of_range("ChunkedList::at");
        return (*this)[index];
    }

    void push_back(const T& value) {
        if ((m_size & (kBlockSize - 1)) == 0 && (m_size >> BlockShift) == m_blocks.size()) {
            m_blocks.push_back(std::make_unique_for_overwrite<T[]>(kBlockSize));
        }
        m_blocks[m_size >> BlockShift][m_size & (kBlockSize - 1)] = value;
        ++m_size;
    }

    // Drops every element and gives the blocks back.
    void clear() {
        m_blocks.clear();
        m_blocks.shrink_to_fit();
        m_size = 0;
    }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_size); }

private:
    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::size_t m_size = 0;
};

}  // namespace engine
