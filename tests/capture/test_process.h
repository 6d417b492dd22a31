#pragma once
// Processes the capture tests start (nginx, ffmpeg, vexlor-cli): started without a shell, their
// output caught in files, waited for with a time limit and, when still running at the end,
// killed by their own id.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace capturetest {

// A folder of its own, removed with it. Its name holds a blank, so every path below it does.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

class TestProcess {
public:
    // Starts `program` (looked up in PATH when it holds no '/') with `args`, standard input
    // from /dev/null and standard output and error into `outputStem`.out and .err. The
    // environment is this process's unless one is given.
    TestProcess(const std::string& program, const std::vector<std::string>& args,
                const std::filesystem::path& outputStem,
                const std::optional<std::vector<std::string>>& environment = std::nullopt);
    // Kills the process by its id when it still runs, and reaps it.
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    bool running();
    void Signal(int signal);
    // The exit status (128 + the signal for a process ended by one) once it has ended within
    // `timeout`; nothing while it still runs.
    std::optional<int> WaitFor(std::chrono::milliseconds timeout);
    // Signal, then wait; SIGKILL when it is still there after `timeout`.
    std::optional<int> Stop(int signal, std::chrono::milliseconds timeout);

    std::string out() const;
    std::string err() const;

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
    std::filesystem::path m_outPath;
    std::filesystem::path m_errPath;
};

std::string ReadText(const std::filesystem::path& path);
std::vector<std::string> Lines(const std::string& text);

// Whether process `pid` is gone: no such process, a zombie, or another program by now.
bool ProcessGone(pid_t pid, const std::string& programName);

// Polls `condition` every 20 ms until it holds or `timeout` has passed.
template <class Condition>
bool WaitUntil(std::chrono::milliseconds timeout, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        struct timespec pause {
            0, 20'000'000
        };
        nanosleep(&pause, nullptr);
    }
}

}  // namespace capturetest
