#include "cli/json_stream.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace cli {
namespace {

// RapidJSON's table: the control characters, the quote and the backslash; 'u' asks for \u00XX.
constexpr std::array<char, 256> kEscape = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = 'u';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}();

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Whether any of the eight bytes at `bytes` is below 0x20, a quote or a backslash: the tests
// for a zero byte and for a byte below a bound, all eight at once (each tells exactly whether
// there is one).
bool NeedsEscape(const char* bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    const auto below = [](std::uint64_t x, std::uint64_t n) {
        return (x - kOnes * n) & ~x & kHighs;
    };
    return (below(word, 0x20) | below(word ^ (kOnes * '"'), 1) | below(word ^ (kOnes * '\\'), 1)) !=
           0;
}

// Whether any byte of the text needs an escape, eight at a time and then one by one.
bool AnyNeedsEscape(const char* text, std::size_t size) {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        if (NeedsEscape(text + i)) return true;
    }
    for (; i < size; ++i) {
        if (kEscape[static_cast<unsigned char>(text[i])] != 0) return true;
    }
    return false;
}

}  // namespace

JsonStream::JsonStream(std::FILE* out)
    : m_out(out), m_buffer(std::make_unique_for_overwrite<char[]>(kBuffer)) {}

bool JsonStream::Flush() {
    if (m_used > 0 && std::fwrite(m_buffer.get(), 1, m_used, m_out) != m_used) {
        m_used = 0;
        return false;
    }
    m_used = 0;
    return std::ferror(m_out) == 0;
}

void JsonStream::Open(char bracket) {
    if (m_depth == kMaxDepth) throw std::logic_error("JsonStream: nested too deeply");
    Prefix();
    Room(1);
    m_buffer[m_used++] = bracket;
    m_count[m_depth] = 0;
    m_inArray[m_depth] = bracket == '[';
    ++m_depth;
}

void JsonStream::Close(char bracket) {
    --m_depth;
    Room(1);
    m_buffer[m_used++] = bracket;
}

void JsonStream::Literal(std::string_view text) {
    Prefix();
    Room(text.size());
    std::memcpy(m_buffer.get() + m_used, text.data(), text.size());
    m_used += text.size();
}

void JsonStream::String(const char* text, std::size_t size) {
    Prefix();
    // Keys, names and numbers' texts are short and plain: one copy between the quotes.
    if (size <= kPlainText && !AnyNeedsEscape(text, size)) {
        Quoted(text, size);
        return;
    }
    Room(1);
    m_buffer[m_used++] = '"';
    // Each byte takes at most six ("\u00XX"): a text goes in pieces the buffer has room for.
    constexpr std::size_t kPiece = kBuffer / 6;
    for (std::size_t begin = 0; begin < size; begin += kPiece) {
        const std::size_t end = std::min(size, begin + kPiece);
        Room((end - begin) * 6);
        char* out = m_buffer.get() + m_used;
        std::size_t plain = begin;  // the first byte of the run that needs no escape
        for (std::size_t i = begin; i < end; ++i) {
            // Eight bytes at a time while none of them needs an escape.
            if (i + 8 <= end && !NeedsEscape(text + i)) {
                i += 7;
                continue;
            }
            const auto c = static_cast<unsigned char>(text[i]);
            if (kEscape[c] == 0) continue;
            std::memcpy(out, text + plain, i - plain);
            out += i - plain;
            plain = i + 1;
            *out++ = '\\';
            *out++ = kEscape[c];
            if (kEscape[c] == 'u') {
                *out++ = '0';
                *out++ = '0';
                *out++ = kHexDigits[c >> 4];
                *out++ = kHexDigits[c & 0xF];
            }
        }
        std::memcpy(out, text + plain, end - plain);
        out += end - plain;
        m_used = static_cast<std::size_t>(out - m_buffer.get());
    }
    Room(1);
    m_buffer[m_used++] = '"';
}

}  // namespace cli
