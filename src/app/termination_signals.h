#pragma once
// SIGINT, SIGTERM and SIGHUP as events instead of the program's sudden end, so that a running
// capture can stop its child first. While the object lives each such signal is written into a
// pipe: vexlor-cli waits on it, a window watches fd() (a QSocketNotifier) and closes.
//
// One object at a time, made and destroyed on one thread. The previous handling comes back
// when it goes; a signal that came meanwhile and was not taken is then dropped.

#include <chrono>
#include <optional>

namespace app {

class TerminationSignals {
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Readable once a signal has come; -1 when the pipe could not be made (the signals then
    // keep their previous handling).
    int fd() const { return m_readFd; }

    // Waits up to `timeout` for a signal and takes it: its number, or nothing.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

private:
    int m_readFd = -1;
};

}  // namespace app
