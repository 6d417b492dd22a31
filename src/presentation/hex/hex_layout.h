#pragma once
// The text of the hex view, line by line, made from a snapshot of the loaded bytes only for the
// lines asked for: a tag's bytes (16 groups a line counted from its first byte, nothing after
// the last group) or Show all's lines (the file's 16-byte blocks, each ended by a line feed).
// Every line but the last holds 16 bytes, so a line is 47 characters and its line feed.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "presentation/hex/hex_bytes.h"

namespace presentation {

// A place in the text: a line and a column from 0 to the line's length (the column of its line
// feed). Show all's final line feed begins one more, empty, line.
struct HexTextPos {
    std::uint64_t line = 0;
    std::uint32_t column = 0;
    auto operator<=>(const HexTextPos&) const = default;
};

class HexLayout {
public:
    static constexpr std::uint32_t kBytesPerLine = 16;
    // A full line: 16 groups of two digits and their 15 blanks.
    static constexpr std::uint32_t kFullLineLength = 3 * kBytesPerLine - 1;

    // The empty text: one line without characters.
    HexLayout() = default;
    // The segment [first, last] (end included) as an inspection shows it, cut to what `bytes`
    // holds; only the chunks of the segment are kept.
    static HexLayout Tag(const HexBytes& bytes, std::uint64_t first, std::uint64_t last);
    // The Show all text of every byte `bytes` holds from offset 0.
    static HexLayout AllLines(const HexBytes& bytes);

    bool isTag() const { return m_isTag; }
    // The file offsets shown: [firstByte(), firstByte() + byteCount()).
    std::uint64_t firstByte() const { return m_first; }
    std::uint64_t byteCount() const { return m_count; }

    std::uint64_t lineCount() const;
    std::uint32_t lineLength(std::uint64_t line) const;
    // A line's characters without its line feed; empty beyond the last line.
    std::string lineText(std::uint64_t line) const;

    HexTextPos endPos() const;
    // The nearest place that exists: a line beyond the last is the last, a column beyond the
    // line's length its length.
    HexTextPos clamp(HexTextPos pos) const;
    // The file offset of the byte whose digits (or the blank after them) stand at `pos`;
    // nothing past the last byte.
    std::optional<std::uint64_t> byteAt(HexTextPos pos) const;
    // Where the digits of the byte at file offset `offset` begin; offsets outside the text
    // clamp to its ends.
    HexTextPos posOfByte(std::uint64_t offset) const;
    // Characters of the text before `pos`.
    std::uint64_t offsetOf(HexTextPos pos) const;
    std::uint64_t length() const { return offsetOf(endPos()); }
    // The characters from `from` up to `to` (line feeds included); empty unless from < to.
    std::string text(HexTextPos from, HexTextPos to) const;
    std::string text() const { return text({}, endPos()); }

private:
    std::uint64_t dataLines() const;

    HexBytes m_bytes;
    std::uint64_t m_first = 0;
    std::uint64_t m_count = 0;
    bool m_isTag = false;
};

}  // namespace presentation
