#include "cli/row_texts.h"

namespace cli {

std::string_view RowTexts::type(std::int32_t row) {
    return cached(row, presentation::kColumnType);
}

std::string_view RowTexts::firstByte(std::int32_t row) {
    return cached(row, presentation::kColumnFirstByte);
}

std::string_view RowTexts::cached(std::int32_t row, int column) {
    const presentation::TagRecord& tag = m_rows.record(row);
    const std::uint64_t key = (std::uint64_t{static_cast<std::uint32_t>(column)} << 40) |
                              (std::uint64_t{static_cast<std::uint32_t>(tag.tagType)} << 8) |
                              tag.firstByte;
    auto found = m_texts.find(key);
    if (found == m_texts.end()) found = m_texts.emplace(key, m_rows.text(row, column)).first;
    return found->second;
}

}  // namespace cli
