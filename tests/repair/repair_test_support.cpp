#include "repair_test_support.h"

#include <gtest/gtest.h>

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

std::map<std::string, std::string> FlvmetaDump(const std::filesystem::path& path) {
    const clitest::RunResult run = clitest::RunProgram(
        "flvmeta", {"--dump", "--json", path.string()}, path.parent_path(), {"PATH=/usr/bin:/bin"});
    std::map<std::string, std::string> values;
    const std::regex pair("\"([A-Za-z]+)\":(true|false|-?[0-9.e+-]+|\"[^\"]*\")");
    for (std::sregex_iterator it(run.out.begin(), run.out.end(), pair), end; it != end; ++it) {
        values.emplace((*it)[1], (*it)[2]);
    }
    std::smatch match;
    if (std::regex_search(run.out, match, std::regex("\"times\":\\[([^\\]]*)\\]"))) {
        values["times"] = match[1];
    }
    if (std::regex_search(run.out, match, std::regex("\"filepositions\":\\[([^\\]]*)\\]"))) {
        values["filepositions"] = match[1];
    }
    return values;
}

std::vector<FileTag> ReadTags(const flvtest::Bytes& file) {
    std::vector<FileTag> tags;
    for (std::size_t at = 13; at + 15 <= file.size();) {
        const std::uint32_t size = (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        if (at + 15 + size > file.size()) break;
        const std::uint32_t ts = (std::uint32_t{file[at + 7]} << 24) | (file[at + 4] << 16) |
                                 (file[at + 5] << 8) | file[at + 6];
        const auto data = file.begin() + static_cast<std::ptrdiff_t>(at + 11);
        tags.push_back({at, file[at], ts, flvtest::Bytes(data, data + size)});
        at += 15 + size;
    }
    return tags;
}

flvtest::Bytes JoinTags(const flvtest::Bytes& file, const std::vector<FileTag>& tags) {
    flvtest::Bytes out(file.begin(), file.begin() + 13);
    for (const FileTag& tag : tags) {
        const flvtest::Bytes bytes = flvtest::Tag(tag.type, tag.data, tag.timestamp);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

std::filesystem::path Ffmpeg(const std::filesystem::path& path,
                             const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-v", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back(path.string());
    const clitest::RunResult run =
        clitest::RunProgram("ffmpeg", all, path.parent_path(), {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(run.status, 0) << run.err;
    return path;
}

}  // namespace repairtest
