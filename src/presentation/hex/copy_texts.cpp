#include "presentation/hex/copy_texts.h"

namespace presentation {

std::string GroupedDecimal(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
        text.push_back(digits[i]);
    }
    return text;
}

std::string CopyRefusedMessage(std::uint64_t characters, std::uint64_t limit) {
    return "The selection holds " + GroupedDecimal(characters) +
           " characters, too many to copy: at most " + GroupedDecimal(limit) +
           " characters can be copied at once.";
}

}  // namespace presentation
