// A child for the process tests. Runs its arguments as commands, left to right:
//   sleep MS             sleeps MS milliseconds
//   exit CODE            ends with that exit code
//   ready CATEGORY VALUE writes the ready report "CATEGORY:<number text of VALUE>"
//   report TEXT          writes TEXT as the ready report, as it is
//   env NAME             prints "NAME=value" ("NAME=(unset)") on standard output
//   fds                  prints "fds" and its open descriptors on standard output
//   tag WORD             nothing; makes a command line unique
//   child-ending-with-me starts "proc_helper sleep 60000" through the library with
//                        endWithParent and prints "child PID" on standard output
// Ends with 0 after the last command. The report goes to the descriptor named by
// FRAMEWORK_PROCESS_WAIT_FILE, decoded here on its own rather than with the library's code.

#include "framework/process/process.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

std::string numberText(std::uint64_t value) {
    std::string text;
    for (; value != 0; value /= 16) text.push_back(static_cast<char>('0' + value % 16));
    return text;
}

void writeReport(const std::string& report) {
    const char* named = std::getenv("FRAMEWORK_PROCESS_WAIT_FILE");
    if (named == nullptr) return;
    std::uint64_t fd = 0;
    for (std::string_view text(named); !text.empty(); text.remove_suffix(1)) {
        fd = fd * 16 + static_cast<std::uint64_t>(text.back() - '0');
    }
    if (::write(static_cast<int>(fd), report.data(), report.size()) < 0) std::exit(120);
    ::close(static_cast<int>(fd));
}

void printDescriptors() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) std::exit(121);
    std::vector<int> fds;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::atoi(entry->d_name);
        if (fd != ::dirfd(dir)) fds.push_back(fd);
    }
    ::closedir(dir);
    std::printf("fds");
    for (const int fd : fds) std::printf(" %d", fd);
    std::printf("\n");
}

void startChildEndingWithMe() {
    framework::process::ProcessOptions options;
    options.args = {"sleep", "60000"};
    options.endWithParent = true;
    boost::system::error_code ec;
    framework::process::Process child;
    child.create(std::filesystem::read_symlink("/proc/self/exe").string(), options, ec);
    if (ec) std::exit(123);
    std::printf("child %u\n", child.pid());
    std::fflush(stdout);
    // The handle goes, the child stays: it is to end with this process.
    child.close(ec);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& command = words[i];
        const auto next = [&]() -> std::string { return i + 1 < words.size() ? words[++i] : ""; };
        if (command == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoll(next())));
        } else if (command == "exit") {
            std::fflush(stdout);
            return std::stoi(next());
        } else if (command == "ready") {
            const std::string category = next();
            writeReport(category + ":" + numberText(std::stoull(next())));
        } else if (command == "report") {
            writeReport(next());
        } else if (command == "env") {
            const std::string name = next();
            const char* value = std::getenv(name.c_str());
            std::printf("%s=%s\n", name.c_str(), value != nullptr ? value : "(unset)");
        } else if (command == "fds") {
            printDescriptors();
        } else if (command == "child-ending-with-me") {
            startChildEndingWithMe();
        } else if (command == "tag") {
            next();
        } else {
            return 122;
        }
    }
    return 0;
}
