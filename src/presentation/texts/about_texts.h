#pragma once
// The texts of the About box, gathered from the string table.

#include <array>
#include <string>
#include <string_view>

#include "engine/resource_strings.h"

namespace presentation {

struct AboutTexts {
    std::string_view caption;
    // Shown as it is: an ampersand in it is no mnemonic.
    std::string_view nameAndVersion;
    std::string_view author;
    std::string_view maker;
    std::array<std::string_view, 4> usageLines;
    std::string_view rights;
    std::string_view closeButton;
};

// The About box in `language`, from the string table.
AboutTexts AboutTextsOf(engine::UiLanguage language);

// The usage text as one text of four lines, each line ended by `lineBreak` but the last.
std::string UsageText(const AboutTexts& texts, std::string_view lineBreak);

}  // namespace presentation
