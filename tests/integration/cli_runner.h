#pragma once
// Runs vexlor-cli, and the tools the tests compare it with, as child processes with a fixed
// argument list and environment, and collects their exit status and output.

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

// Runs `program` (looked up in PATH when it holds no '/') with `args` in `workFolder`, with
// standard input from /dev/null and standard output and error caught in files there; the
// descriptors in `closed` (0, 1 or 2) are closed in the child instead.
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

    // Runs the copy with LANG=C, so the language is English unless asked otherwise.
    RunResult run(const std::vector<std::string>& args,
                  const std::vector<std::string>& extraEnvironment = {}) const;
    // The same through `wrapper`, a program with its arguments that runs the program named
    // after them (setpriv, prlimit), with the descriptors in `closed` closed.
    RunResult runWrapped(const std::vector<std::string>& wrapper,
                         const std::vector<std::string>& args,
                         const std::vector<int>& closed = {}) const;

private:
    TempFolder m_temp;
    std::filesystem::path m_program;
};

// Whether `program` can be found in PATH.
bool HaveProgram(const std::string& program);

// The lines of a text, without their line feeds.
std::vector<std::string> Lines(const std::string& text);

// The file's bytes as the hex view lays out one segment, and as Show all shows the lines.
std::string TagHex(const flvtest::Bytes& file, std::size_t begin, std::size_t end);
std::string HexLines(const flvtest::Bytes& file, std::size_t count);

}  // namespace clitest
