#include "framework/process/spawn_child.h"

#include "framework/process/number_text.h"
#include "framework/process/ready_report.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

extern char** environ;

namespace framework::process::detail {
namespace {

boost::system::error_code systemError(int value) {
    return {value, boost::system::system_category()};
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

class FileActions {
public:
    FileActions() {
        m_error = posix_spawn_file_actions_init(&m_actions);
        m_initialised = m_error == 0;
    }
    ~FileActions() {
        if (m_initialised) posix_spawn_file_actions_destroy(&m_actions);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    void dup2(int from, int to) {
        if (m_error == 0) m_error = posix_spawn_file_actions_adddup2(&m_actions, from, to);
    }
    void openNull(int to) {
        if (m_error == 0) {
            m_error = posix_spawn_file_actions_addopen(&m_actions, to, "/dev/null", O_RDWR, 0);
        }
    }
    void closeFrom(int from) {
        if (m_error == 0) m_error = posix_spawn_file_actions_addclosefrom_np(&m_actions, from);
    }
    int error() const { return m_error; }
    const posix_spawn_file_actions_t* get() const { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions{};
    int m_error = 0;
    bool m_initialised = false;
};

class SpawnAttributes {
public:
    SpawnAttributes() {
        m_error = posix_spawnattr_init(&m_attributes);
        if (m_error != 0) return;
        m_initialised = true;
        // A fresh program gets an empty signal mask and default handling of every signal,
        // whatever this process blocks or ignores (an ignored SIGPIPE would otherwise carry on
        // into the child).
        sigset_t signals;
        sigemptyset(&signals);
        m_error = posix_spawnattr_setsigmask(&m_attributes, &signals);
        sigfillset(&signals);
        if (m_error == 0) m_error = posix_spawnattr_setsigdefault(&m_attributes, &signals);
        if (m_error == 0) {
            m_error = posix_spawnattr_setflags(&m_attributes,
                                               POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        }
    }
    ~SpawnAttributes() {
        if (m_initialised) posix_spawnattr_destroy(&m_attributes);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    int error() const { return m_error; }
    const posix_spawnattr_t* get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes{};
    int m_error = 0;
    bool m_initialised = false;
};

// Later children inherit the variable too, so it lives in this process's environment. The
// value never changes, so the environment is written only the first time, keeping setenv away
// from threads that may be reading the environment later on.
void publishParentId() {
    const std::string id = number_text(static_cast<std::uint64_t>(::getpid()));
    const char* current = std::getenv(kParentIdVariable);
    if (current == nullptr || id != current) ::setenv(kParentIdVariable, id.c_str(), 1);
}

// This process's environment for the child. The report pipe's variable is given to the child
// alone and never set here: it names a descriptor that only this one child holds.
std::vector<std::string> childEnvironment(bool wait) {
    const std::string waitPrefix = std::string(kWaitFileVariable) + "=";
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (std::string_view(*entry).starts_with(waitPrefix)) continue;
        entries.emplace_back(*entry);
    }
    if (wait) entries.push_back(waitPrefix + number_text(kWaitFileDescriptor));
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> list;
    list.reserve(texts.size() + 1);
    for (std::string& text : texts) list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

// A close-on-exec copy at `lowest` or above, so that moving descriptors into the child's slots
// 0 to 3 can never overwrite a source that is still to be moved.
int highCopy(int fd, int lowest) {
    return ::fcntl(fd, F_DUPFD_CLOEXEC, lowest);
}

// Where each of the child's descriptors 0 to 3 comes from: a close-on-exec copy, or -1 for
// /dev/null (slot 3 only with options.wait).
struct ChildSlots {
    std::array<int, 3> standard{-1, -1, -1};
    int waitFile = -1;
};

// Tells the parent why the child could not be started, and ends the child.
[[noreturn]] void failInChild(int errorPipe, int error) {
    while (::write(errorPipe, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// The child's side of forkAndExec: only async-signal-safe calls, as the parent has threads.
[[noreturn]] void execInChild(const char* program, char** argv, char** envp,
                              const ChildSlots& slots, pid_t parent, int errorPipe) {
    const auto fail = [errorPipe](int error) { failInChild(errorPipe, error); };
    // Default handling of every signal and an empty mask, as posix_spawn gives them.
    sigset_t signals;
    sigfillset(&signals);
    ::sigprocmask(SIG_SETMASK, &signals, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &standard, nullptr);
    sigemptyset(&signals);
    ::sigprocmask(SIG_SETMASK, &signals, nullptr);

    for (int slot = 0; slot < 3; ++slot) {
        int from = slots.standard[static_cast<std::size_t>(slot)];
        if (from < 0) {
            // Not close-on-exec: it may open at `slot` itself, where dup2 changes nothing.
            from = ::open("/dev/null", O_RDWR);
            if (from < 0) fail(errno);
        }
        if (::dup2(from, slot) < 0) fail(errno);
    }
    if (slots.waitFile >= 0 && ::dup2(slots.waitFile, kWaitFileDescriptor) < 0) fail(errno);
    // Marked rather than closed, so that the error pipe stays open until the exec.
    const unsigned first = slots.waitFile >= 0 ? kWaitFileDescriptor + 1 : 3;
    if (::close_range(first, ~0U, CLOSE_RANGE_CLOEXEC) != 0) fail(errno);

    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) fail(errno);
    // The parent may have died before the signal was set.
    if (::getppid() != parent) ::_exit(127);
    ::execvpe(program, argv, envp);
    failInChild(errorPipe, errno);
}

// posix_spawnp's work done by hand, for a child with a parent-death signal: 0 or the errno of
// what failed, the exec's included (reported through a close-on-exec pipe).
int forkAndExec(const std::string& program, char** argv, char** envp, const ChildSlots& slots,
                pid_t& pid) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
    Descriptor readEnd(ends[0]);
    // Above the child's slots 0 to 3, which the child fills before it reports.
    Descriptor writeEnd(highCopy(ends[1], kWaitFileDescriptor + 1));
    const int copyError = errno;
    ::close(ends[1]);
    if (writeEnd.get() < 0) return copyError;
    const pid_t parent = ::getpid();
    pid = ::fork();
    if (pid < 0) return errno;
    if (pid == 0) execInChild(program.c_str(), argv, envp, slots, parent, writeEnd.get());
    writeEnd.reset();
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(readEnd.get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof error)) return 0;
    // The exec failed: the child has ended and is reaped here, as posix_spawnp does.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return error;
}

}  // namespace

boost::system::error_code spawnChild(const std::string& program, const ProcessOptions& options,
                                     SpawnedChild& child) {
    publishParentId();

    // Slots 0, 1 and 2 in the child.
    const std::array<int, 3> wanted = {options.stdinFd, options.stdoutFd, options.stderrFd};
    std::array<Descriptor, 3> sources;
    for (std::size_t slot = 0; slot < wanted.size(); ++slot) {
        if (wanted[slot] == -1) continue;
        sources[slot].reset(highCopy(wanted[slot], 3));
        // A descriptor that is not open counts as none.
        if (sources[slot].get() < 0 && errno != EBADF) return systemError(errno);
    }

    Descriptor readEnd;
    Descriptor writeEnd;
    if (options.wait) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return systemError(errno);
        readEnd.reset(ends[0]);
        writeEnd.reset(highCopy(ends[1], kWaitFileDescriptor + 1));
        const int copyError = errno;
        ::close(ends[1]);
        if (writeEnd.get() < 0) return systemError(copyError);
    }

    FileActions actions;
    for (std::size_t slot = 0; slot < sources.size(); ++slot) {
        const int to = static_cast<int>(slot);
        if (sources[slot].get() >= 0) {
            actions.dup2(sources[slot].get(), to);
        } else {
            // A child without standard descriptors would have the first file it opens become
            // its standard output.
            actions.openNull(to);
        }
    }
    if (options.wait) actions.dup2(writeEnd.get(), kWaitFileDescriptor);
    // Nothing else of this process leaks into the child.
    actions.closeFrom(options.wait ? kWaitFileDescriptor + 1 : 3);
    if (actions.error() != 0) return systemError(actions.error());

    SpawnAttributes attributes;
    if (attributes.error() != 0) return systemError(attributes.error());

    std::vector<std::string> argumentTexts;
    argumentTexts.reserve(options.args.size() + 1);
    argumentTexts.push_back(program);
    argumentTexts.insert(argumentTexts.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv = pointers(argumentTexts);
    std::vector<std::string> environmentTexts = childEnvironment(options.wait);
    std::vector<char*> envp = pointers(environmentTexts);

    pid_t pid = 0;
    int spawned = 0;
    if (options.endWithParent) {
        ChildSlots slots;
        for (std::size_t slot = 0; slot < sources.size(); ++slot) {
            slots.standard[slot] = sources[slot].get();
        }
        if (options.wait) slots.waitFile = writeEnd.get();
        spawned = forkAndExec(program, argv.data(), envp.data(), slots, pid);
    } else {
        spawned = ::posix_spawnp(&pid, program.c_str(), actions.get(), attributes.get(),
                                 argv.data(), envp.data());
    }
    for (Descriptor& source : sources) source.reset();
    if (spawned != 0) return systemError(spawned);

    child.pid = pid;
    if (options.wait) {
        // Without our copy of the write end, a child that ends before reporting closes the pipe
        // and the read returns at once instead of waiting for the whole time-out.
        writeEnd.reset();
        child.ready = read_ready_report(readEnd.get(), kReadyWaitMs);
    }
    return {};
}

}  // namespace framework::process::detail
