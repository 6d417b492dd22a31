// vexlor-cli --follow on a file that a writer appends to in random pieces, as a capture does:
// what it prints as it goes, and what it leaves when it ends, is what the analysis of the whole
// file gives.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"
#include "growing_file.h"

namespace clitest {
namespace {

using testing_growth::GrowingFile;

std::string Compact(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

rapidjson::Document Parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    EXPECT_FALSE(document.HasParseError()) << text.substr(0, 200);
    return document;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits, a bounded while, until the follower has written something: its signal handling is in
// place from then on.
void WaitForOutput(StartedProgram& follower) {
    for (int i = 0; i < 600 && follower.outSoFar().empty() && follower.running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(follower.outSoFar().empty());
}

// Follows `target` while `source` is appended to it, and ends the follower with `signal` once
// the writer is done.
RunResult FollowWhileWritten(const CliInstall& cli, const std::filesystem::path& source,
                             const std::filesystem::path& target, std::vector<std::string> args,
                             int signal, unsigned seed) {
    GrowingFile writer(source, target, seed);
    args.push_back(target.string());
    StartedProgram follower = cli.start(args);
    WaitForOutput(follower);
    writer.Join();
    follower.signal(signal);
    return follower.Wait();
}

class FollowCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is needed to make the file";
        std::filesystem::create_directories(cli.folder() / "whole");
        std::filesystem::create_directories(cli.folder() / "grown");
        whole = cli.folder() / "whole" / "made.flv";
        grown = cli.folder() / "grown" / "made.flv";
        const RunResult made = MakeFfmpegFlv(whole);
        ASSERT_EQ(made.status, 0) << made.err;
    }

    CliInstall cli;
    std::filesystem::path whole;
    std::filesystem::path grown;
};

TEST_F(FollowCliTest, JsonLinesAndSideFilesEndAsTheAnalysisOfTheWholeFile) {
    const std::vector<std::string> options = {"--json", "--no-limit", "--video-out", "--audio-out"};
    std::vector<std::string> analysis = options;
    analysis.push_back(whole.string());
    const RunResult reference = cli.run(analysis);
    ASSERT_EQ(reference.status, 0) << reference.err;
    const rapidjson::Document report = Parse(reference.out);

    std::vector<std::string> follow = options;
    follow.push_back("--follow");
    const RunResult followed = FollowWhileWritten(cli, whole, grown, follow, SIGTERM, 7);
    EXPECT_EQ(followed.status, 0) << followed.err;

    // One object a line: every tag as the report has it, then the statistics.
    const std::vector<std::string> lines = Lines(followed.out);
    const rapidjson::Value& tags = report["tags"];
    ASSERT_EQ(lines.size(), tags.Size() + 1);
    for (rapidjson::SizeType row = 0; row < tags.Size(); ++row) {
        EXPECT_EQ(Compact(Parse(lines[row])), Compact(tags[row])) << row;
    }
    const rapidjson::Document last = Parse(lines.back());
    EXPECT_EQ(Compact(last["statistics"]), Compact(report["statistics"]));
    EXPECT_FALSE(last["limited"].GetBool());
    for (const char* extension : {"264", "pcm"}) {
        std::filesystem::path a = whole, b = grown;
        EXPECT_EQ(ReadAll(b.replace_extension(extension)), ReadAll(a.replace_extension(extension)))
            << extension;
    }
}

TEST_F(FollowCliTest, TextRowsAreTheReportOfTheWholeFile) {
    const RunResult reference = cli.run({whole.string()});
    ASSERT_EQ(reference.status, 0) << reference.err;
    const RunResult followed = FollowWhileWritten(cli, whole, grown, {"--follow"}, SIGINT, 8);
    EXPECT_EQ(followed.status, 0) << followed.err;
    EXPECT_EQ(followed.out, reference.out);
}

TEST_F(FollowCliTest, IdleEndsTheFollowOfAFileThatDoesNotGrow) {
    const RunResult reference = cli.run({"--json", whole.string()});
    const RunResult followed = cli.run({"--follow", "--idle", "1", "--json", whole.string()});
    EXPECT_EQ(followed.status, reference.status);
    const std::vector<std::string> lines = Lines(followed.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(Compact(Parse(lines.back())["statistics"]),
              Compact(Parse(reference.out)["statistics"]));
}

TEST(FollowCheckCli, FindingsAsTheyComeAreTheCheckOfTheWholeFile) {
    CliInstall cli;
    std::filesystem::create_directories(cli.folder() / "grown");
    // Its last AAC timestamp jumps by 2^31 ms.
    const std::filesystem::path whole = cli.write("whole.flv", MetadataFlv());
    const RunResult reference = cli.run({"--check", "--json", whole.string()});
    const rapidjson::Document report = Parse(reference.out);
    ASSERT_GT(report["checks"].Size(), 0u);

    const RunResult followed = FollowWhileWritten(cli, whole, cli.folder() / "grown" / "whole.flv",
                                                  {"--check", "--follow", "--json"}, SIGTERM, 9);
    EXPECT_EQ(followed.status, reference.status) << followed.err;
    std::vector<std::string> lines = Lines(followed.out);
    ASSERT_FALSE(lines.empty());
    const rapidjson::Document last = Parse(lines.back());
    EXPECT_EQ(last["errors"].GetUint64(), report["errors"].GetUint64());
    EXPECT_EQ(last["warnings"].GetUint64(), report["warnings"].GetUint64());
    lines.pop_back();
    std::vector<std::string> expected;
    for (const rapidjson::Value& finding : report["checks"].GetArray()) {
        expected.push_back(Compact(finding));
    }
    // Each finding once; those only the end of the walk gives come last.
    for (std::string& line : lines) line = Compact(Parse(line));
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
}

// A file's tags, each with its PreviousTagSize, after the 13 bytes of the header.
std::vector<std::string> SplitTags(const std::string& file) {
    std::vector<std::string> tags;
    for (std::size_t at = 13; at + 11 <= file.size();) {
        const auto byte = [&](std::size_t i) { return std::size_t{std::uint8_t(file[at + i])}; };
        const std::size_t size = 11 + (byte(1) << 16 | byte(2) << 8 | byte(3)) + 4;
        tags.push_back(file.substr(at, size));
        at += size;
    }
    return tags;
}

// A counted finding is written as soon as the walk meets its first occurrence, saying what it
// counts, and again with the count when the follow ends. ffmpeg's AVC sequence header, sent
// again every tenth video tag as a relay does for players that join late.
TEST_F(FollowCliTest, ACountedFindingSaysWhatItCountsBeforeTheCount) {
    const std::string original = ReadAll(whole);
    std::string file = original.substr(0, 13);
    std::string sequenceHeader;
    int videoTags = 0;
    int resent = 0;
    for (const std::string& tag : SplitTags(original)) {
        const bool video = tag[0] == 9;
        if (video && sequenceHeader.empty() && tag[12] == 0) sequenceHeader = tag;
        if (video && !sequenceHeader.empty() && ++videoTags % 10 == 0) {
            file += sequenceHeader.substr(0, 4) + tag.substr(4, 3) + sequenceHeader.substr(7);
            ++resent;
        }
        file += tag;
    }
    ASSERT_GT(resent, 2);
    const std::filesystem::path resentFile =
        cli.write("resent.flv", flvtest::Bytes(file.begin(), file.end()));

    const RunResult followed =
        cli.run({"--check", "--follow", "--json", "--idle", "1", resentFile.string()});
    EXPECT_EQ(followed.status, 0) << followed.err;
    std::vector<std::string> messages;
    for (const std::string& line : Lines(followed.out)) {
        const rapidjson::Document object = Parse(line);
        if (!object.HasMember("code")) continue;
        EXPECT_NE(std::string(object["message"].GetString()), "") << line;
        if (std::string(object["code"].GetString()) == "I406") {
            messages.emplace_back(object["message"].GetString());
        }
    }
    EXPECT_EQ(messages,
              (std::vector<std::string>{"AVC sequence header repeated unchanged (so far 1)",
                                        "AVC sequence header repeated unchanged " +
                                            std::to_string(resent) + " time(s), the first here"}));
}

// A followed file cut shorter than what was walked, or cut and written anew (a copytruncate,
// whose writer goes on at offset 0 when it appends, or at its old offset when it does not),
// ends the follow with the tags walked so far and says so, as tail -f does.
struct Truncation {
    const char* name;
    bool writeOn;    // the writer goes on after the cut
    bool appending;  // ... at offset 0 (O_APPEND); else at its old offset, leaving a hole
};

class FollowTruncatedCliTest : public FollowCliTest,
                               public ::testing::WithParamInterface<Truncation> {};

TEST_P(FollowTruncatedCliTest, EndsWithTheTagsWalkedSoFar) {
    const Truncation& c = GetParam();
    const RunResult reference = cli.run({"--json", "--no-limit", whole.string()});
    ASSERT_EQ(reference.status, 0) << reference.err;
    const rapidjson::Document report = Parse(reference.out);
    const rapidjson::Value& tags = report["tags"];
    // The first half, cut inside a tag.
    const std::string bytes = ReadAll(whole);
    const rapidjson::SizeType walked = tags.Size() / 2;
    const std::size_t half = tags[walked]["begin"].GetUint64() + 20;
    std::ofstream(grown, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(half));

    StartedProgram follower =
        cli.start({"--follow", "--json", "--no-limit", "--idle", "30", grown.string()});
    for (int i = 0; i < 600 && Lines(follower.outSoFar()).size() < walked && follower.running();
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(Lines(follower.outSoFar()).size(), walked);
    std::filesystem::resize_file(grown, 0);
    if (c.writeOn) {
        std::ofstream out(grown, std::ios::binary | std::ios::in);
        if (!c.appending) out.seekp(static_cast<std::streamoff>(half));
        out.write(bytes.data() + half, static_cast<std::streamsize>(bytes.size() - half));
    }
    const RunResult followed = follower.Wait();

    EXPECT_EQ(followed.status, 0) << followed.err;
    const std::vector<std::string> errors = Lines(followed.err);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), grown.string() + ": file truncated"), 1)
        << followed.err;
    std::vector<std::string> rows;
    for (const std::string& line : Lines(followed.out)) {
        const rapidjson::Document object = Parse(line);
        if (object.HasMember("code")) {
            ADD_FAILURE() << "no finding of the cut: " << line;
        } else if (object.HasMember("number")) {
            rows.push_back(Compact(object));
        }
    }
    ASSERT_EQ(rows.size(), walked);
    for (rapidjson::SizeType row = 0; row < walked; ++row) {
        EXPECT_EQ(rows[row], Compact(tags[row])) << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, FollowTruncatedCliTest,
                         ::testing::Values(Truncation{"CutToZero", false, false},
                                           Truncation{"CopytruncateAppending", true, true},
                                           Truncation{"CopytruncateAtTheOldOffset", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace clitest
