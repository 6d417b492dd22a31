#pragma once
// The segments of one analysis. The walk reads the file without gaps, so every segment after
// the first begins one byte after the end of the one before it; only the ends are stored
// (8 bytes per tag instead of 16) and the begins are derived. A resync past a corrupt tag is
// the one way to a gap; the few segments that begin after one keep their begin aside.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/chunked_list.h"
#include "engine/flv_seg_pos.h"

namespace engine {

class SegmentList {
public:
    using const_iterator = IndexIterator<SegmentList>;

    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }

    // Unchecked: index < size().
    FlvSegPos operator[](std::size_t index) const {
        if (index == 0) return {m_firstBegin, m_ends[0]};
        if (!m_gapBegins.empty()) {
            const auto gap = std::lower_bound(m_gapBegins.begin(), m_gapBegins.end(), index,
                                              [](const std::pair<std::size_t, std::int64_t>& g,
                                                 std::size_t i) { return g.first < i; });
            if (gap != m_gapBegins.end() && gap->first == index)
                return {gap->second, m_ends[index]};
        }
        return {m_ends[index - 1] + 1, m_ends[index]};
    }
    FlvSegPos back() const { return (*this)[size() - 1]; }

    // Appends a segment that follows on: it begins one byte after the end of the last one (any
    // begin for the first). Only its end is stored, so a segment that does not follow on would
    // come back with another begin; that is a fault of the caller.
    void appendFollowing(const FlvSegPos& segment) {
        if (m_ends.empty()) {
            m_firstBegin = segment.beginPos;
        } else if (segment.beginPos != m_ends.back() + 1) {
            throw std::logic_error("SegmentList: a segment that does not follow on");
        }
        m_ends.push_back(segment.endPos);
    }
    // Appends a segment that begins after a gap of skipped bytes.
    void appendAfterGap(const FlvSegPos& segment) {
        if (m_ends.empty()) {
            m_firstBegin = segment.beginPos;
        } else if (segment.beginPos <= m_ends.back()) {
            throw std::logic_error("SegmentList: a segment that overlaps the one before it");
        } else {
            m_gapBegins.emplace_back(m_ends.size(), segment.beginPos);
        }
        m_ends.push_back(segment.endPos);
    }
    // See ChunkedList::spillBeyond; the few gaps' begins stay in memory.
    void spillBeyond(std::size_t residentBlocks) { m_ends.spillBeyond(residentBlocks); }
    std::size_t spilledBlocks() const { return m_ends.spilledBlocks(); }
    // Stops spilling too.
    void clear() {
        m_ends.clear();
        m_gapBegins.clear();
        m_firstBegin = 0;
    }

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    std::int64_t m_firstBegin = 0;
    ChunkedList<std::int64_t> m_ends;
    std::vector<std::pair<std::size_t, std::int64_t>> m_gapBegins;  // (index, begin), by index
};

}  // namespace engine
