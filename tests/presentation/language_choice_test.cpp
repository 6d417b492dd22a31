#include "presentation/language_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "presentation/profile_reader.h"
#include "test_files.h"

namespace presentation {
namespace {

using engine::UiLanguage;
using Environment = std::map<std::string, std::string>;

EnvironmentLookup LookupIn(const Environment& environment) {
    return [&environment](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    };
}

struct ChoiceCase {
    const char* label;
    std::optional<std::string> configureIni;  // none: no such file
    Environment environment;
    UiLanguage expected;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.label;
}

class LanguageChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LanguageChoiceTest, ConfigureIniFirstThenTheLocale) {
    const ChoiceCase& c = GetParam();
    testing::TempFolder folder;
    if (c.configureIni) folder.write("configure.ini", *c.configureIni);
    EXPECT_EQ(ChooseUiLanguage(folder.path(), LookupIn(c.environment)), c.expected);
}

const Environment kEnglishLocale = {{"LANG", "en_US.UTF-8"}};
const Environment kChineseLocale = {{"LANG", "zh_CN.UTF-8"}};

INSTANTIATE_TEST_SUITE_P(
    LanguageChoice, LanguageChoiceTest,
    ::testing::Values(
        ChoiceCase{"chinese_on_english_system", "[Settings]\nlanguage=Chinese\n", kEnglishLocale,
                   UiLanguage::Chinese},
        ChoiceCase{"english_on_chinese_system", "[Settings]\nlanguage=English\n", kChineseLocale,
                   UiLanguage::English},
        ChoiceCase{"lower_case_value_changes_nothing", "[Settings]\nlanguage=chinese\n",
                   kEnglishLocale, UiLanguage::English},
        ChoiceCase{"lower_case_value_keeps_chinese_system", "[Settings]\nlanguage=english\n",
                   kChineseLocale, UiLanguage::Chinese},
        ChoiceCase{"no_file_chinese_system", std::nullopt, kChineseLocale, UiLanguage::Chinese},
        ChoiceCase{"no_file_no_locale", std::nullopt, {}, UiLanguage::English},
        ChoiceCase{"empty_value", "[Settings]\nlanguage=\n", kChineseLocale, UiLanguage::Chinese},
        ChoiceCase{"names_without_case_and_blanks", "[settings]\r\n  LANGUAGE \t= Chinese \r\n",
                   kEnglishLocale, UiLanguage::Chinese},
        ChoiceCase{"quotes_removed", "[Settings]\nlanguage=\"English\"\n", kChineseLocale,
                   UiLanguage::English},
        ChoiceCase{"key_before_any_section", "language=Chinese\n[Settings]\n", kEnglishLocale,
                   UiLanguage::English},
        ChoiceCase{"other_section", "[Setting]\nlanguage=Chinese\n", kEnglishLocale,
                   UiLanguage::English},
        ChoiceCase{"first_section_and_key_win",
                   "[Settings]\nlanguage=English\nlanguage=Chinese\n[Settings]\nlanguage=Chinese\n",
                   kChineseLocale, UiLanguage::English},
        ChoiceCase{"comment_line", "[Settings]\n;language=Chinese\n", kEnglishLocale,
                   UiLanguage::English},
        ChoiceCase{"text_after_value_is_part_of_it", "[Settings]\nlanguage=Chinese ;zh\n",
                   kEnglishLocale, UiLanguage::English},
        ChoiceCase{"utf8_byte_order_mark", "\xEF\xBB\xBF[Settings]\nlanguage=Chinese\n",
                   kEnglishLocale, UiLanguage::Chinese},
        ChoiceCase{"lc_all_wins",
                   std::nullopt,
                   {{"LC_ALL", "en_GB"}, {"LANG", "zh_CN"}},
                   UiLanguage::English},
        ChoiceCase{"empty_lc_all_is_unset",
                   std::nullopt,
                   {{"LC_ALL", ""}, {"LC_MESSAGES", "zh_TW.UTF-8"}, {"LANG", "en_US"}},
                   UiLanguage::Chinese},
        ChoiceCase{"c_locale", std::nullopt, {{"LANG", "C"}}, UiLanguage::English}));

TEST(ProfileReader, MissingFileAndMissingKeyGiveNothing) {
    testing::TempFolder folder;
    EXPECT_EQ(ReadProfileString(folder.path() / "none.ini", "Settings", "language"), std::nullopt);
    const auto file = folder.write("a.ini", "[Settings]\nother=1\nlanguage\n");
    EXPECT_EQ(ReadProfileString(file, "Settings", "missing"), std::nullopt);
    EXPECT_EQ(ReadProfileString(file, "Settings", "language"), "");
    EXPECT_EQ(ReadProfileString(file, "settings", "OTHER"), "1");
}

}  // namespace
}  // namespace presentation
