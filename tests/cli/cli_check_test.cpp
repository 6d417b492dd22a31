// vexlor-cli --check: the text and JSON forms, the exit statuses, and --resync for the check
// and for the plain JSON analysis.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "cli_runner.h"

namespace clitest {
namespace {

using namespace flvtest;

// An audio-only file: the configuration at 13, frames at 32, 52 (its PreviousTagSize 7) and 72
// (its timestamp back from 23 to 10 ms).
Bytes FaultyFile() {
    Bytes frame = AacTag(1, {1, 2, 3}, 23);
    frame[frame.size() - 1] = 7;
    frame[frame.size() - 2] = 0;
    return Concat({FileHeader({.flags = 0x04}), AacTag(0, {0x12, 0x10}, 0), AacTag(1, {1, 2, 3}, 0),
                   frame, AacTag(1, {1, 2, 3}, 10)});
}

TEST(CliCheck, TextFormOneLinePerFindingThenTheCounts) {
    CliInstall cli;
    const auto path = cli.write("faulty.flv", Concat({FaultyFile(), {0xEE, 0xEE}}));
    const RunResult result = cli.run({"--check", path.string()});
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(result.out,
              "0x00000044: error E201: PreviousTagSize is 7, expected 11 + DataSize 5 = 16\n"
              "0x0000004c: error E301: audio timestamp goes back from 23 to 10 ms\n"
              "0x0000005c: warning W208: 2 bytes after the last tag, too few for a tag header\n"
              "2 error(s), 1 warning(s)\n");

    const auto clean =
        cli.write("clean.flv", Concat({FileHeader({.flags = 0x04}), AacTag(0, {0x12, 0x10}, 0),
                                       AacTag(1, {1, 2, 3}, 0), AacTag(1, {1, 2, 3}, 23)}));
    const RunResult ok = cli.run({"--check", clean.string()});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "0 error(s), 0 warning(s)\n");
}

TEST(CliCheck, JsonFormWithTagNullWhereNoTagApplies) {
    CliInstall cli;
    const auto path = cli.write("faulty.flv", Concat({FaultyFile(), {0xEE, 0xEE}}));
    const RunResult result = cli.run({"--check", "--json", path.string()});
    EXPECT_EQ(result.status, 2) << result.err;
    rapidjson::Document json;
    json.Parse(result.out.c_str());
    ASSERT_FALSE(json.HasParseError()) << result.out;
    std::vector<std::string> keys;
    for (auto m = json.MemberBegin(); m != json.MemberEnd(); ++m)
        keys.emplace_back(m->name.GetString());
    EXPECT_EQ(keys, (std::vector<std::string>{"file", "checks", "errors", "warnings"}));
    EXPECT_EQ(std::string(json["file"].GetString()), path.string());
    EXPECT_EQ(json["errors"].GetInt(), 2);
    EXPECT_EQ(json["warnings"].GetInt(), 1);
    const auto& checks = json["checks"];
    ASSERT_EQ(checks.Size(), 3u);
    std::vector<std::string> checkKeys;
    for (auto m = checks[0].MemberBegin(); m != checks[0].MemberEnd(); ++m) {
        checkKeys.emplace_back(m->name.GetString());
    }
    EXPECT_EQ(checkKeys, (std::vector<std::string>{"level", "code", "offset", "tag", "message"}));
    EXPECT_EQ(std::string(checks[1]["level"].GetString()), "error");
    EXPECT_EQ(std::string(checks[1]["code"].GetString()), "E301");
    EXPECT_EQ(checks[1]["offset"].GetInt64(), 76);
    EXPECT_EQ(checks[1]["tag"].GetInt(), 3);
    EXPECT_EQ(std::string(checks[1]["message"].GetString()),
              "audio timestamp goes back from 23 to 10 ms");
    EXPECT_EQ(std::string(checks[2]["level"].GetString()), "warning");
    EXPECT_TRUE(checks[2]["tag"].IsNull());
}

TEST(CliCheck, NothingToAnalyseAndUsage) {
    CliInstall cli;
    const RunResult missing = cli.run({"--check", (cli.folder() / "absent.flv").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err,
              "Failed to open file!\nvexlor-cli: " + (cli.folder() / "absent.flv").string() +
                  ": No such file or directory\n");
    const auto empty = cli.write("empty.flv", Bytes{});
    const RunResult nothing = cli.run({"--check", "--json", empty.string()});
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(nothing.err, "error: file size = 0\nvexlor-cli: " + empty.string() + ": is empty\n");

    for (const auto& [args, error] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--check", "--video-out", "a.flv"}, "--video-out does not go with --check"},
             {{"--check", "--hex", "1", "a.flv"}, "--hex does not go with --check"},
             {{"--jump-ms", "10", "a.flv"}, "--jump-ms does not go with the analysis"},
             {{"--check", "--jump-ms", "x", "a.flv"}, "--jump-ms takes a number of milliseconds"},
         }) {
        const RunResult refused = cli.run(args);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find(error), std::string::npos) << refused.err;
    }
    // The threshold of jumps is the option's.
    const auto jumpy =
        cli.write("jumpy.flv", Concat({FileHeader({.flags = 0x04}), AacTag(0, {0x12, 0x10}, 0),
                                       AacTag(1, {1}, 0), AacTag(1, {1}, 300)}));
    EXPECT_EQ(cli.run({"--check", jumpy.string()}).out, "0 error(s), 0 warning(s)\n");
    EXPECT_NE(cli.run({"--check", "--jump-ms", "200", jumpy.string()}).out.find("W302"),
              std::string::npos);
}

TEST(CliCheck, ResyncListsTheTagsAfterACorruptOne) {
    CliInstall cli;
    Bytes file = Concat({FileHeader({.flags = 0x04}), AacTag(0, {0x12, 0x10}, 0)});
    std::vector<std::int64_t> offsets;
    for (std::uint32_t i = 0; i < 6; ++i) {
        offsets.push_back(static_cast<std::int64_t>(file.size()));
        file = Concat({file, AacTag(1, {1, 2, 3}, 23 * i)});
    }
    file[static_cast<std::size_t>(offsets[2])] = 0x0B;  // an unknown tag type
    const auto path = cli.write("corrupt.flv", file);

    const RunResult plain = cli.run({"--no-limit", "--json", path.string()});
    EXPECT_EQ(plain.status, 2);
    rapidjson::Document stopped;
    stopped.Parse(plain.out.c_str());
    EXPECT_EQ(stopped["tags"].Size(), 3u);

    const RunResult resynced = cli.run({"--no-limit", "--json", "--resync", path.string()});
    EXPECT_EQ(resynced.status, 2);
    rapidjson::Document json;
    json.Parse(resynced.out.c_str());
    ASSERT_FALSE(json.HasParseError());
    const auto& tags = json["tags"];
    ASSERT_EQ(tags.Size(), 6u);
    EXPECT_EQ(tags[3]["begin"].GetInt64(), offsets[3]);
    EXPECT_EQ(tags[5]["begin"].GetInt64(), offsets[5]);
    EXPECT_EQ(json["segments"].Size(), 7u);

    const RunResult check = cli.run({"--check", "--resync", path.string()});
    EXPECT_EQ(check.status, 2);
    EXPECT_NE(check.out.find("error E205: unknown tag type 11"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("error E209: resync: 20 bytes skipped"), std::string::npos)
        << check.out;
    EXPECT_EQ(cli.run({"--check", path.string()}).out.find("E209"), std::string::npos);
}

}  // namespace
}  // namespace clitest
