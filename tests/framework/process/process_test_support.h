#pragma once
// Shared pieces of the process tests: the helper child, a guard that ends every child a test
// starts, and the records of the "Process" logger.

#include "framework/logger/log_manager.h"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

namespace process_test {

inline const std::string kHelper = PROC_HELPER_PATH;

// A word no other test's child has on its command line, also across test processes run at
// the same time.
inline std::string uniqueTag() {
    static int counter = 0;
    return "t" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// Kills and reaps a child through a pidfd of its own, so that it never signals a process that
// got the same id later, also when the library has reaped the child already.
class ChildGuard {
public:
    explicit ChildGuard(std::uint32_t pid) {
        if (pid != 0) m_fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    }
    ~ChildGuard() {
        if (m_fd < 0) return;
        ::syscall(SYS_pidfd_send_signal, m_fd, SIGKILL, nullptr, 0);
        siginfo_t info{};
        while (::waitid(P_PIDFD, static_cast<id_t>(m_fd), &info, WEXITED) < 0 && errno == EINTR) {
        }
        ::close(m_fd);
    }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;

    int fd() const { return m_fd; }

    // True once the process has ended and been reaped by someone: no zombie is left.
    bool reaped() const {
        siginfo_t info{};
        return ::waitid(P_PIDFD, static_cast<id_t>(m_fd), &info, WEXITED | WNOHANG | WNOWAIT) < 0 &&
               errno == ECHILD;
    }

private:
    int m_fd = -1;
};

// Everything the logging manager writes, time stamps included.
class CapturedLog {
public:
    static CapturedLog& instance() {
        static CapturedLog* const log = new CapturedLog();
        return *log;
    }
    const std::string& text() const { return m_text; }
    void clear() { m_text.clear(); }

private:
    class Stream : public framework::logger::IWriteStream {
    public:
        explicit Stream(std::string& text) : m_text(text) {}
        void write(const char* text) override { m_text += text; }

    private:
        std::string& m_text;
    };

    CapturedLog() {
        auto entry = std::make_unique<framework::logger::LogStreamEntry>();
        entry->file = "STDOUT";
        entry->level = 6;
        entry->stream = std::make_unique<Stream>(m_text);
        framework::logger::LogManager::instance().addStream(std::move(entry));
    }

    std::string m_text;
};

// One record line of the "Process" logger at level 4.
inline std::string debugLine(const std::string& message) {
    return "[DEBUG] [Process] " + message + "\n";
}

}  // namespace process_test
