// vexlor-cli --summary: the facts of the whole file, beyond the limit of the listing, against a
// plain walk of the same file and against ffprobe's count of its packets.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace clitest {
namespace {

using namespace flvtest;

rapidjson::Document Parse(const std::string& json) {
    rapidjson::Document document;
    document.Parse(json.c_str());
    EXPECT_TRUE(document.IsObject()) << json;
    return document;
}

// ffprobe's count of one stream's packets ("v" or "a"), of those flagged key, and the decoding
// timestamps (an FLV tag's timestamp, in milliseconds) of the first and the last.
struct Packets {
    std::uint64_t all = 0;
    std::uint64_t key = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

Packets ProbePackets(const std::string& file, const char* stream) {
    const RunResult probe =
        RunProgram("ffprobe",
                   {"-v", "error", "-select_streams", stream, "-show_entries", "packet=dts,flags",
                    "-of", "csv=p=0", file},
                   std::filesystem::path(file).parent_path(), {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(probe.status, 0) << probe.err;
    Packets packets;
    for (const std::string& line : Lines(probe.out)) {
        const std::size_t comma = line.find(',');
        const auto dts = static_cast<std::uint32_t>(std::stoul(line.substr(0, comma)));
        if (packets.all++ == 0) packets.first = dts;
        packets.last = dts;
        packets.key += line.compare(comma + 1, 1, "K") == 0 ? 1 : 0;
    }
    return packets;
}

// Six minutes of 320x240 H.264 at 25 frames a second with a key frame every two seconds and
// mono AAC at 44.1 kHz: about 24,500 tags, five times the listing's limit.
class LongFileSummary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!HaveProgram("ffmpeg") || !HaveProgram("ffprobe")) return;
        s_folder = new TempFolder;
        s_file = (s_folder->path() / "six-minutes.flv").string();
        const RunResult made = RunProgram("ffmpeg",
                                          {"-v",
                                           "error",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "testsrc=size=320x240:rate=25",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "sine=frequency=440:sample_rate=44100",
                                           "-t",
                                           "360",
                                           "-c:v",
                                           "libx264",
                                           "-preset",
                                           "ultrafast",
                                           "-g",
                                           "50",
                                           "-sc_threshold",
                                           "0",
                                           "-c:a",
                                           "aac",
                                           "-b:a",
                                           "32k",
                                           s_file},
                                          s_folder->path(), {"PATH=/usr/bin:/bin"});
        if (made.status != 0) s_file.clear();
    }
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }
    void SetUp() override {
        if (s_folder == nullptr) GTEST_SKIP() << "ffmpeg and ffprobe make and probe the file";
        ASSERT_FALSE(s_file.empty()) << "ffmpeg could not make the file";
    }

    static inline TempFolder* s_folder = nullptr;
    static inline std::string s_file;
    CliInstall cli;
};

TEST_F(LongFileSummary, CountsOfThePlainWalkAndOfFfprobe) {
    const RunResult result = cli.run({"--summary", "--json", s_file});
    ASSERT_EQ(result.status, 0) << result.err;
    // No limit: nothing is said about one.
    EXPECT_EQ(result.err, "Finish!\n");
    const rapidjson::Document summary = Parse(result.out);

    // The tag counts of the walk that lists every tag.
    const RunResult walk = cli.run({"--json", "--no-limit", s_file});
    ASSERT_EQ(walk.status, 0) << walk.err;
    const rapidjson::Document all = Parse(walk.out);
    const auto& tags = summary["tags"];
    EXPECT_EQ(tags["video"].GetUint64(), all["statistics"]["videoTags"].GetUint64());
    EXPECT_EQ(tags["audio"].GetUint64(), all["statistics"]["audioTags"].GetUint64());
    EXPECT_EQ(tags["total"].GetUint64(), all["tags"].Size());
    EXPECT_GT(tags["total"].GetUint64(), 5000u);
    EXPECT_EQ(summary["size"].GetUint64(), std::filesystem::file_size(s_file));

    // A frame is what ffprobe reads as a packet.
    const Packets video = ProbePackets(s_file, "v");
    const Packets audio = ProbePackets(s_file, "a");
    const auto& v = summary["video"];
    const auto& a = summary["audio"];
    EXPECT_EQ(std::string(v["codec"].GetString()), "AVC");
    EXPECT_EQ(v["frames"].GetUint64(), video.all);
    EXPECT_EQ(v["frames"].GetUint64(), 9000u);
    EXPECT_EQ(v["keyFrames"].GetUint64(), video.key);
    EXPECT_EQ(v["keyFrames"].GetUint64(), 180u);
    EXPECT_EQ(v["width"].GetUint(), 320u);
    EXPECT_EQ(v["height"].GetUint(), 240u);
    EXPECT_NEAR(v["fps"].GetDouble(), 25.0, 1e-9);
    EXPECT_EQ(v["firstTimestamp"].GetUint(), video.first);
    EXPECT_EQ(v["lastTimestamp"].GetUint(), video.last);
    EXPECT_EQ(std::string(a["codec"].GetString()), "AAC");
    EXPECT_EQ(a["frames"].GetUint64(), audio.all);
    EXPECT_EQ(a["sampleRate"].GetUint(), 44100u);
    EXPECT_EQ(a["channels"].GetUint(), 1u);
    EXPECT_EQ(a["firstTimestamp"].GetUint(), audio.first);
    EXPECT_EQ(a["lastTimestamp"].GetUint(), audio.last);
    // 32 kbit/s asked of the encoder.
    EXPECT_NEAR(a["bitrate"].GetDouble(), 32000.0, 4000.0);
    // Six minutes, less the last frame's own time.
    EXPECT_GT(summary["duration"].GetDouble(), 359.9);
    EXPECT_LE(summary["duration"].GetDouble(), 360.1);
    EXPECT_EQ(summary["startOffset"].GetInt64(),
              std::int64_t{v["firstTimestamp"].GetInt()} - a["firstTimestamp"].GetInt());
    EXPECT_EQ(summary["checks"]["errors"].GetUint(), 0u);

    // The text form says the same.
    const RunResult text = cli.run({"--summary", s_file});
    EXPECT_EQ(text.status, 0);
    const std::vector<std::string> lines = Lines(text.out);
    const std::vector<std::string> expected = {
        "Tags: " + std::to_string(tags["total"].GetUint64()) + " (" +
            std::to_string(tags["video"].GetUint64()) + " video, " +
            std::to_string(tags["audio"].GetUint64()) + " audio, 1 script)",
        "Video: AVC",
        "  Frames: 9000 (180 key)",
        "  Width: 320 pixels",
        "  Height: 240 pixels",
        "  Frame rate: 25.000 fps",
        "  Sample rate: 44100 Hz",
        "  Timestamps: " + std::to_string(video.first) + " to " + std::to_string(video.last) +
            " ms"};
    for (const std::string& line : expected) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n"
                                                                            << text.out;
    }
}

TEST(CliSummary, FileWithNeitherStream) {
    CliInstall cli;
    const Bytes file = Concat(
        {FileHeader({.flags = 0}), ScriptTag(amf::OnMetaData({{"duration", amf::Number(0)}}))});
    const auto path = cli.write("empty-streams.flv", file);
    const RunResult json = cli.run({"--summary", "--json", path.string()});
    EXPECT_EQ(json.status, 0) << json.err;
    const rapidjson::Document summary = Parse(json.out);
    EXPECT_TRUE(summary["video"].IsNull());
    EXPECT_TRUE(summary["audio"].IsNull());
    EXPECT_TRUE(summary["duration"].IsNull());
    EXPECT_TRUE(summary["startOffset"].IsNull());
    EXPECT_EQ(summary["size"].GetUint64(), file.size());
    EXPECT_EQ(summary["tags"]["total"].GetUint(), 1u);
    EXPECT_EQ(summary["tags"]["script"].GetUint(), 1u);

    const RunResult text = cli.run({"--summary", path.string()});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "Size: " + std::to_string(file.size()) +
                            " bytes\n"
                            "Duration: unknown\n"
                            "Tags: 1 (0 video, 0 audio, 1 script)\n"
                            "Video: none\n"
                            "Audio: none\n"
                            "A/V start offset: unknown\n"
                            "Checks: " +
                            std::string(Lines(cli.run({"--check", path.string()}).out).back()) +
                            "\n");
}

// A cut file is summed up as far as it goes, with the analysis's status and reason.
TEST(CliSummary, CutFileHasTheAnalysisStatus) {
    CliInstall cli;
    Bytes cut = MetadataFlv();
    cut.resize(cut.size() - 5);
    const auto path = cli.write("cut.flv", cut);
    const RunResult result = cli.run({"--summary", "--json", path.string()});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("vexlor-cli: " + path.string() + ": a tag is cut at offset"),
              std::string::npos)
        << result.err;
    const rapidjson::Document summary = Parse(result.out);
    EXPECT_EQ(summary["tags"]["total"].GetUint(), kMetadataFlvRows - 1u);
    EXPECT_GE(summary["checks"]["errors"].GetUint(), 1u);
    EXPECT_EQ(cli.run({"--summary", (cli.folder() / "absent.flv").string()}).status, 1);
}

}  // namespace
}  // namespace clitest
