#pragma once
// The downloaded size as the capture shows it.

#include <cstdint>
#include <string>

namespace capture {

// Up to 1024 bytes the count and "B"; above that the size in KB, MB or GB (powers of 1024)
// as a single-precision number with three decimals and the unit, no blank between:
// 1024 -> "1024B", 1025 -> "1.001KB", 1048577 -> "1.000MB".
std::string FormatFileSize(std::uint64_t size);

}  // namespace capture
