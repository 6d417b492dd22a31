#include "presentation/copy_texts.h"

#include "engine/resource_strings.h"

namespace presentation {

std::string GroupedDecimal(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // The digits still to come decide the comma: 75000 gets it at i = 2, where three are left.
        if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
        text.push_back(digits[i]);
    }
    return text;
}

std::string CopyRefusedMessage(std::uint64_t characters, std::uint64_t limit) {
    if (engine::CurrentUiLanguage() == engine::UiLanguage::Chinese) {
        return "选中的内容有 " + GroupedDecimal(characters) +
               " 个字符，太多，无法复制：一次最多可复制 " + GroupedDecimal(limit) + " 个字符。";
    }
    return "The selection holds " + GroupedDecimal(characters) +
           " characters, too many to copy: at most " + GroupedDecimal(limit) +
           " characters can be copied at once.";
}

}  // namespace presentation
