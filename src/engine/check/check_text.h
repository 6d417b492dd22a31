#pragma once
// Builds the one-line messages of the stream check from texts and numbers.

#include <cinttypes>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine::checktext {

// A number with at most three decimals, trailing zeros dropped: 25, 29.97, 10.5.
inline std::string Decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string out(text);
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    return out;
}

// A file offset as the check's lines print it: 0x0000abcd.
inline std::string Hex(std::int64_t offset) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%08" PRIx64, static_cast<std::uint64_t>(offset));
    return text;
}

// Two hexadecimal digits: 0a.
inline std::string HexByte(std::uint8_t byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02x", byte);
    return text;
}

inline void Append(std::string& out, std::string_view text) {
    out.append(text);
}
inline void Append(std::string& out, const char* text) {
    out.append(text);
}
inline void Append(std::string& out, const std::string& text) {
    out.append(text);
}
template <class T>
requires std::is_integral_v<T>
void Append(std::string& out, T value) {
    out.append(std::to_string(value));
}
inline void Append(std::string& out, double value) {
    out.append(Decimal(value));
}

template <class... Parts>
std::string Say(const Parts&... parts) {
    std::string out;
    (Append(out, parts), ...);
    return out;
}

}  // namespace engine::checktext
