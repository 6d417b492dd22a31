#include "cli/row_texts.h"

namespace cli {

std::size_t RowTexts::KeyHash::operator()(const Key& key) const {
    const std::uint64_t low = (std::uint64_t{key.fourCc} << 8) | key.firstByte;
    // `high` can take 35 bits. Shifting it left by 32 drops its top three, which the shift right
    // by 32 mixes back in.
    const std::uint64_t high = (std::uint64_t{static_cast<std::uint32_t>(key.tagType)} << 3) |
                               static_cast<std::uint32_t>(key.column);
    return std::hash<std::uint64_t>{}(low ^ (high << 32) ^ (high >> 32));
}

std::string_view RowTexts::type(std::int32_t row) {
    return cached(row, presentation::kColumnType);
}

std::string_view RowTexts::firstByte(std::int32_t row) {
    return cached(row, presentation::kColumnFirstByte);
}

std::string_view RowTexts::cached(std::int32_t row, int column) {
    const presentation::TagRecord& tag = m_rows.record(row);
    const Key key{column, tag.tagType, tag.firstByte, tag.fourCc};
    // A tag without a FourCC: its text straight from the table of the type and first byte.
    std::string_view* legacy = nullptr;
    const int typeSlot = tag.tagType == 8 ? 0 : tag.tagType == 9 ? 1 : tag.tagType == 18 ? 2 : -1;
    if (tag.fourCc == 0 && typeSlot >= 0) {
        legacy = &m_legacy[column == presentation::kColumnType ? 0 : 1][typeSlot][tag.firstByte];
        if (legacy->data() != nullptr) return *legacy;
    }
    auto found = m_texts.find(key);
    if (found == m_texts.end()) found = m_texts.emplace(key, m_rows.text(row, column)).first;
    if (legacy != nullptr) *legacy = found->second;
    return found->second;
}

}  // namespace cli
