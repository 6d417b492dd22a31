#include "presentation/hex/hex_layout.h"

#include <algorithm>
#include <vector>

#include "presentation/hex/hex_format.h"

namespace presentation {
namespace {

constexpr std::uint64_t kLineStride = HexLayout::kFullLineLength + 1;  // with its line feed

}  // namespace

HexLayout HexLayout::Tag(const HexBytes& bytes, std::uint64_t first, std::uint64_t last) {
    HexLayout layout;
    layout.m_isTag = true;
    layout.m_bytes = bytes.slice(first, last);
    if (!layout.m_bytes.empty() && layout.m_bytes.first() == first) {
        layout.m_first = first;
        layout.m_count = layout.m_bytes.end() - first;
    }
    return layout;
}

HexLayout HexLayout::AllLines(const HexBytes& bytes) {
    HexLayout layout;
    layout.m_bytes = bytes;
    if (bytes.first() == 0) layout.m_count = bytes.end();
    return layout;
}

std::uint64_t HexLayout::dataLines() const {
    return m_count / kBytesPerLine + (m_count % kBytesPerLine != 0 ? 1 : 0);
}

std::uint64_t HexLayout::lineCount() const {
    const std::uint64_t lines = dataLines();
    if (lines == 0) return 1;
    return m_isTag ? lines : lines + 1;
}

std::uint32_t HexLayout::lineLength(std::uint64_t line) const {
    if (line >= dataLines()) return 0;
    const std::uint64_t bytes =
        std::min<std::uint64_t>(kBytesPerLine, m_count - line * kBytesPerLine);
    return static_cast<std::uint32_t>(3 * bytes - 1);
}

std::string HexLayout::lineText(std::uint64_t line) const {
    if (line >= dataLines()) return {};
    std::uint8_t data[kBytesPerLine];
    const std::uint64_t offset = m_first + line * kBytesPerLine;
    const std::size_t got = m_bytes.read(
        offset,
        std::span(data, std::min<std::uint64_t>(kBytesPerLine, m_count - line * kBytesPerLine)));
    std::string text;
    AppendTagBytes(text, std::span(data, got));
    return text;
}

HexTextPos HexLayout::endPos() const {
    const std::uint64_t last = lineCount() - 1;
    return {last, lineLength(last)};
}

std::optional<std::uint64_t> HexLayout::byteAt(HexTextPos pos) const {
    if (pos.line >= lineCount() || pos.column >= kFullLineLength) return std::nullopt;
    const std::uint64_t index = pos.line * kBytesPerLine + pos.column / 3;
    if (index >= m_count) return std::nullopt;
    return m_first + index;
}

HexTextPos HexLayout::posOfByte(std::uint64_t offset) const {
    if (offset <= m_first || m_count == 0) return {};
    const std::uint64_t index = std::min(offset - m_first, m_count - 1);
    return {index / kBytesPerLine, static_cast<std::uint32_t>(3 * (index % kBytesPerLine))};
}

HexTextPos HexLayout::clamp(HexTextPos pos) const {
    if (pos.line >= lineCount()) return endPos();
    pos.column = std::min(pos.column, lineLength(pos.line));
    return pos;
}

std::uint64_t HexLayout::offsetOf(HexTextPos pos) const {
    pos = clamp(pos);
    const std::uint64_t lines = dataLines();
    // Every line before the last data line is full.
    if (pos.line < lines) return pos.line * kLineStride + pos.column;
    if (lines == 0) return 0;
    return (lines - 1) * kLineStride + lineLength(lines - 1) + 1;  // after the final line feed
}

std::string HexLayout::text(HexTextPos from, HexTextPos to) const {
    from = clamp(from);
    to = clamp(to);
    if (!(from < to)) return {};
    const std::uint64_t lastLine = std::min(to.line, dataLines() - 1);
    const std::uint64_t begin = m_first + from.line * kBytesPerLine;
    const std::uint64_t end = std::min(m_first + (lastLine + 1) * kBytesPerLine, m_first + m_count);
    const std::vector<std::uint8_t> data = m_bytes.bytes(begin, end - begin);
    std::string lines;
    if (m_isTag) {
        AppendTagBytes(lines, data);
    } else {
        AppendHexLines(lines, data);
    }
    const std::uint64_t base = from.line * kLineStride;
    const std::uint64_t start = offsetOf(from) - base;
    // The file may hold fewer bytes now than were loaded: then the text is what it holds.
    if (start >= lines.size()) return {};
    return lines.substr(static_cast<std::size_t>(start),
                        static_cast<std::size_t>(offsetOf(to) - offsetOf(from)));
}

}  // namespace presentation
