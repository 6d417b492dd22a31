#pragma once
// The texts of the About box in each language.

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

inline constexpr AboutTexts kEnglishAboutTexts{
    "About Tagora",
    "Tagora, version 1.1",
    "Author: the Tagora developers",
    "Made by the Tagora project",
    {"Method of use : ", "1.Choose \"File Path\",open a FLV format file", "2.Click \"Start\" ",
     "3.It also can split the audio and video stream in the flv file."},
    "\u00a9 2026 Tagora",
    "Close",
};

inline constexpr AboutTexts kChineseAboutTexts{
    "关于 Tagora",
    "Tagora，1.1 版",
    "作者：Tagora 开发者",
    "出品：Tagora 项目",
    {"使用方法：", "1.选择“文件路径”，打开一个FLV文件。", "2.单击“开始”",
     "3.此外支持分离视频流和音频流"},
    "\u00a9 2026 Tagora",
    "确定",
};

const AboutTexts& AboutTextsOf(engine::UiLanguage language);

// The usage text as one text of four lines, each line ended by `lineBreak` but the last.
std::string UsageText(const AboutTexts& texts, std::string_view lineBreak);

}  // namespace presentation
