#include "presentation/texts/about_texts.h"

namespace presentation {

AboutTexts AboutTextsOf(engine::UiLanguage language) {
    using namespace engine::ids;
    const auto text = [language](int id) { return engine::ResourceString(id, language); };
    return {text(kAboutCaption),
            text(kAboutNameAndVersion),
            text(kAboutAuthor),
            text(kAboutMaker),
            {text(kAboutUsage1), text(kAboutUsage2), text(kAboutUsage3), text(kAboutUsage4)},
            text(kAboutRights),
            text(kAboutClose)};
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
