#include "presentation/tag_rows.h"

#include <limits>

#include "engine/code_tables.h"
#include "engine/resource_strings.h"
#include "presentation/decimal_text.h"

namespace presentation {
namespace {

constexpr int kAudioTag = 8;
constexpr int kVideoTag = 9;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kCyan{0, 255, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kOrange{255, 153, 0};
constexpr Rgb kWhite{255, 255, 255};

}  // namespace

std::string_view ColumnHeader(int column) {
    namespace ids = engine::ids;
    // Indexed by TagColumn, so the order here must follow that enum.
    constexpr int kHeaders[kColumnCount] = {ids::kColumnNumber,   ids::kColumnType,
                                            ids::kColumnDatasize, ids::kColumnTimeStamp,
                                            ids::kColumnStreamId, ids::kColumnFirstByte};
    if (column < 0 || column >= kColumnCount) return {};
    return engine::ResourceString(kHeaders[column]);
}

RowColours RowColoursFor(std::string_view typeText) {
    if (typeText == engine::ResourceString(engine::ids::kVideo)) return {kCyan, kBlack};
    if (typeText == engine::ResourceString(engine::ids::kAudio)) return {kYellow, kBlack};
    if (typeText == engine::ResourceString(engine::ids::kScriptData)) return {kOrange, kBlack};
    return {kWhite, kBlack};
}

void TagRows::reset(bool limitRows) {
    m_records.clear();
    m_limitRows = limitRows;
    m_refusedByLimit = false;
}

bool TagRows::OnFlvTag(int tagType, int dataSize, std::uint32_t timestamp, int streamId,
                       std::uint8_t firstByte) {
    if (m_limitRows && rowCount() > kRowLimit) {
        m_refusedByLimit = true;
        return false;
    }
    // Row numbers are signed 32-bit; without the limit a row beyond the last number is refused
    // rather than wrapped.
    if (rowCount() == std::numeric_limits<std::int32_t>::max()) return false;
    m_records.push_back({tagType, dataSize, timestamp, streamId, firstByte});
    return true;
}

std::string TagRows::text(std::int32_t row, int column) const {
    const TagRecord& tag = record(row);
    switch (column) {
        case kColumnNumber:
            return Decimal(row);
        case kColumnType:
            return std::string(engine::TagTypeName(tag.tagType));
        case kColumnDatasize:
            return Decimal(tag.dataSize);
        case kColumnTimeStamp:
            return Decimal(static_cast<std::int32_t>(tag.timestamp));
        case kColumnStreamId:
            return Decimal(tag.streamId);
        case kColumnFirstByte:
            if (tag.tagType == kAudioTag) return engine::DescribeAudioFlags(tag.firstByte);
            if (tag.tagType == kVideoTag) return engine::DescribeVideoFlags(tag.firstByte);
            return {};
        default:
            return {};
    }
}

RowColours TagRows::colours(std::int32_t row) const {
    // Goes through the displayed type name, so the colour follows the text the row shows.
    return RowColoursFor(text(row, kColumnType));
}

}  // namespace presentation
