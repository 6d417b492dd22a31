#pragma once
// How a child is started.

#include <string>
#include <vector>

namespace framework::process {

struct ProcessOptions {
    // Arguments after the program path, in order; each element reaches the child as one
    // argument, blanks and empty texts included.
    std::vector<std::string> args;
    // Descriptors that become the child's standard output, input and error; -1 (or a descriptor
    // that is not open) gives the child /dev/null in that slot.
    int stdoutFd = -1;
    int stdinFd = -1;
    int stderrFd = -1;
    // Wait for the child's ready report after starting it (see ready_report.h).
    bool wait = false;
    // End the child with SIGTERM when this process dies, however it dies (SIGKILL included), so
    // that no child goes on writing with init as its parent. On Linux the signal follows the
    // death of the thread that started the child, so start such children from a thread that
    // lives as long as the program (the main thread). Started by fork and exec instead of
    // posix_spawn, which cannot set it.
    bool endWithParent = false;
};

}  // namespace framework::process
