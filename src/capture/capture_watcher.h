#pragma once
// The watcher of a running capture: on a thread of its own, every 500 ms, it reads the size of
// the output file, reports it as FormatFileSize text, and notices when the tool has ended by
// itself.
//
// The callbacks run on the watcher's thread and get copies; a window hands them on to its own
// thread (a queued call). They must not call back into the watcher. Once Stop() has returned no
// callback runs any more, so the watcher may then be joined, released or destroyed while the
// callbacks' targets still exist.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace capture {

inline constexpr std::chrono::milliseconds kWatchInterval{500};

// The size of the file, 0 when it does not exist (yet) or cannot be read.
std::uint64_t CaptureFileSize(const std::string& path);

class CaptureWatcher {
public:
    struct Callbacks {
        // The formatted size of the file, once per pass.
        std::function<void(std::string sizeText)> onSizeText;
        // The tool has ended by itself; called once, after the pass's size, as the last call.
        std::function<void()> onToolEnded;
    };

    // Starts the thread; the first report comes one interval later. `toolPid` is the running
    // child that writes the file; it must stay unreaped until the watcher has stopped.
    CaptureWatcher(std::string filePath, pid_t toolPid, Callbacks callbacks,
                   std::chrono::milliseconds interval = kWatchInterval);
    // The same for a writer that is not a child: `writerEnded` tells, on the watcher's thread,
    // whether it has ended by itself; what it looks at must outlive the watcher's thread.
    CaptureWatcher(std::string filePath, std::function<bool()> writerEnded, Callbacks callbacks,
                   std::chrono::milliseconds interval = kWatchInterval);
    // Stops, and joins unless released.
    ~CaptureWatcher();
    CaptureWatcher(const CaptureWatcher&) = delete;
    CaptureWatcher& operator=(const CaptureWatcher&) = delete;

    // Sets the stop flag and wakes the thread; waits only for a callback that is under way.
    void Stop();
    // Waits for the thread to end (Stop first, or after the tool has ended).
    void Join();
    // Lets the thread finish by itself; it holds on to its own state, never to this object.
    void Release();

private:
    struct State {
        std::string filePath;
        std::function<bool()> writerEnded;
        Callbacks callbacks;
        std::chrono::milliseconds interval{};
        std::mutex lock;  // guards captureStop and serialises the callbacks with Stop
        std::condition_variable wake;
        bool captureStop = false;
    };

    static void WatchCaptureFile(const std::shared_ptr<State>& state);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}  // namespace capture
