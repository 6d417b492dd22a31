#include "cli/utf8_text.h"

#include <rapidjson/encodings.h>
#include <rapidjson/memorystream.h>

#include <cstdint>

namespace cli {
namespace {

// The wide ranges of Unicode's East Asian Width property that the program's texts and common
// metadata can hold: Hangul Jamo, CJK symbols and ideographs, Hangul syllables, compatibility
// ideographs, vertical and small forms, full-width forms, and the wide planes 2 and 3.
bool IsWide(std::uint32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Decodes the sequence at `offset`; false (and nothing consumed) when it is not UTF-8.
bool DecodeAt(std::string_view text, std::size_t& offset, unsigned& codepoint) {
    // The stream yields 0 past its end, so a sequence cut short decodes as invalid.
    rapidjson::MemoryStream in(text.data() + offset, text.size() - offset);
    if (!rapidjson::UTF8<>::Decode(in, &codepoint)) return false;
    offset += in.Tell();
    return true;
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        unsigned codepoint = 0;
        if (DecodeAt(text, offset, codepoint)) {
            width += IsWide(codepoint) ? 2 : 1;
        } else {
            ++width;
            ++offset;
        }
    }
    return width;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t offset = 0;
    unsigned codepoint = 0;
    while (offset < text.size()) {
        if (!DecodeAt(text, offset, codepoint)) return false;
    }
    return true;
}

std::string ToValidUtf8(std::string_view text) {
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    std::size_t offset = 0;
    while (offset < text.size()) {
        const std::size_t begin = offset;
        unsigned codepoint = 0;
        if (DecodeAt(text, offset, codepoint)) {
            out.append(text.substr(begin, offset - begin));
        } else {
            out.append(kReplacement);
            ++offset;
        }
    }
    return out;
}

}  // namespace cli
