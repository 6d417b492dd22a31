// The command line's six forms: what each accepts, and the reason given for what it refuses.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_options.h"

namespace cli {
namespace {

std::optional<CliOptions> Parse(const std::vector<std::string>& args, std::string& error) {
    std::vector<const char*> argv{"vexlor-cli"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), error);
}

struct AcceptCase {
    std::vector<std::string> args;
    CliOptions expected;
};

void PrintTo(const AcceptCase& c, std::ostream* os) {
    for (const std::string& arg : c.args) *os << arg << ' ';
}

class AcceptedTest : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(AcceptedTest, Fields) {
    const CliOptions& e = GetParam().expected;
    std::string error;
    const std::optional<CliOptions> o = Parse(GetParam().args, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->command, e.command);
    EXPECT_EQ(o->file, e.file);
    EXPECT_EQ(o->noLimit, e.noLimit);
    EXPECT_EQ(o->videoOut, e.videoOut);
    EXPECT_EQ(o->audioOut, e.audioOut);
    EXPECT_EQ(o->json, e.json);
    EXPECT_EQ(o->lang, e.lang);
    EXPECT_EQ(o->hexRow, e.hexRow);
    EXPECT_EQ(o->captureUrl, e.captureUrl);
    EXPECT_EQ(o->seconds, e.seconds);
    EXPECT_EQ(o->jumpMs, e.jumpMs);
    EXPECT_EQ(o->follow, e.follow);
    EXPECT_EQ(o->idleSeconds, e.idleSeconds);
    EXPECT_EQ(o->quiet, e.quiet);
    // A case of one FILE names it in `file` alone.
    const std::vector<std::string> files =
        e.files.empty() && !e.file.empty() ? std::vector<std::string>{e.file} : e.files;
    EXPECT_EQ(o->files, files);
}

CliOptions WithFiles(CliOptions o, std::vector<std::string> files) {
    o.file = files.front();
    o.files = std::move(files);
    return o;
}

CliOptions Quiet(CliOptions o) {
    o.quiet = true;
    return o;
}

CliOptions With(Command command, std::string file, bool noLimit = false, bool videoOut = false,
                bool audioOut = false, bool json = false,
                std::optional<std::string> lang = std::nullopt, std::int32_t hexRow = 0) {
    CliOptions o;
    o.command = command;
    o.file = std::move(file);
    o.noLimit = noLimit;
    o.videoOut = videoOut;
    o.audioOut = audioOut;
    o.json = json;
    o.lang = std::move(lang);
    o.hexRow = hexRow;
    return o;
}

CliOptions CheckOf(std::string file, std::uint32_t jumpMs) {
    CliOptions o = With(Command::Check, std::move(file));
    o.jumpMs = jumpMs;
    return o;
}

CliOptions CaptureOf(std::string url, std::uint32_t seconds, bool json,
                     std::optional<std::string> lang) {
    CliOptions o = With(Command::Capture, "", false, false, false, json, std::move(lang));
    o.captureUrl = std::move(url);
    o.seconds = seconds;
    return o;
}

CliOptions Followed(CliOptions o, std::uint32_t idleSeconds = 0) {
    o.follow = true;
    o.idleSeconds = idleSeconds;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, AcceptedTest,
    ::testing::Values(
        AcceptCase{{"a.flv"}, With(Command::Analyse, "a.flv")},
        AcceptCase{{"--json", "--audio-out", "a.flv", "--video-out", "--no-limit", "--lang", "zh"},
                   With(Command::Analyse, "a.flv", true, true, true, true, "zh")},
        AcceptCase{{"--", "--json"}, With(Command::Analyse, "--json")},
        AcceptCase{{"-"}, With(Command::Analyse, "-")},
        AcceptCase{{"--hex", "2147483647", "--lang", "en", "--no-limit", "a.flv"},
                   With(Command::Hex, "a.flv", true, false, false, false, "en", 2147483647)},
        AcceptCase{{"--no-limit", "--hex-all", "a.flv"}, With(Command::HexAll, "a.flv", true)},
        AcceptCase{{"--capture", "rtmp://h/a", "--seconds", "5", "--json", "--lang", "en"},
                   CaptureOf("rtmp://h/a", 5, true, "en")},
        // A value after "=", the rest of the argument however it reads.
        AcceptCase{{"--hex=12", "--lang=zh", "a.flv"},
                   With(Command::Hex, "a.flv", false, false, false, false, "zh", 12)},
        AcceptCase{{"--capture=rtmp://h/a?k=v", "--seconds=5"},
                   CaptureOf("rtmp://h/a?k=v", 5, false, std::nullopt)},
        AcceptCase{{"--check", "--jump-ms=500", "-"}, CheckOf("-", 500)},
        AcceptCase{{"--follow", "--idle", "3", "--json", "a.flv"},
                   Followed(With(Command::Analyse, "a.flv", false, false, false, true), 3)},
        AcceptCase{{"--check", "--follow", "a.flv"}, Followed(CheckOf("a.flv", 1000))},
        AcceptCase{{"--capture", "rtmp://h/a", "--seconds", "5", "--follow"},
                   Followed(CaptureOf("rtmp://h/a", 5, false, std::nullopt))},
        AcceptCase{{"--help"}, With(Command::Help, "")},
        AcceptCase{{"-h"}, With(Command::Help, "")},
        AcceptCase{{"--version"}, With(Command::Version, "")},
        AcceptCase{{"-V"}, With(Command::Version, "")},
        AcceptCase{{"a.flv", "-q", "b.flv", "--", "-c.flv"},
                   Quiet(WithFiles(With(Command::Analyse, ""), {"a.flv", "b.flv", "-c.flv"}))},
        AcceptCase{{"--check", "--json", "b.flv", "-", "a.flv"},
                   WithFiles(With(Command::Check, "", false, false, false, true),
                             {"b.flv", "-", "a.flv"})},
        AcceptCase{{"--repair", "out.flv", "--quiet", "a.flv"},
                   Quiet(With(Command::Repair, "a.flv"))}));

struct RefuseCase {
    std::vector<std::string> args;
    std::string error;
};

void PrintTo(const RefuseCase& c, std::ostream* os) {
    *os << c.error;
}

class RefusedTest : public ::testing::TestWithParam<RefuseCase> {};

TEST_P(RefusedTest, Reason) {
    std::string error;
    EXPECT_FALSE(Parse(GetParam().args, error));
    EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Usage, RefusedTest,
    ::testing::Values(
        RefuseCase{{}, "no FILE given"},
        // Several FILEs only for the reports that are made one file after the other.
        RefuseCase{{"--hex-all", "a.flv", "b.flv"}, "--hex-all takes one FILE"},
        RefuseCase{{"--hex", "1", "a.flv", "b.flv"}, "--hex takes one FILE"},
        RefuseCase{{"--repair", "o.flv", "a.flv", "b.flv"}, "--repair takes one FILE"},
        RefuseCase{{"--follow", "a.flv", "b.flv"}, "--follow takes one FILE"},
        RefuseCase{{"--check", "--follow", "a.flv", "b.flv"}, "--follow takes one FILE"},
        RefuseCase{{"a.flv", "-", "-"}, "FILE - given twice: standard input can be read once"},
        RefuseCase{{"--video-out", "a.flv", "-"},
                   "--video-out does not go with FILE -: its file goes beside a named FILE"},
        RefuseCase{{"--bogus", "a.flv"}, "unknown option --bogus"},
        RefuseCase{{"--json", "--json", "a.flv"}, "--json given twice"},
        RefuseCase{{"--lang"}, "--lang needs a value"},
        RefuseCase{{"--lang", "de", "a.flv"}, "--lang takes en or zh"},
        RefuseCase{{"--hex", "-1", "a.flv"}, "--hex takes a row number from 0 to 2147483647"},
        RefuseCase{{"--hex", "2147483648", "a.flv"},
                   "--hex takes a row number from 0 to 2147483647"},
        RefuseCase{{"--hex", "1x", "a.flv"}, "--hex takes a row number from 0 to 2147483647"},
        RefuseCase{{"--hex", "1", "--json", "a.flv"}, "--json does not go with --hex"},
        RefuseCase{{"--video-out", "--hex", "1", "a.flv"}, "--video-out does not go with --hex"},
        RefuseCase{{"--hex", "1", "--hex-all", "a.flv"}, "--hex-all does not go with --hex"},
        RefuseCase{{"--hex-all", "--lang", "en", "a.flv"}, "--lang does not go with --hex-all"},
        RefuseCase{{"--capture", "rtmp://h/a"}, "--capture needs --seconds N"},
        RefuseCase{{"--capture", "rtmp://h/a", "--seconds", "0"},
                   "--seconds takes a whole number of seconds from 1 to 4294967295"},
        RefuseCase{{"--capture", "rtmp://h/a", "--seconds", "3", "a.flv"},
                   "--capture takes no FILE"},
        RefuseCase{{"--capture", "rtmp://h/a", "--seconds", "3", "--hex", "1"},
                   "--hex does not go with --capture"},
        RefuseCase{{"--seconds", "3", "a.flv"}, "--seconds does not go with the analysis"},
        RefuseCase{{"--json=yes", "a.flv"}, "--json takes no value"},
        RefuseCase{{"--json=", "a.flv"}, "--json takes no value"},
        RefuseCase{{"--bogus=1", "a.flv"}, "unknown option --bogus"},
        RefuseCase{{"-h=1"}, "unknown option -h=1"},
        // -v is ffprobe's log level, not a version.
        RefuseCase{{"-v"}, "unknown option -v"},
        RefuseCase{{"--lang=", "a.flv"}, "--lang takes en or zh"},
        RefuseCase{{"--lang=zh", "--lang", "en", "a.flv"}, "--lang given twice"},
        RefuseCase{{"--audio-out", "-"},
                   "--audio-out does not go with FILE -: its file goes beside a named FILE"},
        RefuseCase{{"--video-out", "--", "-"},
                   "--video-out does not go with FILE -: its file goes beside a named FILE"},
        RefuseCase{{"--idle", "3", "a.flv"}, "--idle needs --follow"},
        RefuseCase{{"--follow", "--idle", "0", "a.flv"},
                   "--idle takes a whole number of seconds from 1 to 4294967295"},
        RefuseCase{{"--capture", "rtmp://h/a", "--seconds", "3", "--follow", "--idle", "3"},
                   "--idle does not go with --capture"},
        RefuseCase{{"--follow", "--hex-all", "a.flv"}, "--follow does not go with --hex-all"},
        RefuseCase{{"--follow", "-"},
                   "--follow does not go with FILE -: standard input is read as it comes anyway"},
        RefuseCase{{"--help", "a.flv"}, "--help and --version take no other arguments"},
        RefuseCase{{"--version", "--help"}, "--help and --version take no other arguments"}));

}  // namespace
}  // namespace cli
