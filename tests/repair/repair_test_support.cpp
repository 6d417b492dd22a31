/*
 * Turns an FLV file on disk into values a test can compare, by two routes. CheckFile runs the
 * engine's parser and stream check inside the process, and Describe and HasCode work on the
 * findings it returns. The other functions start flvmeta, ffprobe or ffmpeg in the file's own
 * folder with a fixed PATH and read the verdict out of the captured text.
 */
#include "repair_test_support.h"

#include <regex>

#include "cli_runner.h"
#include "engine/flv_parser.h"
#include "engine_test_support.h"

namespace repairtest {

CheckedFile CheckFile(const std::filesystem::path& path, engine::CheckOptions options) {
    engine::FlvParser parser;
    engine::StreamCheck check(options);
    flvtest::RecordingListener listener;
    engine::ParseOptions parse;
    // Resync lets the walk go on behind damaged bytes, so findings from later tags are gathered
    // too. They are read after the parse, which fills the check through the pointer.
    parse.resync = true;
    parser.ParseFLVFile(path.string(), parse, listener, &check);
    return {check.findings(), check.errorCount()};
}

std::string Describe(const std::vector<engine::CheckFinding>& findings) {
    std::string text;
    for (const auto& f : findings) {
        text += std::string(f.code) + " @" + std::to_string(f.offset) + ": " + f.message + "\n";
    }
    return text;
}

bool HasCode(const std::vector<engine::CheckFinding>& findings, std::string_view code) {
    for (const auto& f : findings) {
        if (f.code == code) return true;
    }
    return false;
}

int FlvmetaErrors(const std::filesystem::path& path, std::string* output) {
    const clitest::RunResult run = clitest::RunProgram("flvmeta", {"--check", path.string()},
                                                       path.parent_path(), {"PATH=/usr/bin:/bin"});
    if (output != nullptr) *output = run.out + run.err;
    std::smatch match;
    const std::string text = run.out;
    // Standard output alone is searched, though the caller's text also holds standard error. "3
    // error(s)" gives 3.
    if (!std::regex_search(text, match, std::regex("(\\d+) error\\(s\\)"))) return -1;
    return std::stoi(match[1]);
}

bool FfprobeReads(const std::filesystem::path& path, std::string* why) {
    const clitest::RunResult run =
        clitest::RunProgram("ffprobe", {"-v", "error", "-show_streams", path.string()},
                            path.parent_path(), {"PATH=/usr/bin:/bin"});
    if (why != nullptr) *why = "status " + std::to_string(run.status) + ": " + run.err;
    // The fixtures' frames are not real pictures: only what the demuxer says counts.
    return run.status == 0 && run.err.find("[flv @") == std::string::npos &&
           run.out.find("[STREAM]") != std::string::npos;
}

std::vector<std::string> FrameMd5(const std::filesystem::path& path) {
    const clitest::RunResult run =
        clitest::RunProgram("ffmpeg", {"-v", "error", "-i", path.string(), "-f", "framemd5", "-"},
                            path.parent_path(), {"PATH=/usr/bin:/bin"});
    std::vector<std::string> frames;
    for (const std::string& line : clitest::Lines(run.out)) {
        // Lines starting with '#' are framemd5's header, not frames.
        if (!line.empty() && line[0] != '#') frames.push_back(line);
    }
    return frames;
}

}  // namespace repairtest
