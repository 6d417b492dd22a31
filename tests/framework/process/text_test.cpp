/*
 * Pins three text conversions with tables of inputs and exact results: joining a program and its
 * arguments into one command line, writing numbers as text and reading them back, and cutting text
 * into words. The split tests also check the returned code and what becomes of words already in
 * the output vector.
 */
#include "framework/process/command_line.h"
#include "framework/process/number_text.h"
#include "framework/process/split.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace framework::process {
namespace {

struct QuotingCase {
    std::string program;
    std::vector<std::string> args;
    std::string line;
};

class CommandLineQuoting : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(CommandLineQuoting, BuildsTheWindowsStyleLine) {
    const QuotingCase& c = GetParam();
    EXPECT_EQ(command_line(c.program, c.args), c.line);
}

// An argument is quoted when it is empty or holds a space. A program with a space is quoted too
// and gets a blank in front. An empty program adds nothing, so the last case gives just its two
// quoted arguments, each after a blank.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineQuoting,
    ::testing::Values(
        QuotingCase{"rtmpdump.exe", {"", "-o", "C:\\x.flv"}, "rtmpdump.exe \"\" -o C:\\x.flv"},
        QuotingCase{
            "C:\\Program Files\\rtmpdump.exe", {"-v"}, " \"C:\\Program Files\\rtmpdump.exe\" -v"},
        QuotingCase{"rtmpdump", {"a b", "-v"}, "rtmpdump \"a b\" -v"},
        // Nothing inside an argument is escaped.
        QuotingCase{"rtmpdump", {"say\"hi\"", "\"x y\""}, "rtmpdump say\"hi\" \"\"x y\"\""},
        QuotingCase{"rtmpdump", {}, "rtmpdump"}, QuotingCase{"", {"", ""}, " \"\" \"\""}));

// Each group is four bits, written as '0' plus its value, so 10 to 15 become ':' to '?' and not
// letters. 4660 is 0x1234 and gives "4321"; zero has no groups at all.
TEST(NumberText, WritesGroupsLeastSignificantFirst) {
    EXPECT_EQ(number_text(0), "");
    EXPECT_EQ(number_text(4660), "4321");
    EXPECT_EQ(number_text(255), "??");
    EXPECT_EQ(number_text(0xABCDEF), "?>=<;:");
}

TEST(NumberText, ReadsBack) {
    EXPECT_EQ(number_from_text(""), 0u);
    EXPECT_EQ(number_from_text("4321"), 4660u);
    EXPECT_EQ(number_from_text("??"), 255u);
    // The top bit alone takes fifteen '0' characters before its '8', so zero groups below the
    // highest one must be written.
    for (const std::uint64_t value : {std::uint64_t{1}, std::uint64_t{3},
                                      std::uint64_t{0x8000000000000000}, ~std::uint64_t{0}}) {
        EXPECT_EQ(number_from_text(number_text(value)), value);
    }
}

struct SplitCase {
    std::string text;
    std::string separator;
    std::string prefix;
    std::string suffix;
    std::vector<std::string> words;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, KeepsEmptyWords) {
    const SplitCase& c = GetParam();
    // A word put in beforehand shows that split appends and does not clear.
    std::vector<std::string> words{"kept"};
    const auto ec = split(c.text, words, c.separator, c.prefix, c.suffix);
    EXPECT_EQ(ec.value(), 0);
    EXPECT_STREQ(ec.category().name(), "logic");
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(words, expected);
}

// A separator ends a word, so a trailing one adds no empty word: " " gives one empty word, not
// two.
INSTANTIATE_TEST_SUITE_P(Table, Split,
                         ::testing::Values(SplitCase{" -o a.flv", " ", "", "", {"", "-o", "a.flv"}},
                                           SplitCase{"a  b ", " ", "", "", {"a", "", "b"}},
                                           SplitCase{"", " ", "", "", {}},
                                           SplitCase{" ", " ", "", "", {""}},
                                           SplitCase{"a::b::", "::", "", "", {"a", "b"}},
                                           SplitCase{"[a,,b]", ",", "[", "]", {"a", "", "b"}},
                                           SplitCase{"[]", ",", "[", "]", {}}));

TEST(Split, RefusesTextWithoutItsPrefixOrSuffixAndAnEmptySeparator) {
    struct Refused {
        std::string text, separator, prefix, suffix;
    };
    // In the third case a single "[" cannot serve as both prefix and suffix.
    for (const Refused& r : {Refused{"a,b]", ",", "[", "]"}, Refused{"[a,b", ",", "[", "]"},
                             Refused{"[", ",", "[", "["}, Refused{"a b", "", "", ""}}) {
        std::vector<std::string> words;
        const auto ec = split(r.text, words, r.separator, r.prefix, r.suffix);
        EXPECT_EQ(ec.value(), 5) << r.text;
        EXPECT_STREQ(ec.category().name(), "logic");
        EXPECT_TRUE(words.empty()) << r.text;
    }
}

}  // namespace
}  // namespace framework::process
