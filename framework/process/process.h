#pragma once
// A child process: started, found and taken over, watched and ended.
//
//   framework::process::Process child;
//   framework::process::ProcessOptions options;
//   options.args = {"-o", "live.flv", "-r", url};
//   boost::system::error_code ec;
//   child.open("rtmpdump", options, ec, true);
//   ...
//   child.timed_join(200, ec);
//   child.kill(ec);
//   child.close(ec);
//
// Every operation writes its outcome into `ec` and returns it too: value 0 is success, in
// whatever category (already_opened of "process" is value 0). Failed system calls carry errno in
// the "system" category. Operations log on the "Process" logger.
//
// One object is used from one thread at a time. create changes the process-wide environment
// once (FRAMEWORK_PROCESS_PARENT_ID), so creations must not run on two threads at once.

#include "framework/process/process_handle.h"
#include "framework/process/process_options.h"
#include "framework/system/process_error.h"

#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <cstdint>
#include <memory>

namespace framework::process {

// The exit code kill records, whatever signal status the child really ends with.
inline constexpr std::uint32_t kKilledExitCode = 99;
using detail::kStillActive;

class Process {
public:
    using error_code = boost::system::error_code;

    Process();
    // As close: the handle goes, the child goes on running.
    ~Process();
    Process(Process&&) noexcept;
    Process& operator=(Process&&) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // With attachFirst: attach by path, and create only when that fails. Else create.
    error_code open(const boost::filesystem::path& program, const ProcessOptions& options,
                    error_code& ec, bool attachFirst);

    // Starts a new child from the argument vector (program, options.args), never through a
    // shell; a program without '/' is looked up in PATH. already_opened, and nothing else,
    // when a process is held. With options.wait the result is the child's ready report
    // (ready_report.h), and the child is held whatever the report says.
    error_code create(const boost::filesystem::path& program, const ProcessOptions& options,
                      error_code& ec);

    // Takes over a running process with the same program name and the same words on its
    // command line: the program text, then options.args. not_opened when none matches. As
    // words are cut at blanks, a process with an empty argument or an argument holding a
    // blank never matches.
    error_code attach(const boost::filesystem::path& program, const ProcessOptions& options,
                      error_code& ec);

    // Takes over the process with that id; the system's error when it does not exist or this
    // process may not signal it.
    error_code attach(std::uint32_t pid, error_code& ec);

    // Whether the process still runs; records its exit code once it has ended (and reaps it
    // when it is a child of ours). not_opened and false when nothing is held.
    bool is_alive(error_code& ec);

    // Refreshes the liveness as is_alive does; `reserved` is not used.
    error_code status(std::uint32_t reserved, error_code& ec);

    // Waits up to `ms` milliseconds for the process to end. time_out of "logic" when it still
    // runs then. Returns at once, with is_alive's outcome, when it has ended already.
    error_code timed_join(std::uint32_t ms, error_code& ec);

    // Ends the process with SIGKILL (a child of ours is reaped) and records exit code 99.
    // Value 0 of "system" at once when it has ended already.
    error_code kill(error_code& ec);

    // Drops the held process without ending it; always value 0 of "system". A child of ours
    // that still runs is reaped in the background once it ends.
    error_code close(error_code& ec);

    // The held state; 0 / false when nothing is held.
    bool is_open() const { return m_state != nullptr; }
    std::uint32_t pid() const;
    std::uint32_t creator_pid() const;  // this process's id when it created the child, else 0
    std::uint32_t exit_code() const;    // 259 while running (once looked at), 99 after kill

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace framework::process
