#include "capture/capture_watcher.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <utility>

#include "capture/format_file_size.h"

namespace capture {

namespace {

// Whether the child has ended, without reaping it: the stop sequence reaps it later, so the
// id cannot be reused meanwhile. A process that is no (longer a) child of ours counts as ended.
bool ToolHasEnded(pid_t pid) {
    siginfo_t info{};
    int result;
    do {
        info = {};
        result = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (result < 0 && errno == EINTR);
    if (result < 0) return true;
    return info.si_pid != 0;
}

}  // namespace

std::uint64_t CaptureFileSize(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || status.st_size < 0) return 0;
    return static_cast<std::uint64_t>(status.st_size);
}

CaptureWatcher::CaptureWatcher(std::string filePath, pid_t toolPid, Callbacks callbacks,
                               std::chrono::milliseconds interval)
    : CaptureWatcher(
          std::move(filePath), [toolPid] { return ToolHasEnded(toolPid); }, std::move(callbacks),
          interval) {}

CaptureWatcher::CaptureWatcher(std::string filePath, std::function<bool()> writerEnded,
                               Callbacks callbacks, std::chrono::milliseconds interval)
    : m_state(std::make_shared<State>()) {
    m_state->filePath = std::move(filePath);
    m_state->writerEnded = std::move(writerEnded);
    m_state->callbacks = std::move(callbacks);
    m_state->interval = interval;
    m_thread = std::thread([state = m_state] { WatchCaptureFile(state); });
}

CaptureWatcher::~CaptureWatcher() {
    Stop();
    Join();
}

void CaptureWatcher::Stop() {
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->captureStop = true;
    m_state->wake.notify_all();
}

void CaptureWatcher::Join() {
    if (m_thread.joinable()) m_thread.join();
}

void CaptureWatcher::Release() {
    if (m_thread.joinable()) m_thread.detach();
}

void CaptureWatcher::WatchCaptureFile(const std::shared_ptr<State>& state) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(state->lock);
            if (state->wake.wait_for(lock, state->interval, [&] { return state->captureStop; })) {
                return;
            }
        }
        // The end is looked at first, so that the size reported with it is the final one.
        const bool ended = state->writerEnded();
        const std::string captureSizeText = FormatFileSize(CaptureFileSize(state->filePath));

        std::lock_guard<std::mutex> guard(state->lock);
        if (state->captureStop) return;
        if (state->callbacks.onSizeText) state->callbacks.onSizeText(captureSizeText);
        if (ended) {
            if (state->callbacks.onToolEnded) state->callbacks.onToolEnded();
            return;
        }
    }
}

}  // namespace capture
