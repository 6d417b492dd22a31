/*
 * Starts programs with posix_spawn, waits for them with a time limit and collects their exit
 * status. The constructor sets m_pid, or leaves it at -1 when the spawn fails, and WaitFor() polls
 * for the end and keeps the status in m_status. Signal(), running(), Stop() and the destructor
 * rely on that pair: once m_status is set, the id may belong to another process and must not be
 * signalled.
 */
#include "test_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace capturetest {

namespace {

// The pointers lead into texts, which must outlive them and stay unchanged. The null at the end
// marks the end of the list for the spawn call.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tagora capture-XXXXXX").string();
    // mkdtemp() replaces the XXXXXX in place. On failure m_path stays empty and the destructor
    // removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

TestProcess::TestProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& outputStem,
                         const std::optional<std::vector<std::string>>& environment)
    : m_outPath(outputStem.string() + ".out"), m_errPath(outputStem.string() + ".err") {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<std::string> envp = environment.value_or(std::vector<std::string>{});
    std::vector<char*> envpPointers = Pointers(envp);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // An environment given as an empty list starts the program with no variables, while none given
    // passes on this process's own.
    char** env = environment ? envpPointers.data() : environ;
    pid_t pid = -1;
    const int spawned =
        program.find('/') == std::string::npos
            ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argvPointers.data(), env)
            : posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPointers.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) m_pid = pid;
}

TestProcess::~TestProcess() {
    if (started() && !m_status) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

bool TestProcess::running() {
    return started() && !WaitFor(std::chrono::milliseconds(0));
}

void TestProcess::Signal(int signal) {
    if (started() && !m_status) ::kill(m_pid, signal);
}

std::optional<int> TestProcess::WaitFor(std::chrono::milliseconds timeout) {
    if (!started()) return std::nullopt;
    // WaitUntil() tests the condition before the time, so a timeout of 0, as running() uses, is
    // one poll that also reaps an ended process.
    WaitUntil(timeout, [this] {
        if (m_status) return true;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
        // Exit code 3 stays 3; an end by SIGTERM, which is 15, gives 143.
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    });
    return m_status;
}

std::optional<int> TestProcess::Stop(int signal, std::chrono::milliseconds timeout) {
    Signal(signal);
    if (const std::optional<int> status = WaitFor(timeout)) return status;
    Signal(SIGKILL);
    return WaitFor(std::chrono::seconds(5));
}

std::string TestProcess::out() const {
    return ReadText(m_outPath);
}

std::string TestProcess::err() const {
    return ReadText(m_errPath);
}

// A file that cannot be opened gives an empty text, which ProcessGone() relies on for an id that
// no longer exists.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool ProcessGone(pid_t pid, const std::string& programName) {
    const std::string folder = "/proc/" + std::to_string(pid);
    const std::string stat = ReadText(folder + "/stat");
    if (stat.empty()) return true;
    // The state follows the closing parenthesis of the program name.
    const std::size_t close = stat.rfind(')');
    // In "12 (nginx) Z 1" the state stands two places after the parenthesis. The last parenthesis
    // is searched for because the name may hold one itself.
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z') {
        return true;
    }
    const std::string cmdline = ReadText(folder + "/cmdline");
    // The id may have been reused: a command line without programName is taken as another process.
    return cmdline.find(programName) == std::string::npos;
}

}  // namespace capturetest
