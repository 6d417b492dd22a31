// --tag ROW and the analysis JSON's per-tag numbers, against ffprobe's reading of the same file.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace clitest {
namespace {

rapidjson::Document ParseJson(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    return document;
}

std::map<std::string, std::string> Entries(const std::string& line) {
    std::map<std::string, std::string> entries;
    std::stringstream in(line);
    for (std::string entry; std::getline(in, entry, '|');) {
        const std::size_t equals = entry.find('=');
        if (equals != std::string::npos)
            entries[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return entries;
}

void ExpectInside(const rapidjson::Value& fields, std::int64_t begin, std::int64_t end) {
    for (const rapidjson::Value& field : fields.GetArray()) {
        const std::int64_t offset = field["offset"].GetInt64();
        const std::int64_t length = field["length"].GetInt64();
        EXPECT_GE(offset, begin) << field["name"].GetString();
        EXPECT_LE(offset + length, end) << field["name"].GetString();
        if (field.HasMember("fields")) ExpectInside(field["fields"], offset, offset + length);
    }
}

// flvmeta's JSON of a value against the dissection's field of it.
void ExpectSameValue(const rapidjson::Value& expected, const rapidjson::Value& field,
                     const std::string& path) {
    const rapidjson::Value& value = field["value"];
    if (expected.IsObject() || expected.IsArray()) {
        ASSERT_TRUE(field.HasMember("fields") || expected.Empty()) << path;
        std::map<std::string, const rapidjson::Value*> children;
        if (field.HasMember("fields")) {
            for (const rapidjson::Value& child : field["fields"].GetArray())
                children[child["name"].GetString()] = &child;
        }
        EXPECT_EQ(children.size(), expected.IsObject() ? expected.MemberCount() : expected.Size())
            << path;
        if (expected.IsObject()) {
            for (const auto& member : expected.GetObject()) {
                const std::string key = member.name.GetString();
                ASSERT_TRUE(children.count(key)) << path << "." << key;
                ExpectSameValue(member.value, *children[key], path + "." + key);
            }
        } else {
            for (rapidjson::SizeType i = 0; i < expected.Size(); ++i) {
                const std::string key = "[" + std::to_string(i) + "]";
                ASSERT_TRUE(children.count(key)) << path << key;
                ExpectSameValue(expected[i], *children[key], path + key);
            }
        }
    } else if (expected.IsNumber()) {
        ASSERT_TRUE(value.IsNumber()) << path;
        EXPECT_DOUBLE_EQ(value.GetDouble(), expected.GetDouble()) << path;
    } else if (expected.IsBool()) {
        ASSERT_TRUE(value.IsBool()) << path;
        EXPECT_EQ(value.GetBool(), expected.GetBool()) << path;
    } else if (expected.IsString() && std::string(field["text"].GetString()).starts_with("Date")) {
        // flvmeta writes a date as ISO 8601 text; the dissection keeps its milliseconds.
        EXPECT_TRUE(value.IsNumber()) << path;
    } else if (expected.IsString()) {
        ASSERT_TRUE(value.IsString()) << path;
        EXPECT_STREQ(value.GetString(), expected.GetString()) << path;
    }
}

class CliTagTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveProgram("ffmpeg") || !HaveProgram("ffprobe")) GTEST_SKIP() << "needs ffmpeg";
        file = cli.folder() / "b.flv";
        const RunResult made = RunProgram(
            "ffmpeg", {"-v",       "error",   "-f",   "lavfi", "-i", "testsrc=size=176x144:rate=25",
                       "-f",       "lavfi",   "-i",   "sine",  "-t", "2",
                       "-c:v",     "libx264", "-bf",  "3",     "-g", "25",
                       "-pix_fmt", "yuv420p", "-c:a", "aac",   "-y", file.string()},
            cli.folder(), {});
        ASSERT_EQ(made.status, 0) << made.err;
    }
    CliInstall cli;
    std::filesystem::path file;
};

TEST_F(CliTagTest, KeyFramesAndCompositionTimesOfTheJsonAgreeWithFfprobe) {
    const RunResult probe =
        RunProgram("ffprobe",
                   {"-v", "error", "-select_streams", "v", "-show_entries",
                    "packet=pts,dts,flags,pos", "-of", "compact=p=0", file.string()},
                   cli.folder(), {});
    ASSERT_EQ(probe.status, 0);
    std::map<std::int64_t, std::int64_t> ctsAt;
    std::size_t keyPackets = 0;
    for (const std::string& line : Lines(probe.out)) {
        std::map<std::string, std::string> p = Entries(line);
        if (p.count("pos") == 0) continue;
        ctsAt[std::stoll(p["pos"])] = std::stoll(p["pts"]) - std::stoll(p["dts"]);
        if (p["flags"].find('K') != std::string::npos) ++keyPackets;
    }
    const RunResult result = cli.run({"--json", "--no-limit", file.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const rapidjson::Document json = ParseJson(result.out);
    std::size_t keyFrames = 0, frames = 0;
    for (const rapidjson::Value& tag : json["tags"].GetArray()) {
        if (tag["tagType"].GetInt() != 9) continue;
        EXPECT_EQ(tag["codecId"].GetInt(), 7);
        if (tag["packetType"].GetInt() != 1) {
            EXPECT_FALSE(tag.HasMember("compositionTime"));
            continue;
        }
        ++frames;
        if (tag["frameType"].GetInt() == 1) ++keyFrames;
        EXPECT_EQ(tag["compositionTime"].GetInt64(), ctsAt[tag["begin"].GetInt64()]);
    }
    EXPECT_EQ(frames, ctsAt.size());
    EXPECT_EQ(keyFrames, keyPackets);
    // The sequence header reads "key frame" too, so the first byte alone counts one more.
    EXPECT_GT(keyFrames, 0u);
}

TEST_F(CliTagTest, TreeOfEveryRowLiesInsideItsTag) {
    const RunResult list = cli.run({"--json", file.string()});
    ASSERT_EQ(list.status, 0);
    const rapidjson::Document json = ParseJson(list.out);
    const rapidjson::SizeType rows = json["tags"].Size();
    for (rapidjson::SizeType row = 0; row < rows && row < 12; ++row) {
        const RunResult tag = cli.run({"--tag", std::to_string(row), "--json", file.string()});
        ASSERT_EQ(tag.status, 0) << tag.err;
        const rapidjson::Document tree = ParseJson(tag.out);
        ASSERT_FALSE(tree.HasParseError());
        EXPECT_EQ(tree["row"].GetInt(), static_cast<int>(row));
        EXPECT_EQ(tree["begin"].GetInt64(), json["tags"][row]["begin"].GetInt64());
        EXPECT_EQ(tree["end"].GetInt64(), json["tags"][row]["end"].GetInt64());
        ExpectInside(tree["fields"], tree["begin"].GetInt64(), tree["end"].GetInt64() + 1);
        EXPECT_STREQ(tree["fields"][0]["name"].GetString(), "TagHeader");
    }
    // The text form: the IDR slice of the first frame, with its offset and length.
    const RunResult text = cli.run({"--tag", "3", file.string()});
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("nal_unit_type: 5 (IDR slice)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("slice_type: 7 (I)"), std::string::npos) << text.out;
    // A row beyond the list is refused as --hex refuses it.
    const RunResult beyond = cli.run({"--tag", std::to_string(rows), file.string()});
    const RunResult hexBeyond = cli.run({"--hex", std::to_string(rows), file.string()});
    EXPECT_EQ(beyond.status, 1);
    EXPECT_EQ(beyond.err, hexBeyond.err);
    EXPECT_TRUE(beyond.out.empty());
}

TEST_F(CliTagTest, OnMetaDataAgreesWithFlvmetasDump) {
    if (!HaveProgram("flvmeta")) GTEST_SKIP() << "needs flvmeta";
    // flvmeta's own onMetaData, with keyframes, cue points and a date among its values.
    const std::filesystem::path updated = cli.folder() / "updated.flv";
    ASSERT_EQ(
        RunProgram("flvmeta", {"-U", file.string(), updated.string()}, cli.folder(), {}).status, 0);
    const RunResult dump = RunProgram("flvmeta", {"-D", "-j", updated.string()}, cli.folder(), {});
    ASSERT_EQ(dump.status, 0);
    const rapidjson::Document expected = ParseJson(dump.out);
    ASSERT_TRUE(expected.IsObject());
    const RunResult tag = cli.run({"--tag", "0", "--json", updated.string()});
    ASSERT_EQ(tag.status, 0) << tag.err;
    const rapidjson::Document tree = ParseJson(tag.out);
    const rapidjson::Value& values = tree["fields"][1]["fields"];
    ASSERT_EQ(values.Size(), 2u);
    EXPECT_STREQ(values[0]["value"].GetString(), "onMetaData");
    EXPECT_STREQ(values[1]["text"].GetString(), "ECMA array");
    ExpectSameValue(expected, values[1], "onMetaData");
    ExpectInside(tree["fields"], tree["begin"].GetInt64(), tree["end"].GetInt64() + 1);
}

}  // namespace
}  // namespace clitest
