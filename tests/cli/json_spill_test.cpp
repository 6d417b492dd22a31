// The JSON report of a walk whose per-tag lists wait in temporary files is the report of a walk
// that keeps them in memory, byte for byte, on a file ffmpeg made.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "cli/cli_listener.h"
#include "cli/json_report.h"
#include "cli_runner.h"
#include "presentation/analysis_session.h"

namespace clitest {
namespace {

struct Report {
    std::string json;
    std::size_t spilledRows = 0;
    std::size_t spilledSegments = 0;
};

// As vexlor-cli --no-limit --json analyses and writes it, with `spill` as the lists' budget.
Report JsonReport(const std::string& path, const std::filesystem::path& out,
                  std::optional<std::size_t> spill) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    cli::CliListener listener(sink, true);
    presentation::AnalysisSession session(listener);
    presentation::StartOptions start;
    start.pathText = path;
    start.limitItems = false;
    start.hexLoading = presentation::HexLoading::Deferred;
    start.spillBeyondBlocks = spill;
    session.Start(start);
    std::FILE* file = std::fopen(out.c_str(), "w");
    EXPECT_TRUE(cli::WriteJsonReport(file, path, session, listener.messages()));
    std::fclose(file);
    std::fclose(sink);
    std::ifstream in(out, std::ios::binary);
    return {std::string(std::istreambuf_iterator<char>(in), {}), session.rows().spilledBlocks(),
            session.parser().segments().spilledBlocks()};
}

TEST(JsonSpill, ReportOfSpilledListsIsTheSame) {
    if (!HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is needed to make the file";
    TempFolder folder;
    // 5000 video and some 8600 audio tags: more than two blocks of rows and segments, and more
    // than one of each series of timestamps.
    const std::string path = (folder.path() / "long.flv").string();
    const RunResult made = MakeLongFfmpegFlv(path, 200, 44100);
    ASSERT_EQ(made.status, 0) << made.err;

    const Report kept = JsonReport(path, folder.path() / "kept.json", std::nullopt);
    const Report spilled = JsonReport(path, folder.path() / "spilled.json", 0);
    EXPECT_EQ(kept.spilledRows, 0u);
    EXPECT_GE(spilled.spilledRows, 3u);
    EXPECT_GE(spilled.spilledSegments, 3u);
    ASSERT_GT(kept.json.size(), 1'000'000u);
    EXPECT_TRUE(kept.json == spilled.json);
}

}  // namespace
}  // namespace clitest
