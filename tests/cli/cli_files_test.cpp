// vexlor-cli with several FILEs: each file's report as its own run gives it, after a line naming
// the file (text) or as one JSON object a line, and the worst of the files' exit statuses.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace clitest {
namespace {

using namespace flvtest;

// `file` without its last `count` bytes.
Bytes Cut(Bytes file, std::size_t count) {
    file.resize(file.size() - count);
    return file;
}

// Two sound files and, between them, one cut inside its last tag.
struct ThreeFiles {
    explicit ThreeFiles(const CliInstall& cli)
        : sound(cli.write("sound.flv", MetadataFlv()).string()),
          cut(cli.write("cut.flv", Cut(MetadataFlv(), 5)).string()),
          small(cli.write("small.flv", OneTagFlv(8, 3)).string()) {}
    std::vector<std::string> all() const { return {sound, cut, small}; }

    std::string sound;
    std::string cut;
    std::string small;
};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct FormCase {
    const char* name;
    std::vector<std::string> options;
};

class SeveralFilesTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(SeveralFilesTest, EachReportAsItsOwnRunGivesIt) {
    CliInstall cli;
    const ThreeFiles files(cli);
    const std::vector<std::string>& options = GetParam().options;
    const bool json = std::find(options.begin(), options.end(), "--json") != options.end();

    std::string out;
    std::string err;
    for (const std::string& file : files.all()) {
        const RunResult alone = cli.run(Concat(options, {file}));
        EXPECT_EQ(alone.status, file == files.cut ? 2 : 0) << file << alone.err;
        if (!json) out += (file == files.sound ? "" : "\n") + ("==> " + file + " <==\n");
        out += alone.out;
        err += alone.err;
    }
    const RunResult together = cli.run(Concat(options, files.all()));
    EXPECT_EQ(together.status, 2);
    EXPECT_EQ(together.out, out);
    EXPECT_EQ(together.err, err);

    if (json) {
        // JSON Lines: one object a line, in the order given.
        const std::vector<std::string> lines = Lines(together.out);
        ASSERT_EQ(lines.size(), 3u) << together.out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            rapidjson::Document object;
            object.Parse(lines[i].c_str());
            ASSERT_TRUE(object.IsObject()) << lines[i];
            EXPECT_EQ(std::string(object["file"].GetString()), files.all()[i]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, SeveralFilesTest,
                         ::testing::Values(FormCase{"Analysis", {}},
                                           FormCase{"AnalysisJson", {"--json", "--no-limit"}},
                                           FormCase{"Check", {"--check"}},
                                           FormCase{"CheckJson", {"--check", "--json"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be analysed is the worst of all: it gives its heading and its reason and
// no report, and the files after it are still reported.
TEST(CliFiles, FileThatCannotBeOpenedIsTheWorst) {
    CliInstall cli;
    const ThreeFiles files(cli);
    const std::string missing = (cli.folder() / "absent.flv").string();
    const RunResult text = cli.run({"--check", files.cut, missing, files.sound});
    EXPECT_EQ(text.status, 1);
    const std::string around = "\n\n==> " + missing + " <==\n\n==> " + files.sound + " <==\n";
    EXPECT_NE(text.out.find(around), std::string::npos) << text.out;
    EXPECT_TRUE(text.out.ends_with(cli.run({"--check", files.sound}).out));
    EXPECT_NE(text.err.find("vexlor-cli: " + missing + ": No such file or directory\n"),
              std::string::npos);

    const RunResult json = cli.run({"--json", missing, files.sound});
    EXPECT_EQ(json.status, 1);
    const std::vector<std::string> lines = Lines(json.out);
    ASSERT_EQ(lines.size(), 1u) << json.out;
    EXPECT_NE(lines[0].find("\"file\":\"" + files.sound + "\""), std::string::npos);
}

}  // namespace
}  // namespace clitest
