// The watcher on its own: a file it does not own grows, a child of ours stands in for the tool.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "app/termination_signals.h"
#include "capture/capture_watcher.h"
#include "capture/format_file_size.h"
#include "test_process.h"

namespace {

using namespace std::chrono_literals;

// The C library's own variable, handed to the spawned child so that it runs with the environment
// of the test.
extern "C" char** environ;

// A child that sleeps until killed; killed and reaped at the end, after the watcher.
class StandIn {
public:
    StandIn() {
        char sleep[] = "sleep";
        char seconds[] = "30";
        char* argv[] = {sleep, seconds, nullptr};
        // posix_spawnp reports failure by its return value and may leave the pid unspecified, so
        // it is set back to -1, the value the destructor and the tests can recognise.
        if (posix_spawnp(&m_pid, "sleep", nullptr, nullptr, argv, environ) != 0) m_pid = -1;
    }
    ~StandIn() {
        // Covers a failed spawn and a child already reaped. The guard matters because kill with a
        // pid of -1 addresses every process the user may signal.
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        // The blocking wait after the kill removes the process entry, so no test leaves a zombie
        // behind.
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    pid_t pid() const { return m_pid; }
    // Ends it without reaping it, as a tool that has ended by itself.
    void End() { ::kill(m_pid, SIGKILL); }
    // Whether it had ended and was still there to be reaped.
    bool Reap() {
        int status = 0;
        // With WNOHANG, waitpid gives 0 for a child that still runs and -1 for one that somebody
        // else has reaped. Only our own pid means that it had ended and was left for us.
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
        // Once reaped, the number may be given to another process, so the destructor must not
        // signal it any more.
        m_pid = -1;
        return true;
    }

private:
    pid_t m_pid = -1;
};

// Collects what the watcher's thread reports and lets the test thread wait for it; every access
// takes m_lock. The callbacks keep a pointer to this object, so it has to outlive the watcher's
// reports, and the tests therefore declare it before the watcher.
class Reports {
public:
    capture::CaptureWatcher::Callbacks callbacks() {
        return {[this](std::string text) {
                    std::lock_guard<std::mutex> guard(m_lock);
                    m_texts.push_back(std::move(text));
                    m_changed.notify_all();
                },
                [this] {
                    std::lock_guard<std::mutex> guard(m_lock);
                    m_ended += 1;
                    // Notes how many texts had arrived when the end was reported. A text that came
                    // later would make texts().size() larger than this number.
                    m_endedAfter = m_texts.size();
                    m_changed.notify_all();
                }};
    }
    // Waits for at least `texts` reports. Those that arrived before the call count too, because
    // the condition is tested before sleeping.
    bool WaitFor(std::size_t texts, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return m_texts.size() >= texts; });
    }
    bool WaitForEnd(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return m_ended > 0; });
    }
    // Returns a copy, since the watcher may add to the list as soon as the lock is released.
    std::vector<std::string> texts() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_texts;
    }
    int ended() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_ended;
    }
    std::size_t endedAfter() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_endedAfter;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_texts;
    int m_ended = 0;
    std::size_t m_endedAfter = 0;
};

TEST(CaptureWatcher, ReportsZeroBeforeTheFileThenItsSize) {
    capturetest::TempFolder folder;
    StandIn tool;
    ASSERT_GT(tool.pid(), 0);
    const std::string file = (folder.path() / "live.flv").string();
    Reports reports;
    capture::CaptureWatcher watcher(file, tool.pid(), reports.callbacks(), 20ms);
    // Besides checking the first report, this makes sure that the list is not empty, which back()
    // in the waits below requires.
    ASSERT_TRUE(reports.WaitFor(1, 5s));
    EXPECT_EQ(reports.texts().front(), "0B");

    std::ofstream(file, std::ios::binary) << std::string(1500, 'x');
    // 1500 / 1024 is 1.46484, rounded to 1.465. The test waits for the text because the watcher
    // looks at the file only at intervals.
    ASSERT_TRUE(capturetest::WaitUntil(5s, [&] { return reports.texts().back() == "1.465KB"; }));
    // Sizes past 4 GB, as a sparse file holds them without the disk.
    std::filesystem::resize_file(file, 5368709120u);
    ASSERT_TRUE(capturetest::WaitUntil(5s, [&] { return reports.texts().back() == "5.000GB"; }));
    EXPECT_EQ(capture::CaptureFileSize(file), 5368709120u);
    // The child is still asleep, so a growing file alone must not count as the end of the tool.
    EXPECT_EQ(reports.ended(), 0);
}

TEST(CaptureWatcher, NoCallbackOnceStopHasReturned) {
    StandIn tool;
    Reports reports;
    capture::CaptureWatcher watcher("/nonexistent/live.flv", tool.pid(), reports.callbacks(), 1ms);
    // Three reports arrive although the file never exists, so the watcher repeats its text even
    // when nothing has changed.
    ASSERT_TRUE(reports.WaitFor(3, 5s));
    watcher.Stop();
    // Counted only after Stop has returned. The 50 ms that follow are many times the 1 ms
    // interval, so a watcher still running would have added texts.
    const std::size_t count = reports.texts().size();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(reports.texts().size(), count);
    watcher.Join();
}

TEST(CaptureWatcher, ReleasedWatcherOutlivesItsOwnerSafely) {
    StandIn tool;
    Reports reports;
    {
        capture::CaptureWatcher watcher("/nonexistent/live.flv", tool.pid(), reports.callbacks(),
                                        1ms);
        ASSERT_TRUE(reports.WaitFor(1, 5s));
        watcher.Stop();
        // Release comes after Stop and takes the place of Join: the watcher object is destroyed at
        // the end of this block, while `reports` and `tool` live on outside it.
        watcher.Release();
    }
    const std::size_t count = reports.texts().size();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(reports.texts().size(), count);
}

TEST(CaptureWatcher, ToolThatEndsByItselfIsReportedOnceAfterTheLastSize) {
    StandIn tool;
    Reports reports;
    capture::CaptureWatcher watcher("/nonexistent/live.flv", tool.pid(), reports.callbacks(), 20ms);
    ASSERT_TRUE(reports.WaitFor(1, 5s));
    // The killed child stays a zombie until it is reaped, so its pid still exists while the
    // watcher has to notice the end.
    tool.End();
    ASSERT_TRUE(reports.WaitForEnd(5s));
    watcher.Join();  // the thread ends by itself
    EXPECT_EQ(reports.ended(), 1);
    // Equal numbers mean that no size was reported after the end.
    EXPECT_EQ(reports.endedAfter(), reports.texts().size());
    // Not reaped by the watcher: the stop sequence still finds the child to reap.
    EXPECT_TRUE(tool.Reap());
}

TEST(TerminationSignals, SignalsBecomeEventsWhileTheObjectLives) {
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    {
        app::TerminationSignals signals;
        ASSERT_GE(signals.fd(), 0);
        // Nothing has been raised yet, so the wait must run out without a signal.
        EXPECT_FALSE(signals.Wait(10ms));
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            ::raise(signal);
            // Raising any of these would by default end the test process; here the signal has to
            // come back as the value of Wait.
            EXPECT_EQ(signals.Wait(1s), signal);
        }
        // Each signal is delivered once, so nothing may be left over after the loop.
        EXPECT_FALSE(signals.Wait(10ms));
    }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    // Once the object is gone, SIGTERM must have the handler it had before.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
