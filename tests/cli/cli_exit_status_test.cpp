// Exit statuses and the message-box texts on standard error, per kind of input.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli_fixtures.h"
#include "cli_runner.h"

namespace clitest {
namespace {

using flvtest::Bytes;
using flvtest::Concat;
using flvtest::FileHeader;
using flvtest::FileHeaderFields;

struct StatusCase {
    const char* name;
    bool writeFile;  // whether `file` is written as "in.flv"; otherwise no such file exists
    Bytes file;
    // "@" stands for the path of "in.flv", also inside the lines of standard error.
    std::vector<std::string> args;
    int status;
    std::vector<std::string> errLines;
    bool report;  // whether anything is printed on standard output
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

Bytes BadSignature() {
    FileHeaderFields fields;
    fields.signature = "FLX";
    fields.version = 2;
    return Concat({FileHeader(fields), flvtest::Tag(9, {0x22, 0, 1}, 0)});
}

Bytes WrongHeaderLength() {
    FileHeaderFields fields;
    fields.dataOffset = 10;
    return FileHeader(fields);
}

// The last tag ends 10 bytes early.
Bytes TruncatedTag() {
    Bytes file = MetadataFlv();
    const Bytes last = flvtest::Tag(8, Bytes(40, 0xAF), 100);
    file.insert(file.end(), last.begin(), last.end() - 10);
    return file;
}

// A video tag of 3 bytes at 13, then one of type 10 at 31.
Bytes UnknownTagType() {
    return Concat({OneTagFlv(9, 3), flvtest::Tag(10, {1, 2, 3}, 0)});
}

Bytes StrayBytes() {
    return Concat({FileHeader(), Bytes{1, 2, 3, 4, 5}});
}

Bytes TooSmallTag() {
    return Concat({FileHeader(), flvtest::Tag(8, {}, 0)});
}

// The unknown tag at 31, then a good one a resync finds.
Bytes TagAfterTheUnknownOne() {
    return Concat({UnknownTagType(), flvtest::Tag(8, {0x2E, 0xFF, 0xFB}, 20)});
}

const std::string kFinish = "Finish!";
const std::string kHeaderFailed = "Failed to parse flv header!";
const std::string kOpenFailed = "Failed to open file!";
const std::string kSizeZero = "error: file size = 0";
const std::vector<std::string> kUpperCaseCapture{"--capture", "RTMP://127.0.0.1/live/a",
                                                 "--seconds", "3"};

std::string Reason(const std::string& text) {
    return "vexlor-cli: @: " + text;
}

class ExitStatusTest : public ::testing::TestWithParam<StatusCase> {
protected:
    CliInstall cli;
};

std::string WithPath(std::string text, const std::string& path) {
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
        text.replace(at, 1, path);
        at += path.size();
    }
    return text;
}

TEST_P(ExitStatusTest, StatusAndMessages) {
    const StatusCase& c = GetParam();
    const std::string path = (cli.folder() / "in.flv").string();
    if (c.writeFile) cli.write("in.flv", c.file);
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(WithPath(arg, path));
    std::vector<std::string> errLines;
    for (const std::string& line : c.errLines) errLines.push_back(WithPath(line, path));

    const RunResult result = cli.run(args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(Lines(result.err), errLines);
    EXPECT_EQ(result.out.empty(), !c.report) << result.out;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ExitStatusTest,
    ::testing::Values(
        StatusCase{"valid file", true, MetadataFlv(), {"@"}, 0, {kFinish}, true},
        StatusCase{"valid file as json", true, MetadataFlv(), {"--json", "@"}, 0, {kFinish}, true},
        StatusCase{"stray bytes after the header", true, StrayBytes(), {"@"}, 0, {kFinish}, true},
        StatusCase{"missing file",
                   false,
                   {},
                   {"@"},
                   1,
                   {kOpenFailed, Reason("No such file or directory")},
                   false},
        StatusCase{"missing file as json",
                   false,
                   {},
                   {"--json", "@"},
                   1,
                   {kOpenFailed, Reason("No such file or directory")},
                   false},
        StatusCase{"missing file, check",
                   false,
                   {},
                   {"--check", "@"},
                   1,
                   {kOpenFailed, Reason("No such file or directory")},
                   false},
        StatusCase{
            "folder", false, {}, {"."}, 1, {kOpenFailed, "vexlor-cli: .: is a folder"}, false},
        StatusCase{"folder, check",
                   false,
                   {},
                   {"--check", "."},
                   1,
                   {kOpenFailed, "vexlor-cli: .: is a folder"},
                   false},
        StatusCase{"rtmp without a capture",
                   false,
                   {},
                   {"rtmp://h/live/a"},
                   1,
                   {kOpenFailed,
                    "vexlor-cli: rtmp://h/live/a: is an RTMP URL: --capture URL --seconds N "
                    "records the stream first"},
                   false},
        StatusCase{"http without a capture",
                   false,
                   {},
                   {"https://h/live/a.flv"},
                   1,
                   {kOpenFailed,
                    "vexlor-cli: https://h/live/a.flv: is an HTTP URL: --capture URL --seconds N "
                    "records the stream first"},
                   false},
        StatusCase{"size 0", true, {}, {"@"}, 1, {kSizeZero, Reason("is empty")}, false},
        StatusCase{"size 0 for hex",
                   true,
                   {},
                   {"--hex", "0", "@"},
                   1,
                   {kSizeZero, Reason("is empty")},
                   false},
        StatusCase{
            "size 0, check", true, {}, {"--check", "@"}, 1, {kSizeZero, Reason("is empty")}, false},
        // The walk goes on from offset 9 and meets a tag of type 0 there.
        StatusCase{"bad signature",
                   true,
                   BadSignature(),
                   {"@"},
                   2,
                   {kHeaderFailed, kFinish, Reason("the header is not FLV"),
                    Reason("unknown tag type 0 at offset 9")},
                   true},
        StatusCase{"header length",
                   true,
                   WrongHeaderLength(),
                   {"@"},
                   2,
                   {kHeaderFailed, kFinish, Reason("the header is not FLV")},
                   true},
        StatusCase{"five-byte file",
                   true,
                   Bytes{'F', 'L', 'V', 1, 5},
                   {"@"},
                   2,
                   {kHeaderFailed, kFinish, Reason("the header is cut short")},
                   true},
        StatusCase{
            "truncated tag",
            true,
            TruncatedTag(),
            {"@"},
            2,
            {kFinish, Reason("a tag is cut at offset " + std::to_string(MetadataFlv().size()))},
            true},
        StatusCase{
            "too small a tag",
            true,
            TooSmallTag(),
            {"@"},
            2,
            {kFinish, Reason("a tag too small for its header fields (DataSize 0) at offset 13")},
            true},
        StatusCase{"unknown tag type",
                   true,
                   UnknownTagType(),
                   {"--json", "@"},
                   2,
                   {kFinish, Reason("unknown tag type 10 at offset 31")},
                   true},
        StatusCase{"unknown type, hex",
                   true,
                   UnknownTagType(),
                   {"--hex-all", "@"},
                   2,
                   {kFinish, Reason("unknown tag type 10 at offset 31")},
                   true},
        StatusCase{
            "resync past an unknown type",
            true,
            TagAfterTheUnknownOne(),
            {"--resync", "@"},
            2,
            {kFinish, Reason("went on past 1 tag that could not be read: unknown tag type 10 "
                             "at offset 31")},
            true},
        StatusCase{"capture of an invalid URL",
                   false,
                   {},
                   kUpperCaseCapture,
                   1,
                   {"不是有效的rtmp流地址!"},
                   false}));

struct UsageCase {
    std::vector<std::string> args;
    std::string error;
};

class UsageTest : public ::testing::TestWithParam<UsageCase> {
protected:
    CliInstall cli;
};

TEST_P(UsageTest, BadUsageIsStatusOneWithTheUsage) {
    const RunResult result = cli.run(GetParam().args);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out.empty());
    const std::vector<std::string> lines = Lines(result.err);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "vexlor-cli: " + GetParam().error);
    EXPECT_TRUE(lines[1].starts_with("usage: vexlor-cli"));
    // Nothing ran: no data folder was made.
    EXPECT_FALSE(std::filesystem::exists(cli.programFolder() / "Kestova"));
}

INSTANTIATE_TEST_SUITE_P(
    Args, UsageTest,
    ::testing::Values(UsageCase{{}, "no FILE given"},
                      UsageCase{{"--json=1", "a.flv"}, "--json takes no value"},
                      UsageCase{{"--lang", "fr", "a.flv"}, "--lang takes en or zh"},
                      UsageCase{{"--hex-all", "--json", "a.flv"},
                                "--json does not go with --hex-all"}));

// A mistyped option gains nothing from the whole usage: the error, then the way to the help.
TEST(CliUsage, UnknownOptionPointsAtTheHelp) {
    CliInstall cli;
    for (const char* option : {"--bogus", "-v", "--verison=1"}) {
        const RunResult result = cli.run({option, "a.flv"});
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.out.empty());
        const std::string name = std::string(option).substr(0, std::string(option).find('='));
        EXPECT_EQ(result.err, "vexlor-cli: unknown option " + name +
                                  "\nTry 'vexlor-cli --help' for more information.\n");
    }
    EXPECT_FALSE(std::filesystem::exists(cli.programFolder() / "Kestova"));
}

TEST(CliInfo, HelpDescribesEveryOptionOfTheParser) {
    CliInstall cli;
    const RunResult help = cli.run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.err.empty());
    EXPECT_TRUE(help.out.starts_with(cli::kUsage)) << help.out;
    const std::vector<std::string> lines = Lines(help.out);
    for (const cli::OptionEntry& option : cli::OptionTable()) {
        SCOPED_TRACE(option.name);
        EXPECT_FALSE(option.description.empty());
        // "  [-h, ]--name[ VALUE]  description", the description after two blanks or more and
        // wrapped onto lines that begin where it does.
        std::string column = "  ";
        if (!option.alias.empty()) column.append(option.alias).append(", ");
        column.append(option.name);
        if (!option.value.empty()) column.append(" ").append(option.value);
        auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.starts_with(column + "  ");
        });
        ASSERT_NE(line, lines.end()) << help.out;
        const std::size_t indent = line->find_first_not_of(' ', column.size());
        std::string description = line->substr(indent);
        while (++line != lines.end() && line->find_first_not_of(' ') == indent) {
            description.append(" ").append(line->substr(indent));
        }
        EXPECT_EQ(description, option.description);
    }
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
    for (const char* part : {"Exit status:", "  0  analysed", "  1  nothing analysed",
                             "  2  analysed, but", "--no-limit", "5000", "Examples:"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(cli.run({"-h"}).out, help.out);
}

TEST(CliInfo, VersionInTheGnuForm) {
    CliInstall cli;
    const RunResult version = cli.run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out,
              "vexlor-cli (Tagora) 1.1.0\n"
              "Copyright (C) 2026 The Tagora developers\n"
              "License MIT <https://opensource.org/licenses/MIT>.\n"
              "This is free software: you are free to change and redistribute it.\n"
              "There is NO WARRANTY, to the extent permitted by law.\n");
    EXPECT_EQ(cli.run({"-V"}).out, version.out);
    // Neither leaves a data folder.
    EXPECT_FALSE(std::filesystem::exists(cli.programFolder() / "Kestova"));
}

// vexlor-cli appends to one log instead of starting a new one at every run.
TEST(CliStartUp, LogFileInTheDataFolderHoldsTheEngineFailureOfEveryRun) {
    CliInstall cli;
    cli.write("in.flv", UnknownTagType());
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(cli.run({(cli.folder() / "in.flv").string()}).status, 2);
    }

    const std::filesystem::path dataFolder = cli.programFolder() / "Kestova";
    EXPECT_FALSE(std::filesystem::exists(dataFolder / "log_bak"));
    std::ifstream log(dataFolder / "vexlor.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    const std::string line = "[ERROR] [flvparse] [ParseFLVTag] unknown tag type";
    const std::size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(line, first + line.size()), std::string::npos) << text;
}

}  // namespace
}  // namespace clitest
