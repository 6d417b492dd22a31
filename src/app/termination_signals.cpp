/*
 * Turns termination signals into bytes in a pipe. The constructor makes the pipe before it
 * installs the handler, which writes a signal's number for Wait to read back. The write end and
 * the previous actions are file-wide, so a second live object would overwrite them.
 */
#include "app/termination_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace app {

namespace {

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};

// Read by the handler, which may run on any thread.
volatile sig_atomic_t writeFd = -1;
std::array<struct sigaction, kSignals.size()> previous{};

extern "C" void OnTerminationSignal(int signal) {
    // write can change errno under the code that the signal interrupted.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal to act on.
    if (writeFd >= 0) (void)!::write(writeFd, &number, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals() {
    int ends[2];
    // Non-blocking, so the handler cannot hang on a full pipe.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_readFd = ends[0];
    writeFd = ends[1];
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &action, &previous[i]);
    }
}

TerminationSignals::~TerminationSignals() {
    if (m_readFd < 0) return;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], &previous[i], nullptr);
    }
    const int fd = writeFd;
    // Cleared before the close, so a handler that starts late skips the write.
    writeFd = -1;
    ::close(fd);
    ::close(m_readFd);
}

std::optional<int> TerminationSignals::Wait(std::chrono::milliseconds timeout) {
    if (m_readFd < 0) return std::nullopt;
    pollfd watch{m_readFd, POLLIN, 0};
    // SA_RESTART does not cover poll: a signal handled on this thread ends the wait with nothing,
    // and its byte stays for the next call.
    const int ready = ::poll(&watch, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) return std::nullopt;
    unsigned char number = 0;
    if (::read(m_readFd, &number, 1) != 1) return std::nullopt;
    return static_cast<int>(number);
}

}  // namespace app
