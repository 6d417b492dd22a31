// vexlor-cli --timeline: the rows and GOPs of files ffmpeg made, over the whole file whatever the
// 5000 limit of the list; the usage of --step; and a follow of a file written in pieces, which
// ends with the timeline of the finished file.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/schema.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cli_runner.h"
#include "growing_file.h"

namespace clitest {
namespace {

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

bool Valid(const std::string& json) {
    std::ifstream in(std::string(TAGORA_DOCS_DIR) + "/timeline.schema.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document schemaDocument;
    schemaDocument.Parse(text.c_str());
    const rapidjson::SchemaDocument schema(schemaDocument);
    rapidjson::SchemaValidator validator(schema);
    return Parse(json).Accept(validator);
}

std::uint64_t Sum(const rapidjson::Value& rows, const char* key) {
    std::uint64_t sum = 0;
    for (const rapidjson::Value& row : rows.GetArray()) sum += row[key].GetUint64();
    return sum;
}

class TimelineCli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is needed to make the files";
    }
    CliInstall cli;
};

TEST_F(TimelineCli, JsonHoldsEveryStepAndGopOfTheFile) {
    const std::filesystem::path file = cli.folder() / "made.flv";
    ASSERT_EQ(MakeFfmpegFlv(file).status, 0);
    const RunResult result = cli.run({"--timeline", "--json", "--step", "500", file.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(Valid(result.out)) << result.out.substr(0, 300);
    const rapidjson::Document report = Parse(result.out);
    EXPECT_EQ(report["step"].GetUint(), 500u);
    EXPECT_EQ(std::string(report["file"].GetString()), file.string());
    const rapidjson::Value& rows = report["rows"];
    ASSERT_GE(rows.Size(), 4u);
    for (rapidjson::SizeType i = 0; i < rows.Size(); ++i)
        EXPECT_EQ(rows[i]["start"].GetUint(), i * 500u);
    EXPECT_EQ(Sum(rows, "videoFrames"), 50u);
    std::uint64_t frames = 0;
    for (const rapidjson::Value& gop : report["gops"].GetArray())
        frames += gop["frames"].GetUint64();
    EXPECT_EQ(frames, 50u);
    EXPECT_LT(report["gops"][0]["timestamp"].GetUint(), 500u);
    EXPECT_EQ(Sum(rows, "keyFrames"), report["gops"].Size());
}

TEST_F(TimelineCli, TextIsATableOfRowsThenTheGops) {
    const std::filesystem::path file = cli.folder() / "made.flv";
    ASSERT_EQ(MakeFfmpegFlv(file).status, 0);
    const rapidjson::Document report = Parse(cli.run({"--timeline", "--json", file.string()}).out);
    const RunResult result = cli.run({"--timeline", file.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    const std::size_t rows = report["rows"].Size();
    const std::size_t gops = report["gops"].Size();
    ASSERT_EQ(lines.size(), 1 + rows + 2 + gops);
    EXPECT_EQ(lines[0].rfind("start", 0), 0u);
    EXPECT_EQ(lines[1].rfind("0:00:00.000 ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("0:00:01.000 ", 0), 0u);
    EXPECT_EQ(lines[1 + rows], "");
    EXPECT_EQ(lines[2 + rows].rfind("GOP", 0), 0u);
}

// More than 5000 tags, which the list would stop at without --no-limit.
TEST_F(TimelineCli, SixMinutesAreWalkedWhole) {
    const std::filesystem::path file = cli.folder() / "long.flv";
    const RunResult made = MakeLongFfmpegFlv(file, 360, 8000);
    ASSERT_EQ(made.status, 0) << made.err;
    const RunResult result = cli.run({"--timeline", "--json", file.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("5000"), std::string::npos) << result.err;
    const rapidjson::Document report = Parse(result.out);
    const rapidjson::Value& rows = report["rows"];
    ASSERT_EQ(rows.Size(), 361u);  // 0 s to 360 s: AAC's last frames lie past the video's end
    EXPECT_EQ(Sum(rows, "videoFrames"), 9000u);
    EXPECT_GT(Sum(rows, "audioFrames") + Sum(rows, "videoFrames"), 5000u);
    EXPECT_EQ(report["gops"].Size(), 36u);
    EXPECT_EQ(rows[359]["videoFrames"].GetUint(), 25u);
}

struct UsageCase {
    std::vector<std::string> args;
    const char* error;
};

TEST(TimelineCliUsage, StepAndTheOptionsThatDoNotGoWithTheTimeline) {
    CliInstall cli;
    const std::vector<UsageCase> cases = {
        {{"--timeline", "--step", "0", "a.flv"}, "--step takes a number of milliseconds"},
        {{"--timeline", "--step", "3600001", "a.flv"}, "from 1 to 3600000"},
        {{"--timeline", "--step=x", "a.flv"}, "--step takes a number of milliseconds"},
        {{"--timeline", "--step", "-5", "a.flv"}, "--step takes a number of milliseconds"},
        {{"--step", "250", "a.flv"}, "--step does not go with the analysis"},
        {{"--timeline", "--check", "a.flv"}, "--check does not go with --timeline"},
        {{"--timeline", "--no-limit", "a.flv"}, "--no-limit does not go with --timeline"},
        {{"--timeline", "--idle", "1", "a.flv"}, "--idle needs --follow"},
    };
    for (const UsageCase& c : cases) {
        const RunResult result = cli.run(c.args);
        EXPECT_EQ(result.status, 1) << c.args[1];
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    }
    const std::filesystem::path file = cli.write(
        "one.flv",
        flvtest::Concat({flvtest::FileHeader(), flvtest::Tag(8, {0x2E, 0xFF, 0xFB}, 10)}));
    for (const char* step : {"1", "3600000"}) {
        const RunResult result = cli.run({"--timeline", "--json", "--step", step, file.string()});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(Parse(result.out)["rows"].Size(), 1u);
    }
}

TEST_F(TimelineCli, FollowInPiecesEndsWithTheTimelineOfTheFinishedFile) {
    std::filesystem::create_directories(cli.folder() / "grown");
    const std::filesystem::path whole = cli.folder() / "made.flv";
    const std::filesystem::path grown = cli.folder() / "grown" / "made.flv";
    ASSERT_EQ(MakeFfmpegFlv(whole).status, 0);
    const RunResult reference = cli.run({"--timeline", "--json", "--step", "250", whole.string()});
    ASSERT_EQ(reference.status, 0) << reference.err;
    const rapidjson::Document report = Parse(reference.out);

    testing_growth::GrowingFile writer(whole, grown, 11);
    StartedProgram follower =
        cli.start({"--timeline", "--follow", "--json", "--step", "250", grown.string()});
    writer.Join();
    // Bounded: the follower has walked the whole file once a row past its first second is out.
    for (int i = 0; i < 600 && follower.outSoFar().find("\"start\":1000") == std::string::npos;
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    follower.signal(SIGTERM);
    const RunResult followed = follower.Wait();
    EXPECT_EQ(followed.status, 0) << followed.err;

    std::vector<std::string> lines = Lines(followed.out);
    ASSERT_GE(lines.size(), 2u);
    const rapidjson::Document last = Parse(lines.back());
    EXPECT_EQ(last["step"].GetUint(), 250u);
    lines.pop_back();
    std::map<std::uint32_t, std::string> rows;  // a later line of the same start replaces it
    std::vector<std::string> gops;
    for (const std::string& line : lines) {
        EXPECT_TRUE(Valid(line)) << line;
        const rapidjson::Document object = Parse(line);
        if (object.HasMember("start")) {
            rows[object["start"].GetUint()] = Compact(object);
        } else {
            gops.push_back(Compact(object));
        }
    }
    std::map<std::uint32_t, std::string> expectedRows;
    for (const rapidjson::Value& row : report["rows"].GetArray())
        expectedRows[row["start"].GetUint()] = Compact(row);
    EXPECT_EQ(rows, expectedRows);
    std::vector<std::string> expectedGops;
    for (const rapidjson::Value& gop : report["gops"].GetArray())
        expectedGops.push_back(Compact(gop));
    EXPECT_EQ(gops, expectedGops);
}

}  // namespace
}  // namespace clitest
