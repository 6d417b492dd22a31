// The text report, its rows as the walk finds them, and the language its texts come in.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace clitest {
namespace {

TEST(CliText, ColumnsUnderTheHeadersThenTheTwoGroups) {
    CliInstall cli;
    const RunResult result = cli.run({cli.write("a.flv", MetadataFlv()).string()});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(Lines(result.out),
              (std::vector<std::string>{
                  "Number  Type         Datasize  TimeStamp    StreamID  TagData First Byte",
                  "0       Script Data  211       0            0",
                  "1       Video        25        0            0         key frame|AVC",
                  "2       Audio        4         0            0         AAC|44-kHz|16Bit|Stereo",
                  "3       Video        13        40           0         key frame|AVC",
                  "4       Audio        5         23           0         AAC|44-kHz|16Bit|Stereo",
                  "5       Video        12        80           0         inter frame|AVC",
                  "6       Audio        5         -2147483648  0         AAC|44-kHz|16Bit|Stereo",
                  "",
                  "MetaData",
                  "  server         srs",
                  "  videocodecid   AVC",
                  "  width          1280",
                  "  height         720",
                  "  videodatarate  781kbps",
                  "  frameratee     29",
                  "  profile        High",
                  "  level          3.1",
                  "  audiocodecid   AAC",
                  "  audiodatarate  128kbps",
                  "",
                  "StatisticsData",
                  "  视频tags  3",
                  "  音频tags  3",
              }));
    // Without the limit a row number can take all ten digits of a signed 32-bit number.
    const RunResult all = cli.run({"--no-limit", (cli.folder() / "a.flv").string()});
    EXPECT_EQ(Lines(all.out).at(0),
              "Number      Type         Datasize  TimeStamp    StreamID  TagData First Byte");
    EXPECT_EQ(Lines(all.out).at(2),
              "1           Video        25        0            0         key frame|AVC");
}

// Polls `done` every 10 ms, at most 2000 times.
template <class Condition>
bool Eventually(Condition done) {
    for (int tries = 0; tries < 2000; ++tries) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// A FIFO fed in two parts: the first row is on standard output while the rest of the file is
// still held back, so the walk cannot have ended.
TEST(CliText, RowsAreWrittenAsTheWalkFindsThem) {
    CliInstall cli;
    const flvtest::Bytes file = MetadataFlv();
    const std::string whole = cli.write("whole.flv", file).string();
    const std::filesystem::path fifo = cli.folder() / "slow.flv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The header and the script tag: the first row.
    const std::size_t firstPart = 13 + 11 + 211 + 4;

    StartedProgram child = cli.start({fifo.string()});
    int fd = -1;
    ASSERT_TRUE(Eventually([&] {
        fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        return fd >= 0;
    }));
    ::fcntl(fd, F_SETFL, 0);
    ASSERT_EQ(::write(fd, file.data(), firstPart), static_cast<ssize_t>(firstPart));
    EXPECT_TRUE(Eventually([&] { return Lines(child.outSoFar()).size() >= 2; }))
        << child.outSoFar();
    EXPECT_TRUE(child.running());
    const std::vector<std::string> early = Lines(child.outSoFar());
    ASSERT_GE(early.size(), 2u);
    EXPECT_EQ(early[1], "0       Script Data  211       0            0");

    const std::size_t rest = file.size() - firstPart;
    EXPECT_EQ(::write(fd, file.data() + firstPart, rest), static_cast<ssize_t>(rest));
    ::close(fd);
    const RunResult result = child.Wait();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, cli.run({whole}).out);
}

struct LanguageCase {
    const char* name;
    std::optional<std::string> configureIni;
    std::vector<std::string> environment;
    std::vector<std::string> options;
    bool chinese;
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

class CliLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(CliLanguageTest, HeadersRowsAndMessagesFollowTheLanguage) {
    const LanguageCase& c = GetParam();
    CliInstall cli;
    if (c.configureIni) cli.writeConfigureIni(*c.configureIni);
    std::vector<std::string> args = c.options;
    args.push_back(cli.write("a.flv", MetadataFlv()).string());
    const RunResult result = cli.run(args, c.environment);
    ASSERT_EQ(result.status, 0);

    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_GE(lines.size(), 3u);
    if (c.chinese) {
        // Wide characters take two columns, so the rows line up under the headers.
        EXPECT_EQ(lines[0], "序号  类型        大小      时间戳       StreamID  TagData首字节");
        EXPECT_EQ(lines[1], "0     Script数据  211       0            0");
        EXPECT_EQ(lines[2], "1     视频        25        0            0         key frame|AVC");
        EXPECT_EQ(Lines(result.err), std::vector<std::string>{"完成！"});
    } else {
        EXPECT_TRUE(lines[0].starts_with("Number  Type")) << lines[0];
        EXPECT_EQ(Lines(result.err), std::vector<std::string>{"Finish!"});
    }
}

const char* const kIniChinese = "[Settings]\nlanguage=Chinese\n";
const char* const kIniEnglish = "[Settings]\nlanguage=English\n";
const char* const kIniLowerCase = "[Settings]\nlanguage=chinese\n";

INSTANTIATE_TEST_SUITE_P(
    Choices, CliLanguageTest,
    ::testing::Values(
        LanguageCase{"--lang zh", std::nullopt, {}, {"--lang", "zh"}, true},
        LanguageCase{"--lang en over the ini", kIniChinese, {}, {"--lang", "en"}, false},
        LanguageCase{"ini Chinese", kIniChinese, {}, {}, true},
        LanguageCase{
            "ini English on a Chinese system", kIniEnglish, {"LC_ALL=zh_CN.UTF-8"}, {}, false},
        LanguageCase{"ini value in lower case", kIniLowerCase, {}, {}, false},
        LanguageCase{"no ini, Chinese locale", std::nullopt, {"LC_ALL=zh_CN.UTF-8"}, {}, true}));

}  // namespace
}  // namespace clitest
