#pragma once
// An append-only sequence stored in fixed blocks. The walk appends one segment and one timestamp
// per tag; a doubling vector would need up to three times the final size while it grows, these
// blocks never move, so memory stays at the element size per entry plus one partly filled block.

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace engine {

template <class T, std::size_t BlockShift = 12>
class ChunkedList {
public:
    static constexpr std::size_t kBlockSize = std::size_t{1} << BlockShift;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const ChunkedList* list, std::size_t index) : m_list(list), m_index(index) {}
        reference operator*() const { return (*m_list)[m_index]; }
        pointer operator->() const { return &(*m_list)[m_index]; }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++m_index;
            return old;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const ChunkedList* m_list = nullptr;
        std::size_t m_index = 0;
    };

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // Unchecked, like std::vector: index < size().
    const T& operator[](std::size_t index) const {
        return m_blocks[index >> BlockShift][index & (kBlockSize - 1)];
    }
    const T& back() const { return (*this)[m_size - 1]; }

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
