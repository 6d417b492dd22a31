/*
 * Picks the About box texts, English for any language other than Chinese, and joins the usage
 * lines into one text.
 */
#include "presentation/about_texts.h"

namespace presentation {

const AboutTexts& AboutTextsOf(engine::UiLanguage language) {
    return language == engine::UiLanguage::Chinese ? kChineseAboutTexts : kEnglishAboutTexts;
}

std::string UsageText(const AboutTexts& texts, std::string_view lineBreak) {
    std::string text;
    for (std::string_view line : texts.usageLines) {
        if (!text.empty()) text += lineBreak;
        text += line;
    }
    return text;
}

}  // namespace presentation
