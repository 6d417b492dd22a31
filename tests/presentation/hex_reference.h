#pragma once
// The hex panel's texts built the long way, byte by byte, for the tests of the store, the
// layouts and the view to compare against.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "test_files.h"

namespace presentation::testing {

// The inspection text: the tag's digits ("%02X" per byte), a blank after every second digit, a
// line feed instead of every sixteenth blank, and the last character dropped.
inline std::string ReferenceTagHex(const Bytes& file, std::uint64_t begin, std::uint64_t end) {
    std::string digits;
    for (std::uint64_t k = begin; k <= end; ++k) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", file[k]);
        digits += pair;
    }
    std::string out;
    int i = 0;
    for (char c : digits) {
        out += c;
        if (++i % 2 == 0) out += ' ';
        if (i == 32) {
            out.back() = '\n';
            i = 0;
        }
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// Show all: one "%02X %02X ...\n" line per 16-byte block of [from, to).
inline std::string ReferenceHexLines(const Bytes& file, std::uint64_t to, std::uint64_t from = 0) {
    std::string out;
    for (std::uint64_t block = from; block < to; block += 16) {
        for (std::uint64_t k = block; k < std::min(block + 16, to); ++k) {
            char group[4];
            std::snprintf(group, sizeof group, k == block ? "%02X" : " %02X", file[k]);
            out += group;
        }
        out += '\n';
    }
    return out;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1) {
        lines.push_back(text.substr(start, lf - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

inline std::uint8_t CountingByte(std::uint64_t offset) {
    return static_cast<std::uint8_t>(offset * 7 + offset / 251);
}

inline Bytes CountingBytes(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = CountingByte(i);
    return bytes;
}

}  // namespace presentation::testing
