/*
 * Chooses a unit by comparing the size with ascending powers of 1024, then prints the quotient
 * with three decimals.
 */
#include "capture/format_file_size.h"

#include <cstdio>

namespace capture {

namespace {

constexpr std::uint64_t kKB = 1024;
constexpr std::uint64_t kMB = kKB * 1024;
constexpr std::uint64_t kGB = kMB * 1024;

std::string WithUnit(std::uint64_t size, std::uint64_t unit, const char* name) {
    // The quotient is rounded to single precision before it is printed.
    const float value = static_cast<float>(static_cast<double>(size) / static_cast<double>(unit));
    // Ample room: even the largest 64-bit size prints as "17179869184.000GB".
    char text[64];
    std::snprintf(text, sizeof text, "%.3f%s", static_cast<double>(value), name);
    return text;
}

}  // namespace

std::string FormatFileSize(std::uint64_t size) {
    if (size <= kKB) return std::to_string(size) + "B";
    // The bound is inclusive, so exactly 1048576 bytes gives "1024.000KB".
    if (size <= kMB) return WithUnit(size, kKB, "KB");
    if (size <= kGB) return WithUnit(size, kMB, "MB");
    // GB is the last unit, so 2048 GB stays "2048.000GB".
    return WithUnit(size, kGB, "GB");
}

}  // namespace capture
