#pragma once
// What the window says when the hex view refuses to copy a selection that is too long.

#include <cstdint>
#include <string>

namespace presentation {

// "The selection holds 75,000,000 characters, too many to copy: at most 67,108,864 characters
// can be copied at once."
std::string CopyRefusedMessage(std::uint64_t characters, std::uint64_t limit);

// `value` in decimal with a comma between groups of three digits.
std::string GroupedDecimal(std::uint64_t value);

}  // namespace presentation
