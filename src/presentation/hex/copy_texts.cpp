#include "presentation/hex/copy_texts.h"

#include "engine/resource_strings.h"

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
    using engine::ResourceString;
    namespace ids = engine::ids;
    return std::string(ResourceString(ids::kCopyRefusedHolds)) + GroupedDecimal(characters) +
           std::string(ResourceString(ids::kCopyRefusedAtMost)) + GroupedDecimal(limit) +
           std::string(ResourceString(ids::kCopyRefusedAtOnce));
}

}  // namespace presentation
