// vexlor-cli -q: standard error without the texts that only say that all went well, with every
// failure and its reason, and the same reports on standard output.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace clitest {
namespace {

using namespace flvtest;

struct QuietCase {
    const char* name;
    std::vector<std::string> args;  // FILE is added last
};

class QuietTest : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietTest, SameReportWithoutFinish) {
    CliInstall cli;
    const auto file = cli.write("in.flv", MetadataFlv());
    std::vector<std::string> args = GetParam().args;
    args.push_back(file.string());
    const RunResult loud = cli.run(args);
    args.insert(args.begin(), "-q");
    const RunResult quiet = cli.run(args);
    EXPECT_EQ(loud.status, 0) << loud.err;
    EXPECT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, loud.out);
    EXPECT_FALSE(quiet.out.empty());
    EXPECT_EQ(quiet.err, "");
}

INSTANTIATE_TEST_SUITE_P(Forms, QuietTest,
                         ::testing::Values(QuietCase{"Analysis", {}},
                                           QuietCase{"Json", {"--json", "--lang", "zh"}},
                                           QuietCase{"Check", {"--check"}},
                                           QuietCase{"Hex", {"--hex", "2"}},
                                           QuietCase{"HexAll", {"--hex-all"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CliQuiet, FailuresAndTheirReasonsStay) {
    CliInstall cli;
    const std::string missing = (cli.folder() / "absent.flv").string();
    const RunResult absent = cli.run({"--quiet", missing});
    EXPECT_EQ(absent.status, 1);
    EXPECT_EQ(absent.err,
              "Failed to open file!\nvexlor-cli: " + missing + ": No such file or directory\n");

    Bytes cut = MetadataFlv();
    cut.resize(cut.size() - 3);
    const auto file = cli.write("cut.flv", cut);
    const RunResult loud = cli.run({"--json", file.string()});
    const RunResult quiet = cli.run({"--json", "-q", file.string()});
    EXPECT_EQ(quiet.status, 2);
    EXPECT_EQ(quiet.out, loud.out);
    // The same lines, "Finish!" left out.
    std::vector<std::string> expected;
    for (const std::string& line : Lines(loud.err)) {
        if (line != "Finish!") expected.push_back(line);
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(expected.back().starts_with("vexlor-cli: " + file.string() + ": a tag is cut"));
    EXPECT_EQ(Lines(quiet.err), expected);
}

}  // namespace
}  // namespace clitest
