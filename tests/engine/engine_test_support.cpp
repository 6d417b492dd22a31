/*
 * Gives the engine tests temporary folders, whole-file reading and writing, captured log lines and
 * a one-call analysis. The first capture sets up one log file for the process; each capture
 * remembers the file's size at its start and later reads from there. Analyse joins these pieces:
 * it writes the input, starts a capture, parses, and returns what the listener and the log
 * received.
 */
#include "engine_test_support.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "framework/configure/config_store.h"
#include "framework/logger/log_manager.h"

namespace flvtest {
namespace {

// The static's initializer runs once, so the folder, the exit handler and the logger are set up on
// the first call and later calls just return the path.
const std::string& LogFilePath() {
    static const std::string path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "engine-log-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern then holds the real name. The string is
        // static so that the captureless exit handler can reach it, and it is built before atexit
        // is called, so it is destroyed only after the handler has run.
        static std::string dir = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
        // Each test runs in a process of its own; its log folder goes when the process ends
        // (the manager keeps the file open, which Linux allows).
        if (!dir.empty()) {
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(dir, ignored);
            });
        }
        std::string file = (dir.empty() ? std::string("/tmp") : dir) + "/engine_tests.log";
        // The store stays alive for the whole run: the manager keeps its "Logger" module.
        auto* store = new framework::configure::ConfigStore(file + ".ini-absent");
        // The defaults must be in the store before loadConfig receives it.
        store->addDefault("Logger.numLogStream=1");
        store->addDefault("LogStream0.file=" + file);
        store->addDefault("LogStream0.level=6");
        store->addDefault("LogStream0.nbak=1");
        framework::logger::LogManager::instance().loadConfig(*store);
        return file;
    }();
    return path;
}

// Gives 0 when the size can't be read, for instance before the file exists, so a capture then
// starts at the beginning.
std::uintmax_t FileSize(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "engine-test-XXXXXX").string();
    char* dir = mkdtemp(pattern.data());
    m_path = dir != nullptr ? dir : pattern;
}

// Owner rights are given back first, so a folder that a test made read-only can still be emptied.
// The error_code overloads keep a failure from throwing out of the destructor.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Stream buffer iterators copy every byte, whitespace included. A file that can't be opened gives
// empty bytes.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

LogCapture::LogCapture() {
    m_start = FileSize(LogFilePath());
}

// Opens the file anew on each call, so a later call also returns records written in between.
std::vector<std::string> LogCapture::lines() const {
    std::ifstream in(LogFilePath(), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(m_start));
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        // A record group's first line begins with its time stamp "<....-..-.. ..:..:..>".
        if (!line.empty() && line[0] == '<') {
            // With the stamp's 19 characters between the brackets, '>' is at index 20 and 21
            // characters go. Without a '>' the line stays whole.
            auto close = line.find('>');
            if (close != std::string::npos) line.erase(0, close + 1);
        }
        out.push_back(line);
    }
    return out;
}

// Compares whole lines, not parts of them.
bool LogCapture::contains(const std::string& line) const {
    for (const std::string& l : lines()) {
        if (l == line) return true;
    }
    return false;
}

// The capture starts just before the parse, so earlier records stay out of the result. The parser
// belongs to the caller, who can inspect its state afterwards with the helpers below.
Analysis Analyse(engine::FlvParser& parser, const std::string& path, const Bytes& bytes,
                 engine::ParseOptions options) {
    WriteFile(path, bytes);
    Analysis analysis;
    LogCapture capture;
    parser.ParseFLVFile(path, options, analysis.listener);
    analysis.log = capture.lines();
    return analysis;
}

std::vector<engine::FlvSegPos> Segments(const engine::FlvParser& parser) {
    return {parser.segments().begin(), parser.segments().end()};
}
std::vector<std::uint32_t> VideoTimestamps(const engine::FlvParser& parser) {
    return {parser.state().videoTimestamps.begin(), parser.state().videoTimestamps.end()};
}
std::vector<std::uint32_t> AudioTimestamps(const engine::FlvParser& parser) {
    return {parser.state().audioTimestamps.begin(), parser.state().audioTimestamps.end()};
}

}  // namespace flvtest
