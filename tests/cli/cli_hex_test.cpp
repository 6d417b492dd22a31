// --hex ROW and --hex-all: the texts of the hex view after a complete load.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace clitest {
namespace {

using flvtest::Bytes;

TEST(CliHex, ScriptTagOfThreeHundredBytes) {
    CliInstall cli;
    const Bytes file = OneTagFlv(18, 300);
    const RunResult result = cli.run({"--hex", "0", cli.write("a.flv", file).string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Lines(result.err), std::vector<std::string>{"Finish!"});
    ASSERT_EQ(result.out, TagHex(file, 13, 327) + "\n");
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_TRUE(lines.front().starts_with("12 00 01 2C"));
    EXPECT_TRUE(lines.back().ends_with("00 00 01 37"));
    EXPECT_EQ(lines.back().size(), 11u * 3 - 1);
}

TEST(CliHex, SegmentOfThirtyTwoBytesIsTwoFullLines) {
    CliInstall cli;
    // 11 header bytes, 17 data bytes, 4 bytes of PreviousTagSize.
    const Bytes file = flvtest::Concat({OneTagFlv(9, 3), flvtest::Tag(9, Bytes(17, 0x21), 40)});
    const RunResult result = cli.run({"--hex", "1", cli.write("a.flv", file).string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, TagHex(file, 31, 62) + "\n");
    EXPECT_EQ(Lines(result.out).size(), 2u);
}

// The window cannot click a row it does not list; vexlor-cli refuses to show one.
TEST(CliHex, RowBeyondTheListIsRefused) {
    CliInstall cli;
    const RunResult result = cli.run({"--hex", "7", cli.write("a.flv", OneTagFlv(9, 3)).string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Lines(result.err),
              (std::vector<std::string>{
                  "Finish!", "vexlor-cli: row 7 is not in the tag list, which has 1 row"}));
    EXPECT_EQ(result.out, "");
}

TEST(CliHex, NoRowWhenNoSegmentWasRecorded) {
    CliInstall cli;
    const std::string path = cli.write("a.flv", Bytes{'F', 'L', 'V'}).string();
    const RunResult result = cli.run({"--hex", "0", path});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(
        Lines(result.err),
        (std::vector<std::string>{"Failed to parse flv header!", "Finish!",
                                  "vexlor-cli: " + path + ": the header is cut short",
                                  "vexlor-cli: row 0 is not in the tag list, which has 0 rows"}));
    EXPECT_EQ(result.out, "");
}

// A header whose signature is wrong and that lacks PreviousTagSize0: the walk starts at offset
// 9 and finds two tags there, but the header's segment 0 was never recorded.
TEST(CliHex, RowsOfAFileWhoseHeaderFailedShowTheirOwnTags) {
    CliInstall cli;
    flvtest::FileHeaderFields fields;
    fields.signature = "FLX";
    fields.version = 2;
    Bytes file = flvtest::FileHeader(fields);
    file.resize(9);
    file = flvtest::Concat(
        {file, flvtest::Tag(9, {0x22, 0, 1}, 0), flvtest::Tag(8, {0x2E, 0xFF, 0xFB, 0x90}, 26)});
    const std::string path = cli.write("a.flv", file).string();
    const std::vector<std::string> messages{"Failed to parse flv header!", "Finish!",
                                            "vexlor-cli: " + path + ": the header is not FLV"};

    for (const int row : {0, 1}) {
        SCOPED_TRACE(row);
        const RunResult result = cli.run({"--hex", std::to_string(row), path});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(Lines(result.err), messages);
        EXPECT_EQ(result.out, row == 0 ? TagHex(file, 9, 26) + "\n" : TagHex(file, 27, 45) + "\n");
    }
    const RunResult json = cli.run({"--json", path});
    EXPECT_EQ(json.status, 2);
    EXPECT_NE(json.out.find(R"("begin":9,"end":26})"), std::string::npos) << json.out;
}

struct ShowAllCase {
    const char* name;
    Bytes file;
    std::size_t loaded;  // bytes the loader reads: up to the block after the last tag
};

void PrintTo(const ShowAllCase& c, std::ostream* os) {
    *os << c.name;
}

class CliHexAllTest : public ::testing::TestWithParam<ShowAllCase> {};

TEST_P(CliHexAllTest, ShowAllTextOfTheLoadedBlocks) {
    const ShowAllCase& c = GetParam();
    CliInstall cli;
    const RunResult result = cli.run({"--hex-all", cli.write("a.flv", c.file).string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Lines(result.err), std::vector<std::string>{"Finish!"});
    EXPECT_EQ(result.out, HexLines(c.file, c.loaded));
}

// Fewer than a tag header's 11 bytes, so the walk ends quietly on them.
Bytes WithStrayBytes(Bytes file, std::size_t count) {
    file.insert(file.end(), count, 0xEE);
    return file;
}

INSTANTIATE_TEST_SUITE_P(
    Files, CliHexAllTest,
    ::testing::Values(
        ShowAllCase{"33 bytes", OneTagFlv(9, 5), 33},
        ShowAllCase{"header and stray bytes", WithStrayBytes(flvtest::FileHeader(), 5), 16},
        // The tag ends at offset 28; the block after it ends at 31.
        ShowAllCase{"stray bytes after a tag", WithStrayBytes(OneTagFlv(8, 1), 10), 32},
        ShowAllCase{"built file", MetadataFlv(), MetadataFlv().size()}));

}  // namespace
}  // namespace clitest
