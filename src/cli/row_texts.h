#pragma once
// The texts of a row's columns 1 and 5 for a whole report. A file of a million tags has only a
// few dozen different (tag type, first byte) pairs, so each text is made once by TagRows and
// then handed out as a view.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "presentation/tag_rows.h"

namespace cli {

class RowTexts {
public:
    explicit RowTexts(const presentation::TagRows& rows) : m_rows(rows) {}
    RowTexts(const RowTexts&) = delete;
    RowTexts& operator=(const RowTexts&) = delete;

    // Column 1 and column 5 of `row`; valid as long as this object lives.
    std::string_view type(std::int32_t row);
    std::string_view firstByte(std::int32_t row);

private:
    std::string_view cached(std::int32_t row, int column);

    const presentation::TagRows& m_rows;
    // Keyed by column, tag type and first byte; node-based, so the texts never move.
    std::unordered_map<std::uint64_t, std::string> m_texts;
};

}  // namespace cli
