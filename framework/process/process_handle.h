#pragma once
// How this module holds on to one process on Linux: a pidfd where the kernel offers one
// (Linux 5.3 and later), else the bare pid, watched with waitid(2) and kill(2).
//
// A pidfd keeps naming its process after the process has ended, so signals never reach a
// process that got the same id later. With the bare pid that holds only for children of ours
// that have not been reaped yet.

#include <boost/system/error_code.hpp>

#include <sys/types.h>

#include <cstdint>

namespace framework::process::detail {

// The exit code that means "still running", as the system reports it while a process lives.
inline constexpr std::uint32_t kStillActive = 259;

class ProcessHandle {
public:
    ProcessHandle() = default;
    ~ProcessHandle() { close(); }
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    // A child this process has just started and not yet reaped.
    static ProcessHandle adoptChild(pid_t pid);

    // Any process: fails with the system's error when it does not exist (ESRCH), when this
    // process may not signal it (EPERM) or when the id is not a valid process id (EINVAL).
    static boost::system::error_code open(std::uint32_t pid, ProcessHandle& handle);

    bool valid() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // kStillActive while the process runs, else its exit code: the code it passed to exit, or
    // 128 plus the signal that ended it. A child of ours is reaped here. Of other processes
    // Linux does not tell the exit code; it reads as 0.
    boost::system::error_code readExitCode(std::uint32_t& code);

    // Waits up to `ms` for the process to end, without reaping it; time_out of "logic" when it
    // still runs.
    boost::system::error_code waitForExit(std::uint32_t ms);

    // Sends SIGKILL; a child of ours is then reaped.
    boost::system::error_code terminate();

    // Closes the handle. A child of ours that still runs is reaped by a detached thread when it
    // ends, so closing never leaves a zombie behind and never ends the child.
    void release();

    // Closes the handle only; for processes already seen to have ended.
    void close();

    // Tests switch pidfds off to run the pid-only way on kernels that have them.
    static void setPidfdEnabled(bool enabled);

private:
    ProcessHandle(pid_t pid, int fd) : m_pid(pid), m_fd(fd) {}

    pid_t m_pid = 0;
    int m_fd = -1;
};

}  // namespace framework::process::detail
