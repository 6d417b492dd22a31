#pragma once
// The texts of a row's columns 1 and 5 for a whole report. A file of a million tags has only a
// few dozen different (tag type, first byte, FourCC) triples, so each text is made once by
// TagRows and then handed out as a view.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "presentation/texts/tag_rows.h"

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
    struct Key {
        int column;
        std::int32_t tagType;
        std::uint8_t firstByte;
        // The record's FourCC index: an Enhanced tag's text depends on its FourCC too.
        std::uint32_t fourCc;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    // Node-based, so the texts never move.
    std::unordered_map<Key, std::string, KeyHash> m_texts;
    // The texts of tags without a FourCC by column (type, first byte), tag type (8, 9, 18) and
    // first byte: nearly every row of a legacy file, found without a hash.
    std::array<std::array<std::array<std::string_view, 256>, 3>, 2> m_legacy{};
};

}  // namespace cli
