#include "framework/process/spawn_child.h"

#include "framework/process/number_text.h"
#include "framework/process/ready_report.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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
    const int spawned = ::posix_spawnp(&pid, program.c_str(), actions.get(), attributes.get(),
                                       argv.data(), envp.data());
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
