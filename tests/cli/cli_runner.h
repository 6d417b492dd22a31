#pragma once
// Runs vexlor-cli, and the tools the tests compare it with, as child processes with a fixed
// argument list and environment, and collects their exit status and output.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "flv_builder.h"

namespace clitest {

// A folder of its own for one test, removed with it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path write(const std::string& name, const flvtest::Bytes& contents) const;
    std::filesystem::path write(const std::string& name, const std::string& contents) const;

private:
    std::filesystem::path m_path;
};

struct RunResult {
    int status = -1;  // the exit status, -1 when the child did not exit normally
    std::string out;
    std::string err;
};

// `program` (looked up in PATH when it holds no '/') started with `args` in `workFolder`, with
// standard input from /dev/null and standard output and error caught in files there; the
// descriptors in `closed` (0, 1 or 2) are closed in the child instead. It runs while the test
// goes on, and is killed by its id if it still runs when this object goes.
class StartedProgram {
public:
    StartedProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& workFolder,
                   const std::vector<std::string>& environment,
                   const std::vector<int>& closed = {});
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool running();
    // Sends it `signal` (SIGTERM, SIGINT) by its id while it runs.
    void signal(int signal);
    // What it has written to its standard output so far.
    std::string outSoFar() const;
    // Waits for its end and collects its output.
    RunResult Wait();

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = -1;
    std::filesystem::path m_outPath;
    std::filesystem::path m_errPath;
};

// A StartedProgram, waited for.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workFolder,
                     const std::vector<std::string>& environment,
                     const std::vector<int>& closed = {});

// A copy of the built vexlor-cli in a folder of its own: its data folder ("Kestova/") and its
// "configure.ini" are then the test's own.
class CliInstall {
public:
    CliInstall();

    const std::filesystem::path& folder() const { return m_temp.path(); }
    std::filesystem::path programFolder() const { return m_temp.path() / "bin"; }
    void writeConfigureIni(const std::string& contents) const;
    // A file in the install's folder (beside bin/).
    std::filesystem::path write(const std::string& name, const flvtest::Bytes& contents) const {
        return m_temp.write(name, contents);
    }

    // Runs the copy with LANG=C, so the language is English unless asked otherwise; an entry of
    // `extraEnvironment` replaces the one of the same name (LANG=zh_CN.UTF-8).
    RunResult run(const std::vector<std::string>& args,
                  const std::vector<std::string>& extraEnvironment = {}) const;
    // The same, started and left running.
    StartedProgram start(const std::vector<std::string>& args) const;
    // The same through `wrapper`, a program with its arguments that runs the program named
    // after them (setpriv, prlimit), with the descriptors in `closed` closed.
    RunResult runWrapped(const std::vector<std::string>& wrapper,
                         const std::vector<std::string>& args,
                         const std::vector<int>& closed = {}) const;

private:
    std::vector<std::string> environment(const std::vector<std::string>& extra) const;

    TempFolder m_temp;
    std::filesystem::path m_program;
};

// Whether `program` can be found in PATH.
bool HaveProgram(const std::string& program);

// Two seconds of H.264 (176x144, 25 frames a second) and AAC made by ffmpeg at `path`.
RunResult MakeFfmpegFlv(const std::filesystem::path& path);
// `seconds` of tiny H.264 (32x32, 25 frames a second, a key frame every 10 s) and AAC at
// `sampleRate`, made by ffmpeg at `path`: a file of many small tags.
RunResult MakeLongFfmpegFlv(const std::filesystem::path& path, int seconds, int sampleRate);

// The lines of a text, without their line feeds.
std::vector<std::string> Lines(const std::string& text);

// The file's bytes as the hex view lays out one segment, and as Show all shows the lines.
std::string TagHex(const flvtest::Bytes& file, std::size_t begin, std::size_t end);
std::string HexLines(const flvtest::Bytes& file, std::size_t count);

}  // namespace clitest
