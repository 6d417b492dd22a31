#pragma once
// The number text of the start-up handshake: one character per 4-bit group, least significant
// group first, each written as '0' plus the group's value (so 10 to 15 appear as ":;<=>?").
// Zero is the empty text.

#include <cstdint>
#include <string>
#include <string_view>

namespace framework::process {

std::string number_text(std::uint64_t value);

// Reverses number_text. Characters outside "0" to "?" are not rejected: they still count as
// their distance from '0', modulo 2^64.
std::uint64_t number_from_text(std::string_view text);

}  // namespace framework::process
