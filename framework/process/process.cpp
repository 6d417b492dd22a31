/*
 * Starts, takes over, polls and ends a single process. A State object exists exactly while a
 * process is held: create and attach refuse when there is one, and set it only after the system
 * step has succeeded. is_alive is where the real exit code is read, and status, timed_join and
 * kill all go through it first.
 */
#include "framework/process/process.h"

#include "framework/process/process_info.h"
#include "framework/process/process_log.h"
#include "framework/process/spawn_child.h"

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace framework::process {

struct Process::State {
    // Runs on close, on destruction and when another Process is moved onto this one, so all three
    // let go of the handle in the same way.
    ~State() { handle.release(); }

    bool alive = true;
    std::uint32_t pid = 0;
    std::uint32_t creatorPid = 0;
    detail::ProcessHandle handle;
    std::uint32_t exitCode = 0;
};

namespace {

using boost::system::error_code;

error_code processError(error::errors e) {
    return error::make_error_code(e);
}

}  // namespace

// Defaulted here rather than in the header because unique_ptr needs the complete State to delete
// it.
Process::Process() = default;
Process::~Process() = default;
Process::Process(Process&&) noexcept = default;
Process& Process::operator=(Process&&) noexcept = default;

std::uint32_t Process::pid() const {
    return m_state ? m_state->pid : 0;
}
std::uint32_t Process::creator_pid() const {
    return m_state ? m_state->creatorPid : 0;
}
std::uint32_t Process::exit_code() const {
    return m_state ? m_state->exitCode : 0;
}

error_code Process::open(const boost::filesystem::path& program, const ProcessOptions& options,
                         error_code& ec, bool attachFirst) {
    if (attachFirst) {
        // A code of value 0 tests false, so this returns on success and also on already_opened.
        // Any other outcome goes on to create, which overwrites ec.
        if (!attach(program, options, ec)) return ec;
        logger::writeLog(detail::processLog(), 4, "[open] ready create new child process.");
    }
    return create(program, options, ec);
}

error_code Process::create(const boost::filesystem::path& program, const ProcessOptions& options,
                           error_code& ec) {
    if (m_state) return ec = processError(error::already_opened);
    const std::string programText = program.string();
    detail::SpawnedChild child;
    ec = detail::spawnChild(programText, options, child);
    if (!ec) {
        auto state = std::make_unique<State>();
        state->pid = static_cast<std::uint32_t>(child.pid);
        state->creatorPid = static_cast<std::uint32_t>(::getpid());
        state->handle = detail::ProcessHandle::adoptChild(child.pid);
        // Set last, so a failed spawn leaves the object empty and pid() logs 0.
        m_state = std::move(state);
        ec = options.wait ? child.ready : error_code();
    }
    const std::string message = ec.message();
    logger::writeLog(detail::processLog(), 4, "create ", programText, " ", pid(), " ", message);
    return ec;
}

error_code Process::attach(const boost::filesystem::path& program, const ProcessOptions& options,
                           error_code& ec) {
    if (m_state) return ec = processError(error::already_opened);
    const std::string programText = program.string();
    std::vector<ProcessInfo> found;
    ec = find_processes(program, found);
    if (!ec) {
        std::vector<std::string> expected;
        expected.reserve(options.args.size() + 1);
        // The first word must equal the program text exactly: asking for "rtmpdump" does not match
        // a process started as "/usr/bin/rtmpdump", although find_processes lists it.
        expected.push_back(programText);
        expected.insert(expected.end(), options.args.begin(), options.args.end());
        for (const ProcessInfo& info : found) {
            if (info.args == expected) {
                // Just the first match is tried. If taking it over fails, m_state stays empty and
                // the error becomes not_opened below.
                attach(info.pid, ec);
                break;
            }
        }
        if (!m_state) ec = processError(error::not_opened);
    }
    const std::string message = ec.message();
    logger::writeLog(detail::processLog(), 4, "open ", programText, " ", pid(), " ", message);
    return ec;
}

error_code Process::attach(std::uint32_t pid, error_code& ec) {
    if (m_state) return ec = processError(error::already_opened);
    detail::ProcessHandle handle;
    ec = detail::ProcessHandle::open(pid, handle);
    if (ec) return ec;
    m_state = std::make_unique<State>();
    m_state->pid = pid;
    m_state->handle = std::move(handle);
    return ec;
}

bool Process::is_alive(error_code& ec) {
    if (!m_state) {
        ec = processError(error::not_opened);
        return false;
    }
    ec.clear();
    // Once the end is recorded the handle is closed, so later calls answer from the stored state.
    if (!m_state->alive) return false;
    std::uint32_t code = 0;
    // A failed read leaves alive unchanged, so the next call asks the system again.
    if (const error_code failed = m_state->handle.readExitCode(code)) {
        ec = failed;
        return false;
    }
    m_state->exitCode = code;
    m_state->alive = code == kStillActive;
    if (!m_state->alive) m_state->handle.close();
    return m_state->alive;
}

error_code Process::status(std::uint32_t /*reserved*/, error_code& ec) {
    is_alive(ec);
    return ec;
}

error_code Process::timed_join(std::uint32_t ms, error_code& ec) {
    if (!is_alive(ec)) return ec;
    if (const error_code waited = m_state->handle.waitForExit(ms)) return ec = waited;
    // Looks again after the wait to record the exit code; without this, exit_code() would still
    // give the running value.
    is_alive(ec);
    return ec;
}

error_code Process::kill(error_code& ec) {
    // A process that ended by itself keeps its own exit code instead of getting 99.
    if (!is_alive(ec)) return ec;
    ec = m_state->handle.terminate();
    m_state->handle.close();
    // Stored by hand, because with alive false is_alive no longer reads a code.
    m_state->exitCode = kKilledExitCode;
    m_state->alive = false;
    return ec;
}

error_code Process::close(error_code& ec) {
    m_state.reset();
    ec.clear();
    return ec;
}

}  // namespace framework::process
