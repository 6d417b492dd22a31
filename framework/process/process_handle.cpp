#include "framework/process/process_handle.h"

#include "framework/system/logic_error.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <system_error>
#include <thread>
#include <utility>

namespace framework::process::detail {
namespace {

std::atomic<bool> pidfdEnabled{true};

boost::system::error_code lastError() {
    return {errno, boost::system::system_category()};
}

int pidfdOpen(pid_t pid) {
    if (!pidfdEnabled.load(std::memory_order_relaxed)) {
        errno = ENOSYS;
        return -1;
    }
#ifdef SYS_pidfd_open
    // The descriptor comes with close-on-exec set.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

int pidfdSendSignal(int fd, int signal) {
#ifdef SYS_pidfd_send_signal
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0));
#else
    (void)fd;
    (void)signal;
    errno = ENOSYS;
    return -1;
#endif
}

// waitid on the pidfd when there is one; Linux 5.3 has pidfds but waitid learnt P_PIDFD only
// in 5.4, and the pid of an unreaped child is as good.
int waitChild(pid_t pid, int fd, siginfo_t& info, int options) {
    int result;
    do {
        info = {};
        result = fd >= 0 ? ::waitid(P_PIDFD, static_cast<id_t>(fd), &info, options) : -1;
        if (fd < 0 || (result < 0 && errno == EINVAL)) {
            info = {};
            result = ::waitid(P_PID, static_cast<id_t>(pid), &info, options);
        }
    } while (result < 0 && errno == EINTR);
    return result;
}

std::uint32_t exitCodeOf(const siginfo_t& info) {
    if (info.si_code == CLD_EXITED) return static_cast<std::uint32_t>(info.si_status) & 0xFF;
    return 128u + static_cast<std::uint32_t>(info.si_status);
}

void reapBlocking(pid_t pid, int fd) {
    siginfo_t info;
    waitChild(pid, fd, info, WEXITED);
}

// For processes that are not our children: whether they have ended.
boost::system::error_code endedFromOutside(pid_t pid, int fd, bool& ended) {
    if (fd >= 0) {
        pollfd watch{fd, POLLIN, 0};
        int ready;
        do {
            ready = ::poll(&watch, 1, 0);
        } while (ready < 0 && errno == EINTR);
        if (ready < 0) return lastError();
        ended = ready > 0;
        return {};
    }
    if (::kill(pid, 0) == 0 || errno == EPERM) {
        ended = false;
    } else if (errno == ESRCH) {
        ended = true;
    } else {
        return lastError();
    }
    return {};
}

// Whether the process has ended, leaving a child of ours unreaped.
boost::system::error_code hasEnded(pid_t pid, int fd, bool& ended) {
    siginfo_t info;
    if (waitChild(pid, fd, info, WEXITED | WNOHANG | WNOWAIT) == 0) {
        ended = info.si_pid != 0;
        return {};
    }
    if (errno != ECHILD) return lastError();
    return endedFromOutside(pid, fd, ended);
}

}  // namespace

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : m_pid(std::exchange(other.m_pid, 0)), m_fd(std::exchange(other.m_fd, -1)) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
    if (this != &other) {
        close();
        m_pid = std::exchange(other.m_pid, 0);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

ProcessHandle ProcessHandle::adoptChild(pid_t pid) {
    // Without a pidfd the pid still names the child until it is reaped.
    return ProcessHandle(pid, pidfdOpen(pid));
}

boost::system::error_code ProcessHandle::open(std::uint32_t pid, ProcessHandle& handle) {
    // 0 and negative values would address process groups in kill(2).
    if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX)) {
        return {EINVAL, boost::system::system_category()};
    }
    const auto id = static_cast<pid_t>(pid);
    const int fd = pidfdOpen(id);
    if (fd < 0 && errno != ENOSYS) return lastError();
    // A pidfd is granted without any permission check; signalling needs one.
    const int probe = fd >= 0 ? pidfdSendSignal(fd, 0) : ::kill(id, 0);
    if (probe != 0) {
        const auto ec = lastError();
        if (fd >= 0) ::close(fd);
        return ec;
    }
    handle = ProcessHandle(id, fd);
    return {};
}

boost::system::error_code ProcessHandle::readExitCode(std::uint32_t& code) {
    siginfo_t info;
    if (waitChild(m_pid, m_fd, info, WEXITED | WNOHANG) == 0) {
        code = info.si_pid == 0 ? kStillActive : exitCodeOf(info);
        return {};
    }
    if (errno != ECHILD) return lastError();
    bool ended = false;
    if (auto ec = endedFromOutside(m_pid, m_fd, ended)) return ec;
    code = ended ? 0 : kStillActive;
    return {};
}

boost::system::error_code ProcessHandle::waitForExit(std::uint32_t ms) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(ms);
    const auto left = [&] {
        return std::max(milliseconds(0),
                        duration_cast<milliseconds>(deadline - steady_clock::now()));
    };
    const auto timeOut = [] {
        return system::logic_error::make_error_code(system::logic_error::time_out);
    };
    if (m_fd >= 0) {
        // The pidfd becomes readable when the process ends.
        pollfd watch{m_fd, POLLIN, 0};
        for (;;) {
            const milliseconds rest = left();
            const int ready = ::poll(
                &watch, 1, static_cast<int>(std::min<milliseconds::rep>(rest.count(), INT_MAX)));
            if (ready > 0) return {};
            if (ready < 0 && errno != EINTR) return lastError();
            if (ready == 0 && left() == milliseconds(0)) return timeOut();
        }
    }
    // Without a pidfd nothing can be waited on; look every few milliseconds.
    constexpr milliseconds kLookEvery(10);
    for (;;) {
        bool ended = false;
        if (auto ec = hasEnded(m_pid, m_fd, ended)) return ec;
        if (ended) return {};
        const milliseconds rest = left();
        if (rest == milliseconds(0)) return timeOut();
        std::this_thread::sleep_for(std::min(rest, kLookEvery));
    }
}

boost::system::error_code ProcessHandle::terminate() {
    const int sent = m_fd >= 0 ? pidfdSendSignal(m_fd, SIGKILL) : ::kill(m_pid, SIGKILL);
    if (sent != 0) return lastError();
    // SIGKILL cannot be caught, so a child of ours ends at once and is reaped here; for other
    // processes waitid fails at once with ECHILD.
    reapBlocking(m_pid, m_fd);
    return {};
}

void ProcessHandle::release() {
    if (!valid()) return;
    siginfo_t info;
    if (waitChild(m_pid, m_fd, info, WEXITED | WNOHANG) == 0 && info.si_pid == 0) {
        try {
            std::thread([pid = m_pid, fd = m_fd] {
                reapBlocking(pid, fd);
                if (fd >= 0) ::close(fd);
            }).detach();
            m_pid = 0;
            m_fd = -1;
            return;
        } catch (const std::system_error&) {
            // No thread to spare: the child stays a zombie once it ends.
        }
    }
    close();
}

void ProcessHandle::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_pid = 0;
}

void ProcessHandle::setPidfdEnabled(bool enabled) {
    pidfdEnabled.store(enabled, std::memory_order_relaxed);
}

}  // namespace framework::process::detail
