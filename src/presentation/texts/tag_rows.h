#pragma once
// The tag list's rows: one compact record per reported tag, its six texts and its colours made
// when asked for. The window's table model and vexlor-cli read the same rows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/chunked_list.h"
#include "engine/tag_facts.h"

namespace presentation {

struct TagRecord {
    std::int32_t dataSize = 0;
    std::uint32_t timestamp = 0;
    std::int32_t streamId = 0;
    // 0 when the tag reported no FourCC, else 1 + its place in the rows' table of the file's
    // distinct FourCCs.
    std::uint16_t fourCc = 0;
    std::uint8_t tagType = 0;  // a reported tag is 8, 9 or 18
    std::uint8_t firstByte = 0;
    // engine::TagFacts in the last four bytes, so a record stays 20 bytes: the packet type
    // (kNoPacketType for none) and the CompositionTime when the tag has one.
    std::uint32_t packetType : 5 = kNoPacketType;
    std::uint32_t hasCompositionTime : 1 = 0;
    std::int32_t compositionTime : 24 = 0;

    static constexpr std::uint32_t kNoPacketType = 31;
};

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct RowColours {
    Rgb background;
    Rgb text;
    friend bool operator==(const RowColours&, const RowColours&) = default;
};

enum TagColumn : int {
    kColumnNumber = 0,
    kColumnType,
    kColumnDatasize,
    kColumnTimeStamp,
    kColumnStreamId,
    kColumnFirstByte,
    kColumnCount
};

// The header of a column (strings 102 to 106 and 117 of the running language).
std::string_view ColumnHeader(int column);

// Black on a background chosen by the exact type-name text of column 1: video cyan, audio
// yellow, script data orange, anything else white.
RowColours RowColoursFor(std::string_view typeText);

class TagRows {
public:
    // With "Limit 5000 items" a report is refused once more than this many rows exist, so the
    // list holds at most 5001 rows, numbered 0 to 5000.
    static constexpr std::int32_t kRowLimit = 5000;

    // The list step of ResetViews: no rows, rowCount 0, and the limit box as it is at Start;
    // spilling stops.
    void reset(bool limitRows);
    // Puts the records past this many blocks in a temporary file (engine::ChunkedList).
    void spillBeyond(std::size_t residentBlocks) { m_records.spillBeyond(residentBlocks); }
    std::size_t spilledBlocks() const { return m_records.spilledBlocks(); }

    // The facts of the tag the next OnFlvTag reports (engine::TagListener::OnFlvTagFacts),
    // taken field by field: the walk has just written them so, and a copy of the whole would
    // read them back wider than they were written, which stalls the processor for every tag.
    void setNextFacts(const engine::TagFacts& facts) {
        m_nextPacketType =
            facts.packetType.has_value() && *facts.packetType < TagRecord::kNoPacketType
                ? *facts.packetType
                : TagRecord::kNoPacketType;
        m_nextHasCompositionTime = facts.compositionTime.has_value();
        if (m_nextHasCompositionTime) m_nextCompositionTime = *facts.compositionTime;
    }
    // The row of one TagListener::OnFlvTag report; false when the limit refused it. The FourCC
    // by reference, for the same reason.
    bool OnFlvTag(int tagType, int dataSize, std::uint32_t timestamp, int streamId,
                  std::uint8_t firstByte, const std::string_view& fourCc);

    std::int32_t rowCount() const { return static_cast<std::int32_t>(m_records.size()); }
    bool limitRows() const { return m_limitRows; }
    // Whether the limit refused a report since the last reset.
    bool refusedByLimit() const { return m_refusedByLimit; }
    const TagRecord& record(std::int32_t row) const {
        return m_records.at(static_cast<std::size_t>(row));
    }
    // The four FourCC bytes of a record, empty when it has none.
    std::string_view fourCc(const TagRecord& tag) const;

    // The cell text in the running language; numbers as signed 32-bit "%d", so a timestamp of
    // 2^31 or more reads negative.
    std::string text(std::int32_t row, int column) const;
    RowColours colours(std::int32_t row) const;

private:
    std::uint16_t FourCcIndex(std::string_view fourCc);

    // In blocks that never move: a doubling vector would hold its old and its new copy at once.
    engine::ChunkedList<TagRecord> m_records;
    // A file holds a handful of distinct FourCCs; each is kept once, and the records refer to it.
    std::vector<std::array<char, 4>> m_fourCcs;
    std::unordered_map<std::uint32_t, std::uint16_t> m_fourCcIndex;
    // The next report's facts, as setNextFacts took them; none after each report.
    std::uint32_t m_nextPacketType = TagRecord::kNoPacketType;
    bool m_nextHasCompositionTime = false;
    std::int32_t m_nextCompositionTime = 0;
    bool m_limitRows = true;
    bool m_refusedByLimit = false;
};

}  // namespace presentation
