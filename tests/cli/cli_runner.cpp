#include "cli_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace clitest {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tagora-cli-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempFolder::write(const std::string& name,
                                        const flvtest::Bytes& contents) const {
    return write(name, std::string(contents.begin(), contents.end()));
}

std::filesystem::path TempFolder::write(const std::string& name,
                                        const std::string& contents) const {
    const std::filesystem::path file = m_path / name;
    std::ofstream(file, std::ios::binary).write(contents.data(), contents.size());
    return file;
}

StartedProgram::StartedProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::filesystem::path& workFolder,
                               const std::vector<std::string>& environment,
                               const std::vector<int>& closed)
    : m_outPath(workFolder / "child.out"), m_errPath(workFolder / "child.err") {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = environment;
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envpPointers = Pointers(envp);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    for (const int fd : closed) posix_spawn_file_actions_addclose(&actions, fd);
    posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
    const int spawned = program.find('/') == std::string::npos
                            ? posix_spawnp(&m_pid, program.c_str(), &actions, nullptr,
                                           argvPointers.data(), envpPointers.data())
                            : posix_spawn(&m_pid, program.c_str(), &actions, nullptr,
                                          argvPointers.data(), envpPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        m_pid = -1;
    }
}

StartedProgram::~StartedProgram() {
    if (m_pid > 0 && !m_reaped) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove(m_outPath, ignored);
    std::filesystem::remove(m_errPath, ignored);
}

bool StartedProgram::running() {
    if (m_pid <= 0 || m_reaped) return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
    m_reaped = true;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

void StartedProgram::signal(int signal) {
    if (running()) ::kill(m_pid, signal);
}

std::string StartedProgram::outSoFar() const {
    return ReadAll(m_outPath);
}

RunResult StartedProgram::Wait() {
    RunResult result;
    if (m_pid <= 0) return result;
    if (!m_reaped) {
        int status = 0;
        if (::waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status)) {
            m_status = WEXITSTATUS(status);
        }
        m_reaped = true;
    }
    result.status = m_status;
    result.out = ReadAll(m_outPath);
    result.err = ReadAll(m_errPath);
    return result;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workFolder,
                     const std::vector<std::string>& environment, const std::vector<int>& closed) {
    return StartedProgram(program, args, workFolder, environment, closed).Wait();
}

CliInstall::CliInstall() {
    std::filesystem::create_directory(programFolder());
    m_program = programFolder() / "vexlor-cli";
    std::filesystem::copy_file(VEXLOR_CLI_PATH, m_program);
}

void CliInstall::writeConfigureIni(const std::string& contents) const {
    std::ofstream(programFolder() / "configure.ini", std::ios::binary) << contents;
}

std::vector<std::string> CliInstall::environment(const std::vector<std::string>& extra) const {
    std::vector<std::string> all{"PATH=/usr/bin:/bin", "LANG=C", "HOME=" + folder().string()};
    for (const std::string& entry : extra) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(all, [&](const std::string& kept) { return kept.starts_with(name); });
        all.push_back(entry);
    }
    return all;
}

RunResult CliInstall::run(const std::vector<std::string>& args,
                          const std::vector<std::string>& extraEnvironment) const {
    return RunProgram(m_program.string(), args, folder(), environment(extraEnvironment));
}

StartedProgram CliInstall::start(const std::vector<std::string>& args) const {
    return StartedProgram(m_program.string(), args, folder(), environment({}));
}

RunResult CliInstall::runWrapped(const std::vector<std::string>& wrapper,
                                 const std::vector<std::string>& args,
                                 const std::vector<int>& closed) const {
    if (wrapper.empty()) {
        return RunProgram(m_program.string(), args, folder(), environment({}), closed);
    }
    std::vector<std::string> all(wrapper.begin() + 1, wrapper.end());
    all.push_back(m_program.string());
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(wrapper.front(), all, folder(), environment({}), closed);
}

bool HaveProgram(const std::string& program) {
    for (const char* folder : {"/usr/local/bin", "/usr/bin", "/bin"}) {
        if (access((std::string(folder) + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

RunResult MakeFfmpegFlv(const std::filesystem::path& path) {
    return RunProgram("ffmpeg", {"-v",         "error",
                                 "-f",         "lavfi",
                                 "-i",         "testsrc=size=176x144:rate=25",
                                 "-f",         "lavfi",
                                 "-i",         "sine=frequency=440:sample_rate=44100",
                                 "-t",         "2",
                                 "-c:v",       "libx264",
                                 "-preset",    "ultrafast",
                                 "-c:a",       "aac",
                                 "-b:a",       "64k",
                                 path.string()},
                      path.parent_path(), {"PATH=/usr/bin:/bin"});
}

RunResult MakeLongFfmpegFlv(const std::filesystem::path& path, int seconds, int sampleRate) {
    return RunProgram("ffmpeg", {"-v",      "error",
                                 "-f",      "lavfi",
                                 "-i",      "testsrc=size=32x32:rate=25",
                                 "-f",      "lavfi",
                                 "-i",      "sine=sample_rate=" + std::to_string(sampleRate),
                                 "-t",      std::to_string(seconds),
                                 "-c:v",    "libx264",
                                 "-preset", "ultrafast",
                                 "-g",      "250",
                                 "-c:a",    "aac",
                                 "-b:a",    "16k",
                                 "-f",      "flv",
                                 "-y",      path.string()},
                      path.parent_path(), {"PATH=/usr/bin:/bin"});
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string TagHex(const flvtest::Bytes& file, std::size_t begin, std::size_t end) {
    std::string text;
    for (std::size_t k = begin; k <= end; ++k) {
        char group[4];
        std::snprintf(group, sizeof group, "%02X", file[k]);
        if (k > begin) text += (k - begin) % 16 == 0 ? '\n' : ' ';
        text += group;
    }
    return text;
}

std::string HexLines(const flvtest::Bytes& file, std::size_t count) {
    std::string text;
    for (std::size_t k = 0; k < count; ++k) {
        char group[4];
        std::snprintf(group, sizeof group, "%02X", file[k]);
        text += group;
        text += (k % 16 == 15 || k + 1 == count) ? '\n' : ' ';
    }
    return text;
}

}  // namespace clitest
