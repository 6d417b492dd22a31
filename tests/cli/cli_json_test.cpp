// The JSON report: its keys in order and its values, on a built file and on files made by
// ffmpeg, with flvmeta as the second opinion on every tag.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace clitest {
namespace {

using flvtest::Bytes;

rapidjson::Document Parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    EXPECT_FALSE(document.HasParseError()) << text.substr(0, 200);
    return document;
}

std::vector<std::string> Keys(const rapidjson::Value& object) {
    std::vector<std::string> keys;
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
        keys.emplace_back(member->name.GetString());
    }
    return keys;
}

std::vector<std::string> Texts(const rapidjson::Value& array) {
    std::vector<std::string> texts;
    for (const rapidjson::Value& value : array.GetArray()) texts.emplace_back(value.GetString());
    return texts;
}

std::vector<std::int64_t> Integers(const rapidjson::Value& array) {
    std::vector<std::int64_t> values;
    for (const rapidjson::Value& value : array.GetArray()) values.push_back(value.GetInt64());
    return values;
}

// Segment 0 is the file header with PreviousTagSize0; then one segment per tag, found from the
// DataSize fields of the built bytes.
std::vector<std::pair<std::int64_t, std::int64_t>> SegmentsOf(const Bytes& file) {
    std::vector<std::pair<std::int64_t, std::int64_t>> segments{{0, 12}};
    std::size_t offset = 13;
    while (offset + 11 <= file.size()) {
        const std::size_t dataSize = (std::size_t{file[offset + 1]} << 16) |
                                     (std::size_t{file[offset + 2]} << 8) | file[offset + 3];
        const std::size_t end = offset + 11 + dataSize + 4;
        segments.emplace_back(offset, end - 1);
        offset = end;
    }
    return segments;
}

TEST(CliJson, KeysAndValuesOfABuiltFile) {
    CliInstall cli;
    const Bytes file = MetadataFlv();
    const std::string path = cli.write("clip.flv", file).string();
    const RunResult result = cli.run({"--json", path});
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(result.out.ends_with("}\n"));
    const rapidjson::Document json = Parse(result.out);

    EXPECT_EQ(Keys(json), (std::vector<std::string>{
                              "file", "messages", "limited", "segments", "tags", "metadata",
                              "metadataValues", "statistics", "videoIntervals", "audioIntervals"}));
    EXPECT_FALSE(json["limited"].GetBool());
    EXPECT_EQ(std::string(json["file"].GetString()), path);
    EXPECT_EQ(Texts(json["messages"]), std::vector<std::string>{"Finish!"});

    const auto segments = SegmentsOf(file);
    ASSERT_EQ(json["segments"].Size(), segments.size());
    for (std::size_t k = 0; k < segments.size(); ++k) {
        EXPECT_EQ(Integers(json["segments"][k]),
                  (std::vector<std::int64_t>{segments[k].first, segments[k].second}));
    }

    struct Row {
        const char* type;
        int tagType;
        std::uint32_t timestamp;
        const char* firstByte;
        // The numbers beside the first byte's text, -1 for a key the tag does not have.
        int codecId, frameType, soundFormat, packetType;
        bool compositionTime;
    };
    const Row rows[kMetadataFlvRows] = {
        {"Script Data", 18, 0, "", -1, -1, -1, -1, false},
        {"Video", 9, 0, "key frame|AVC", 7, 1, -1, 0, false},
        {"Audio", 8, 0, "AAC|44-kHz|16Bit|Stereo", -1, -1, 10, 0, false},
        {"Video", 9, 40, "key frame|AVC", 7, 1, -1, 1, true},
        {"Audio", 8, 23, "AAC|44-kHz|16Bit|Stereo", -1, -1, 10, 1, false},
        {"Video", 9, 80, "inter frame|AVC", 7, 2, -1, 1, true},
        {"Audio", 8, 0x80000000u, "AAC|44-kHz|16Bit|Stereo", -1, -1, 10, 1, false},
    };
    const rapidjson::Value& tags = json["tags"];
    ASSERT_EQ(tags.Size(), std::size_t{kMetadataFlvRows});
    for (int r = 0; r < kMetadataFlvRows; ++r) {
        SCOPED_TRACE(r);
        const rapidjson::Value& tag = tags[r];
        const auto& segment = segments[r + 1];
        std::vector<std::string> keys{"number",    "type",     "tagType",  "dataSize",
                                      "timestamp", "streamId", "firstByte"};
        const std::pair<const char*, int> numbers[] = {{"codecId", rows[r].codecId},
                                                       {"frameType", rows[r].frameType},
                                                       {"soundFormat", rows[r].soundFormat},
                                                       {"packetType", rows[r].packetType}};
        for (const auto& [key, value] : numbers) {
            if (value < 0) continue;
            keys.push_back(key);
            EXPECT_EQ(tag[key].GetInt(), value) << key;
        }
        if (rows[r].compositionTime) {
            keys.push_back("compositionTime");
            EXPECT_EQ(tag["compositionTime"].GetInt(), 0);
        }
        keys.insert(keys.end(), {"begin", "end"});
        EXPECT_EQ(Keys(tag), keys);
        EXPECT_EQ(tag["number"].GetInt(), r);
        EXPECT_STREQ(tag["type"].GetString(), rows[r].type);
        EXPECT_EQ(tag["tagType"].GetInt(), rows[r].tagType);
        EXPECT_EQ(tag["dataSize"].GetInt64(), segment.second - segment.first + 1 - 15);
        ASSERT_TRUE(tag["timestamp"].IsUint());
        EXPECT_EQ(tag["timestamp"].GetUint(), rows[r].timestamp);
        EXPECT_EQ(tag["streamId"].GetInt(), 0);
        EXPECT_STREQ(tag["firstByte"].GetString(), rows[r].firstByte);
        EXPECT_EQ(tag["begin"].GetInt64(), segment.first);
        EXPECT_EQ(tag["end"].GetInt64(), segment.second);
    }

    const rapidjson::Value& metadata = json["metadata"];
    EXPECT_EQ(Keys(metadata), (std::vector<std::string>{"server", "videocodecid", "width", "height",
                                                        "videodatarate", "frameratee", "profile",
                                                        "level", "audiocodecid", "audiodatarate"}));
    std::vector<std::string> values;
    for (auto m = metadata.MemberBegin(); m != metadata.MemberEnd(); ++m) {
        values.emplace_back(m->value.GetString());
    }
    EXPECT_EQ(values, (std::vector<std::string>{"srs", "AVC", "1280", "720", "781kbps", "29",
                                                "High", "3.1", "AAC", "128kbps"}));
    const rapidjson::Value& raw = json["metadataValues"];
    EXPECT_EQ(Keys(raw), (std::vector<std::string>{"server", "videocodecid", "width", "height",
                                                   "videodatarate", "framerate", "profile", "level",
                                                   "audiocodecid", "audiodatarate"}));
    EXPECT_STREQ(raw["server"].GetString(), "srs");
    EXPECT_STREQ(raw["profile"].GetString(), "High");
    EXPECT_STREQ(raw["level"].GetString(), "3.1");
    std::vector<std::int64_t> numbers;
    for (const char* key : {"videocodecid", "width", "height", "videodatarate", "framerate",
                            "audiocodecid", "audiodatarate"}) {
        numbers.push_back(raw[key].GetInt64());
    }
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{7, 1280, 720, 781, 29, 10, 128}));
    EXPECT_EQ(Keys(json["statistics"]),
              (std::vector<std::string>{"视频tags", "音频tags", "videoTags", "audioTags"}));
    EXPECT_STREQ(json["statistics"]["视频tags"].GetString(), "3");
    EXPECT_STREQ(json["statistics"]["音频tags"].GetString(), "3");
    EXPECT_EQ(json["statistics"]["videoTags"].GetUint64(), 3u);
    EXPECT_EQ(json["statistics"]["audioTags"].GetUint64(), 3u);
    EXPECT_EQ(Integers(json["videoIntervals"]), std::vector<std::int64_t>{40});
    EXPECT_EQ(Integers(json["audioIntervals"]), std::vector<std::int64_t>{0x80000000 - 23});
}

TEST(CliJson, ChineseTextsAndForeignBytesStayValidJson) {
    CliInstall cli;
    Bytes file = flvtest::FileHeader();
    const Bytes server = {'a', 0xFF, 'b', 0xE4, 0xB8};  // not UTF-8
    const Bytes body = flvtest::amf::OnMetaData(
        {{"Server", flvtest::amf::String(std::string(server.begin(), server.end()))}});
    file = flvtest::Concat({file, flvtest::ScriptTag(body), flvtest::Tag(9, {0x00}, 0)});
    const RunResult result = cli.run({"--lang", "zh", "--json", cli.write("a.flv", file).string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const rapidjson::Document json = Parse(result.out);

    EXPECT_EQ(Texts(json["messages"]), std::vector<std::string>{"完成！"});
    EXPECT_STREQ(json["tags"][0]["type"].GetString(), "Script数据");
    EXPECT_STREQ(json["tags"][1]["type"].GetString(), "视频");
    EXPECT_STREQ(json["tags"][1]["firstByte"].GetString(), "未知|未知");
    EXPECT_STREQ(json["metadata"]["server"].GetString(),
                 "a\xEF\xBF\xBD"
                 "b\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_STREQ(json["metadataValues"]["server"].GetString(),
                 json["metadata"]["server"].GetString());
    // Fields no script tag held.
    EXPECT_TRUE(json["metadataValues"]["width"].IsNull());
    EXPECT_TRUE(json["metadataValues"]["profile"].IsNull());
}

// Enhanced RTMP tags name their FourCC; two tags of one first byte and two FourCCs keep their
// own texts, and a tag too short for its FourCC has string 115 in its place.
TEST(CliJson, FirstByteOfEnhancedTagsNamesTheirFourCc) {
    CliInstall cli;
    using flvtest::Text;
    const Bytes file = flvtest::Concat({
        flvtest::FileHeader(),
        flvtest::VideoTag(0x91, flvtest::Concat({Text("hvc1"), {0x00, 0x00, 0x00, 0x26}}), 0),
        flvtest::VideoTag(0x91, flvtest::Concat({Text("av01"), {0x12, 0x00}}), 0),
        flvtest::AudioTag(0x90, flvtest::Concat({Text("Opus"), {0x4F}}), 0),
        flvtest::VideoTag(0x91, Text("hv"), 40),
        flvtest::VideoTag(0x17, {0x01, 0x00, 0x00, 0x00}, 40),
    });
    const std::string path = cli.write("e.flv", file).string();
    struct Expected {
        const char* language;
        std::vector<std::string> firstBytes;
    };
    for (const Expected& expected :
         {Expected{
              "en",
              {"key frame|hvc1 CodedFrames", "key frame|av01 CodedFrames",
               "reserved|Opus SequenceStart", "key frame|Unknown CodedFrames", "key frame|AVC"}},
          Expected{
              "zh",
              {"key frame|hvc1 CodedFrames", "key frame|av01 CodedFrames",
               "reserved|Opus SequenceStart", "key frame|未知 CodedFrames", "key frame|AVC"}}}) {
        const RunResult result = cli.run({"--lang", expected.language, "--json", path});
        ASSERT_EQ(result.status, 0) << result.err;
        const rapidjson::Document json = Parse(result.out);
        std::vector<std::string> firstBytes;
        for (const rapidjson::Value& tag : json["tags"].GetArray())
            firstBytes.emplace_back(tag["firstByte"].GetString());
        EXPECT_EQ(firstBytes, expected.firstBytes) << expected.language;
    }
}

// nginx-rtmp sends profile and level as 32 NUL bytes: the JSON keeps them, escaped.
TEST(CliJson, NulBytesOfAMetadataTextAreKeptEscaped) {
    CliInstall cli;
    const Bytes body =
        flvtest::amf::OnMetaData({{"profile", flvtest::amf::String(std::string(32, '\0'))}});
    const Bytes file = flvtest::Concat(
        {flvtest::FileHeader(), flvtest::ScriptTag(body), flvtest::Tag(9, {0x22, 0, 1}, 0)});
    const RunResult result = cli.run({"--json", cli.write("nul.flv", file).string()});
    ASSERT_EQ(result.status, 0) << result.err;
    std::string escaped;
    for (int i = 0; i < 32; ++i) escaped += "\\u0000";
    EXPECT_NE(result.out.find("\"profile\":\"" + escaped + "\""), std::string::npos);
    const rapidjson::Document json = Parse(result.out);
    EXPECT_EQ(json["metadata"]["profile"].GetStringLength(), 32u);
}

// Script tags first, then video and audio tags alternating.
Bytes ManyTags(int scriptTags, int avTags) {
    Bytes file = flvtest::FileHeader();
    for (int i = 0; i < scriptTags; ++i) {
        const Bytes tag = flvtest::ScriptTag(flvtest::amf::OnMetaData({}));
        file.insert(file.end(), tag.begin(), tag.end());
    }
    for (int i = 0; i < avTags; ++i) {
        const Bytes tag = i % 2 == 0 ? flvtest::Tag(9, {0x22, 0, 1}, i * 20)
                                     : flvtest::Tag(8, {0x2E, 0xFF, 0xFB}, i * 20);
        file.insert(file.end(), tag.begin(), tag.end());
    }
    return file;
}

TEST(CliJson, LimitAppliesUnlessNoLimitIsGivenAndIsTold) {
    CliInstall cli;
    const std::string many = cli.write("many.flv", ManyTags(2, 6000)).string();
    // The walk ends at the file's end, but the list has no room for the last 4 rows.
    const std::string scripts = cli.write("scripts.flv", ManyTags(10, 4995)).string();
    struct Case {
        std::vector<std::string> args;
        std::size_t tags;
        std::size_t segments;
        bool limited;
    };
    const std::vector<std::string> notice{
        "Finish!", "vexlor-cli: listed the first 5000 audio and video tags; --no-limit lists all"};
    // Two script tags: the engine stops after 5000 audio and video tags (5002 reports), the
    // list keeps 5001 of them.
    for (const Case& c : {Case{{"--json", many}, 5001, 5003, true},
                          Case{{"--no-limit", "--json", many}, 6002, 6003, false},
                          Case{{"--json", scripts}, 5001, 5006, true}}) {
        SCOPED_TRACE(c.args.back());
        const RunResult result = cli.run(c.args);
        ASSERT_EQ(result.status, 0);
        EXPECT_EQ(Lines(result.err), c.limited ? notice : std::vector<std::string>{"Finish!"});
        const rapidjson::Document json = Parse(result.out);
        EXPECT_EQ(json["limited"].GetBool(), c.limited);
        EXPECT_EQ(json["tags"].Size(), c.tags);
        EXPECT_EQ(json["segments"].Size(), c.segments);
    }
    // The text form tells it too.
    EXPECT_EQ(Lines(cli.run({many}).err), notice);
}

// A few seconds of H.264 and AAC made by ffmpeg.
class FfmpegFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveProgram("ffmpeg") || !HaveProgram("flvmeta")) {
            GTEST_SKIP() << "ffmpeg and flvmeta are needed to make and check the file";
        }
        path = (cli.folder() / "made.flv").string();
        const RunResult made = MakeFfmpegFlv(path);
        ASSERT_EQ(made.status, 0) << made.err;
    }

    CliInstall cli;
    std::string path;
};

TEST_F(FfmpegFileTest, EveryTagAgreesWithFlvmeta) {
    const RunResult ours = cli.run({"--no-limit", "--json", path});
    ASSERT_EQ(ours.status, 0) << ours.err;
    const RunResult theirs =
        RunProgram("flvmeta", {"--full-dump", "--json", path}, cli.folder(), {});
    ASSERT_EQ(theirs.status, 0) << theirs.err;
    const rapidjson::Document json = Parse(ours.out);
    const rapidjson::Document dump = Parse(theirs.out);

    const rapidjson::Value& tags = json["tags"];
    const rapidjson::Value& reference = dump["tags"];
    ASSERT_EQ(tags.Size(), reference.Size());
    ASSERT_GT(tags.Size(), 100u);
    std::uint64_t video = 0;
    std::uint64_t audio = 0;
    for (rapidjson::SizeType r = 0; r < tags.Size(); ++r) {
        SCOPED_TRACE(r);
        const std::string type = reference[r]["type"].GetString();
        const int tagType = type == "video" ? 9 : type == "audio" ? 8 : 18;
        EXPECT_EQ(tags[r]["tagType"].GetInt(), tagType);
        EXPECT_EQ(tags[r]["begin"].GetInt64(), reference[r]["offset"].GetInt64());
        EXPECT_EQ(tags[r]["dataSize"].GetInt64(), reference[r]["dataSize"].GetInt64());
        EXPECT_EQ(tags[r]["timestamp"].GetInt64(), reference[r]["timestamp"].GetInt64());
        video += tagType == 9;
        audio += tagType == 8;
    }
    EXPECT_EQ(tags[tags.Size() - 1]["end"].GetInt64() + 1,
              static_cast<std::int64_t>(std::filesystem::file_size(path)));
    EXPECT_EQ(std::string(json["statistics"]["视频tags"].GetString()), std::to_string(video));
    EXPECT_EQ(std::string(json["statistics"]["音频tags"].GetString()), std::to_string(audio));
    EXPECT_STREQ(json["metadata"]["videocodecid"].GetString(), "AVC");
    EXPECT_STREQ(json["metadata"]["audiocodecid"].GetString(), "AAC");
    EXPECT_STREQ(json["metadata"]["width"].GetString(), "176");
    // One interval fewer than the frames; the sequence headers are not among them.
    EXPECT_EQ(json["videoIntervals"].Size(), video - 2);
    EXPECT_EQ(json["audioIntervals"].Size(), audio - 2);
}

// FILE "-": the same analysis and check from a pipe and from a redirect, the file named "-".
TEST_F(FfmpegFileTest, StandardInputFromAPipeOrARedirect) {
    const std::vector<std::string> pipe{"sh", "-c", "cat -- \"$0\" | \"$@\"", path};
    const std::vector<std::string> redirect{"sh", "-c", "exec \"$@\" < \"$0\"", path};
    const std::string named = "\"file\":\"" + path + "\"";
    const auto asStandardInput = [&](std::string text) {
        const std::size_t at = text.find(named);
        if (at != std::string::npos) text.replace(at, named.size(), "\"file\":\"-\"");
        return text;
    };
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    for (const Case& c : {Case{{"--no-limit", "--json"}, 0}, Case{{}, 0}, Case{{"--check"}, 0},
                          Case{{"--check", "--json"}, 0}}) {
        std::vector<std::string> args = c.args;
        args.push_back(path);
        const RunResult direct = cli.run(args);
        ASSERT_EQ(direct.status, c.status) << direct.err;
        args.back() = "-";
        for (const std::vector<std::string>& wrapper : {pipe, redirect}) {
            SCOPED_TRACE(wrapper[2] + " " + ::testing::PrintToString(args));
            const RunResult fed = cli.runWrapped(wrapper, args);
            EXPECT_EQ(fed.status, c.status) << fed.err;
            EXPECT_EQ(fed.err, direct.err);
            EXPECT_EQ(fed.out, asStandardInput(direct.out));
        }
    }
    EXPECT_NE(cli.runWrapped(pipe, {"--json", "-"}).out.find("\"file\":\"-\""), std::string::npos);
    // The hex step reads the file again, which standard input cannot give, however it is fed.
    const RunResult hex = cli.runWrapped(redirect, {"--hex", "0", "-"});
    EXPECT_EQ(hex.status, 1);
    EXPECT_EQ(hex.out, "");
    EXPECT_EQ(hex.err,
              "vexlor-cli: - is not a regular file: --hex and --hex-all read the file a second "
              "time\n");
}

TEST_F(FfmpegFileTest, SideFilesAreWrittenBesideTheInput) {
    const RunResult result = cli.run({"--video-out", "--audio-out", path});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::filesystem::path video = cli.folder() / "made.264";
    const std::filesystem::path audio = cli.folder() / "made.pcm";
    ASSERT_TRUE(std::filesystem::exists(video));
    ASSERT_TRUE(std::filesystem::exists(audio));
    EXPECT_GT(std::filesystem::file_size(audio), 0u);
    std::ifstream in(video, std::ios::binary);
    char start[4] = {};
    in.read(start, 4);
    EXPECT_EQ(std::string(start, 4), std::string("\0\0\0\1", 4));

    // Without the two options nothing is written beside the input.
    std::filesystem::remove(video);
    std::filesystem::remove(audio);
    EXPECT_EQ(cli.run({path}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(video));
    EXPECT_FALSE(std::filesystem::exists(audio));
}

}  // namespace
}  // namespace clitest
