/*
 * Checks which lines of an ini file survive reading and how they are trimmed. Each table row is
 * written to a file in a fresh folder, a store is opened on that path, and one lookup shows
 * whether the key was kept and with what value. A last test opens a store on a file that does not
 * exist.
 */
#include "framework/configure/config_store.h"
#include "tests/framework/configure/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using framework::configure::ConfigStore;

struct IniCase {
    const char* title;
    std::string content;
    std::string section;
    std::string key;
    // An empty string is a real value, as in "x=", so absence needs a state of its own.
    std::optional<std::string> value;  // nullopt: not found
};

// GoogleTest prints a parameter through this operator, so a failing row shows its title instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const IniCase& c) {
    return os << c.title;
}

class IniReading : public testing::TestWithParam<IniCase> {};

TEST_P(IniReading, FindsWhatTheRulesKeep) {
    tagora_test::TempFolder folder;
    const std::string path = folder.file("program.ini");
    tagora_test::writeFile(path, GetParam().content);
    ConfigStore store(path);

    // The marker shows that a failed lookup leaves the output argument untouched.
    std::string value = "unchanged";
    const int result = store.lookup(GetParam().section, GetParam().key, value);
    if (GetParam().value) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(value, *GetParam().value);
    } else {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(value, "unchanged");
    }
}

// Blanks, carriage returns and backspaces are trimmed around keys and values, but tabs are not, so
// "level\t=\t5" is stored under "level\t". A '#' counts after trimming, which is why "   # x=1"
// yields no key "# x". A second [A] discards the lines of the first, and [] closes the current
// section without opening one. A header lacking its bracket changes nothing: y=2 after "[B" still
// lands in A.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniReading,
    testing::Values(
        IniCase{"blanks around the equals sign", "[Logger]\nstream_count = 2\n", "Logger",
                "stream_count", "2"},
        IniCase{"tabs are not trimmed: key", "[Logger]\nlevel\t=\t5\n", "Logger", "level",
                std::nullopt},
        IniCase{"tabs are not trimmed: value", "[Logger]\nlevel\t=\t5\n", "Logger", "level\t",
                "\t5"},
        IniCase{"repeated section keeps its last lines", "[A]\nx=1\n[B]\ny=2\n[A]\nz=3\n", "A", "x",
                std::nullopt},
        IniCase{"repeated section: last lines", "[A]\nx=1\n[B]\ny=2\n[A]\nz=3\n", "A", "z", "3"},
        IniCase{"repeated section: other section", "[A]\nx=1\n[B]\ny=2\n[A]\nz=3\n", "B", "y", "2"},
        IniCase{"last key wins", "[A]\nx=1\nx=2\n", "A", "x", "2"},
        IniCase{"lines before the first header are dropped", "x=1\n[A]\ny=2\n", "", "x",
                std::nullopt},
        IniCase{"an empty header drops its lines", "[A]\n[]\nx=1\n", "", "x", std::nullopt},
        IniCase{"an empty header ends the section before it", "[A]\n[]\nx=1\n", "A", "x",
                std::nullopt},
        IniCase{"a header without its bracket is skipped", "[A]\n[B\ny=2\n", "A", "y", "2"},
        IniCase{"a tab before the bracket makes no header", "[B]\n\t[A]\nx=1\n", "B", "x", "1"},
        IniCase{"header names are not trimmed again", "[ A ]\nx=1\n", " A ", "x", "1"},
        IniCase{"comment line", "[A]\n#x=1\n", "A", "x", std::nullopt},
        IniCase{"comment after leading blanks", "[A]\n   # x=1\n", "A", "# x", std::nullopt},
        IniCase{"a '#' after a value belongs to it", "[A]\nx=3 # three\n", "A", "x", "3 # three"},
        IniCase{"a ';' is an ordinary character", "[A]\n;w=4\n", "A", ";w", "4"},
        IniCase{"carriage returns and backspaces are trimmed", "[A]\r\n\b x \b= 1 \r\n", "A", "x",
                "1"},
        IniCase{"inner blanks and tabs stay", "[A]\nmy key = a \t b\n", "A", "my key", "a \t b"},
        IniCase{"the first '=' splits", "[A]\nx=a=b\n", "A", "x", "a=b"},
        IniCase{"a line without '=' is skipped", "[A]\nnoequals\nx=1\n", "A", "noequals",
                std::nullopt},
        IniCase{"an empty value", "[A]\nx=\n", "A", "x", ""},
        IniCase{"no line feed at the end", "[A]\nx=1", "A", "x", "1"},
        IniCase{"sections are case-sensitive", "[Logger]\nx=1\n", "logger", "x", std::nullopt}));

TEST(IniReading, MissingFileLeavesTheFileLayerEmpty) {
    tagora_test::TempFolder folder;
    // Opening the store succeeds without the file; path() still reports the name it was given.
    ConfigStore store(folder.file("absent.ini"));
    std::string value;
    EXPECT_EQ(store.lookup("Logger", "stream_count", value), 1);
    EXPECT_EQ(store.path(), folder.file("absent.ini"));
}

}  // namespace
