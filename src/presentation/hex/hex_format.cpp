#include "presentation/hex/hex_format.h"

namespace presentation {
namespace {

constexpr std::size_t kBytesPerLine = 16;
constexpr char kDigits[] = "0123456789ABCDEF";

// Every byte takes three characters: its two digits and the separator after it.
char* PutGroup(char* at, std::uint8_t byte, char separator) {
    at[0] = kDigits[byte >> 4];
    at[1] = kDigits[byte & 0x0F];
    at[2] = separator;
    return at + 3;
}

char* Grow(std::string& out, std::size_t extra) {
    const std::size_t start = out.size();
    out.resize(start + extra);
    return out.data() + start;
}

}  // namespace

void AppendTagBytes(std::string& out, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    char* at = Grow(out, bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool lineEnds = i % kBytesPerLine == kBytesPerLine - 1;
        at = PutGroup(at, bytes[i], lineEnds ? '\n' : ' ');
    }
    out.pop_back();  // no separator after the last group
}

void AppendHexLines(std::string& out, std::span<const std::uint8_t> bytes) {
    char* at = Grow(out, bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool lineEnds = (i % kBytesPerLine == kBytesPerLine - 1) || (i + 1 == bytes.size());
        at = PutGroup(at, bytes[i], lineEnds ? '\n' : ' ');
    }
}

}  // namespace presentation
