/*
 * Converts numbers to text and back, four bits per character. 26 is 0x1A, so it becomes ":1".
 */
#include "framework/process/number_text.h"

namespace framework::process {

std::string number_text(std::uint64_t value) {
    std::string text;
    for (; value != 0; value >>= 4) text.push_back(static_cast<char>('0' + (value & 0xF)));
    return text;
}

std::uint64_t number_from_text(std::string_view text) {
    std::uint64_t value = 0;
    // Starts at the highest group: ":1" gives 1, then 1 * 16 + 10 = 26.
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        const auto digit = static_cast<std::uint64_t>(static_cast<unsigned char>(*it)) -
                           static_cast<std::uint64_t>('0');
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace framework::process
