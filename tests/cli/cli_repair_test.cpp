// vexlor-cli --repair end to end: the report in both forms, the exit statuses, and what is left
// on disk when the output cannot be written or the process is killed while it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace clitest {
namespace {

namespace fs = std::filesystem;

flvtest::Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return flvtest::Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CliRepair, TextReportListsEveryChangeThenTheCountsAndTheFile) {
    CliInstall cli;
    flvtest::Bytes file = MetadataFlv();
    file[4] = 0x0D;  // a reserved bit of TypeFlags
    const fs::path input = cli.write("in.flv", file);
    const fs::path out = cli.folder() / "out.flv";
    const RunResult result = cli.run({"--repair", out.string(), input.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_GE(lines.size(), 3u) << result.out;
    const std::regex change("0x[0-9a-f]{8}: (error|warning|info) [EWI][0-9]{3}: .+");
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], change)) << lines[i];
    }
    EXPECT_NE(result.out.find("0x00000004: warning W107: "), std::string::npos) << result.out;
    EXPECT_TRUE(std::regex_match(lines[lines.size() - 2],
                                 std::regex("[0-9]+ change\\(s\\): [0-9]+ error\\(s\\), [0-9]+ "
                                            "warning\\(s\\) mended")))
        << lines[lines.size() - 2];
    EXPECT_EQ(lines.back(), "written: " + out.string());
    EXPECT_EQ(cli.run({"--check", out.string()}).status, 0);
}

TEST(CliRepair, NothingWrittenIsStatusOneWithTheReason) {
    CliInstall cli;
    flvtest::FileHeaderFields fields;
    fields.signature = "FLX";
    const fs::path notFlv = cli.write("not.flv", flvtest::Concat({flvtest::FileHeader(fields)}));
    const RunResult refused = cli.run({"--repair", "out.flv", "--json", notFlv.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("vexlor-cli: nothing written: "), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(cli.folder() / "out.flv"));

    const flvtest::Bytes original = MetadataFlv();
    const fs::path input = cli.write("in.flv", original);
    const RunResult itself = cli.run({"--repair", input.string(), input.string()});
    EXPECT_EQ(itself.status, 1);
    EXPECT_NE(itself.err.find("is the input file"), std::string::npos) << itself.err;
    EXPECT_EQ(ReadBytes(input), original);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--repair", "out.flv", "-"},
          std::vector<std::string>{"--split", input.string()},
          std::vector<std::string>{"--repair", "out.flv", "--check", input.string()},
          std::vector<std::string>{"--repair", "out.flv", "--resync", input.string()}}) {
        EXPECT_EQ(cli.run(args).status, 1) << args[0] << " " << args[1];
    }
}

// A file size limit stands in for a full disk: the write that fails is reported, and neither
// OUT nor a temporary file is left. Killed by the limit's signal, the process leaves no OUT.
TEST(CliRepair, AWriteThatFailsOrAKilledProcessLeavesNoOutput) {
    if (!HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is needed to make the file";
    CliInstall cli;
    const fs::path work = cli.folder() / "work";
    fs::create_directory(work);
    const fs::path input = work / "in.flv";
    ASSERT_EQ(MakeFfmpegFlv(input).status, 0);
    ASSERT_GT(fs::file_size(input), 40u * 512);
    const fs::path out = work / "out.flv";

    const RunResult full =
        cli.runWrapped({"sh", "-c", "trap '' XFSZ; ulimit -f 40; exec \"$0\" \"$@\""},
                       {"--repair", out.string(), input.string()});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("File too large"), std::string::npos) << full.err;
    EXPECT_EQ(Names(work), std::vector<std::string>{"in.flv"});

    const RunResult killed = cli.runWrapped({"sh", "-c", "ulimit -f 40; exec \"$0\" \"$@\""},
                                            {"--repair", out.string(), input.string()});
    EXPECT_NE(killed.status, 0);
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace clitest
