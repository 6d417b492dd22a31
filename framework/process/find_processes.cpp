/*
 * Lists running processes by reading /proc. find_processes gathers the numeric directory names,
 * keeps those whose executable name fits the program, and attaches the command-line words of each.
 * Those words come from rebuilding a single line and cutting it again, so they are not the
 * original argument boundaries.
 */
#include "framework/process/process_info.h"

#include "framework/process/command_line.h"
#include "framework/process/split.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <string_view>

namespace framework::process {
namespace {

std::string procPath(std::uint32_t pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

// The base name of the process's executable; false when it cannot be told (another user's
// process, a zombie, a kernel thread).
bool moduleBaseName(std::uint32_t pid, std::string& name) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(procPath(pid, "exe").c_str(), target, sizeof target);
    // readlink adds no terminator and cuts silently, so a result that fills the array may be
    // incomplete and is refused.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return false;
    std::string_view path(target, static_cast<std::size_t>(length));
    // The kernel marks an executable replaced on disk while it runs.
    constexpr std::string_view kDeleted = " (deleted)";
    if (path.ends_with(kDeleted)) path.remove_suffix(kDeleted.size());
    const std::size_t slash = path.rfind('/');
    name.assign(slash == std::string_view::npos ? path : path.substr(slash + 1));
    return !name.empty();
}

// Reads until end of file, since files under /proc do not report a usable size beforehand. An
// interrupted read is repeated; after another error, content may hold a part.
bool readWholeFile(const std::string& path, std::string& content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    content.clear();
    char block[4096];
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got > 0) {
            content.append(block, static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

// An empty program matches every process. On POSIX a path like /usr/bin/rtmpdump has no root name,
// so it is compared by stem: directory and last extension are ignored, and "tool.sh" matches
// "tool".
bool matches_program(const boost::filesystem::path& program, const std::string& moduleName) {
    if (program.empty()) return true;
    const boost::filesystem::path module(moduleName);
    if (program.has_root_name() && program.has_root_directory()) return program == module;
    return program.stem().string() == module.stem().string();
}

bool enable_debug_privilege() {
    return true;
}

bool read_command_line(std::uint32_t pid, std::vector<std::string>& words) {
    words.clear();
    enable_debug_privilege();
    std::string raw;
    if (!readWholeFile(procPath(pid, "cmdline"), raw) || raw.empty()) return false;
    // Each argument ends with a zero byte.
    std::vector<std::string> argv;
    // The explicit length 1 matters: built from the literal alone, the view would stop at the zero
    // byte and be empty.
    split(raw, argv, std::string_view("\0", 1));
    if (argv.empty()) return false;
    const std::string program = std::move(argv.front());
    argv.erase(argv.begin());
    std::vector<std::string> cut;
    // An argument holding "a b" is quoted by command_line and then cut into two words, "a and b",
    // each keeping its one quote mark.
    split(command_line(program, argv), cut, " ");
    for (std::string& word : cut) {
        // Empty words are dropped, such as the one before the leading blank of a quoted program.
        if (!word.empty()) words.push_back(std::move(word));
    }
    return true;
}

boost::system::error_code find_processes(const boost::filesystem::path& program,
                                         std::vector<ProcessInfo>& found) {
    found.clear();
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return {errno, boost::system::system_category()};
    std::vector<std::uint32_t> ids;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string_view name(entry->d_name);
        std::uint32_t pid = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
        // The whole name must be a number, which leaves out entries like "self" and values too
        // large for 32 bits.
        if (error == std::errc() && end == name.data() + name.size() && pid != 0) {
            ids.push_back(pid);
        }
    }
    ::closedir(proc);
    // Gives callers ascending ids, so one that takes the first match gets the lowest.
    std::sort(ids.begin(), ids.end());

    for (const std::uint32_t pid : ids) {
        ProcessInfo info;
        info.pid = pid;
        // A process may end after the listing; its reads then fail and it is skipped without
        // failing the search.
        if (!moduleBaseName(pid, info.name) || !matches_program(program, info.name)) continue;
        if (read_command_line(pid, info.args)) found.push_back(std::move(info));
    }
    return {};
}

}  // namespace framework::process
