#include "presentation/texts/tag_rows.h"

#include <utility>

#include <limits>

#include "engine/code_tables.h"
#include "engine/flv_format.h"
#include "engine/resource_strings.h"
#include "presentation/texts/decimal_text.h"

namespace presentation {
namespace {

// A real file holds a handful of FourCCs. Bounding the table keeps a forged file whose every
// tag has a new FourCC from costing more memory per row than the record itself.
constexpr std::size_t kMaxFourCcs = 65535;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kCyan{0, 255, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kOrange{255, 153, 0};
constexpr Rgb kWhite{255, 255, 255};

}  // namespace

std::string_view ColumnHeader(int column) {
    namespace ids = engine::ids;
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
    m_fourCcs.clear();
    m_fourCcIndex.clear();
    m_limitRows = limitRows;
    m_refusedByLimit = false;
}

bool TagRows::OnFlvTag(int tagType, int dataSize, std::uint32_t timestamp, int streamId,
                       std::uint8_t firstByte, const std::string_view& fourCc) {
    if (m_limitRows && rowCount() > kRowLimit) {
        m_refusedByLimit = true;
        return false;
    }
    // Row numbers are signed 32-bit; without the limit a row beyond the last number is refused
    // rather than wrapped.
    if (rowCount() == std::numeric_limits<std::int32_t>::max()) return false;
    TagRecord& record = m_records.emplace_back();
    record.dataSize = dataSize;
    record.timestamp = timestamp;
    record.streamId = streamId;
    record.fourCc = FourCcIndex(fourCc);
    record.tagType = static_cast<std::uint8_t>(tagType);
    record.firstByte = firstByte;
    // Packet types are 4-bit codes, AVC's and AAC's small ones too; a larger one is no type the
    // list can name (setNextFacts keeps none for it).
    record.packetType = m_nextPacketType;
    if (m_nextHasCompositionTime) {
        record.hasCompositionTime = 1;
        record.compositionTime = m_nextCompositionTime;
    }
    m_nextPacketType = TagRecord::kNoPacketType;
    m_nextHasCompositionTime = false;
    return true;
}

std::uint16_t TagRows::FourCcIndex(std::string_view fourCc) {
    if (fourCc.size() != 4) return 0;
    std::uint32_t key = 0;
    for (char c : fourCc) key = (key << 8) | static_cast<unsigned char>(c);
    const auto found = m_fourCcIndex.find(key);
    if (found != m_fourCcIndex.end()) return found->second;
    // Past the bound a new FourCC reads as unreadable (string 115) rather than as another one.
    if (m_fourCcs.size() >= kMaxFourCcs) return 0;
    m_fourCcs.push_back({fourCc[0], fourCc[1], fourCc[2], fourCc[3]});
    const auto index = static_cast<std::uint16_t>(m_fourCcs.size());
    m_fourCcIndex.emplace(key, index);
    return index;
}

std::string_view TagRows::fourCc(const TagRecord& tag) const {
    if (tag.fourCc == 0) return {};
    const std::array<char, 4>& bytes = m_fourCcs[tag.fourCc - 1];
    return {bytes.data(), bytes.size()};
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
            if (tag.tagType == engine::flv::kAudioTag)
                return engine::DescribeAudioTag(tag.firstByte, fourCc(tag),
                                                engine::CurrentUiLanguage());
            if (tag.tagType == engine::flv::kVideoTag)
                return engine::DescribeVideoTag(tag.firstByte, fourCc(tag),
                                                engine::CurrentUiLanguage());
            return {};
        default:
            return {};
    }
}

RowColours TagRows::colours(std::int32_t row) const {
    return RowColoursFor(text(row, kColumnType));
}

}  // namespace presentation
