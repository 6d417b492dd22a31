// The capture commands with the real rtmpdump: against a closed port (the tool ends by itself)
// and against nginx's RTMP module with a live stream.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "capture/capture_controller.h"
#include "capture/capture_url.h"
#include "capture/format_file_size.h"
#include "capture/rtmpdump.h"
#include "engine_test_support.h"
#include "rtmp_server.h"
#include "test_process.h"

namespace {

using namespace std::chrono_literals;
using capture::CaptureController;
using capture::CaptureState;

// What the callbacks brought, as a window's queued calls would.
class Inbox {
public:
    CaptureController::Callbacks callbacks() {
        return {[this](std::uint64_t id, std::string text) {
                    std::lock_guard<std::mutex> guard(m_lock);
                    m_sizes.push_back({id, std::move(text)});
                    m_changed.notify_all();
                },
                [this](std::uint64_t id) {
                    std::lock_guard<std::mutex> guard(m_lock);
                    m_ended.push_back(id);
                    m_changed.notify_all();
                }};
    }
    bool WaitForSizes(std::size_t count, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return m_sizes.size() >= count; });
    }
    bool WaitForEnd(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return !m_ended.empty(); });
    }
    std::vector<std::pair<std::uint64_t, std::string>> sizes() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sizes;
    }
    std::vector<std::uint64_t> ended() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_ended;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::pair<std::uint64_t, std::string>> m_sizes;
    std::vector<std::uint64_t> m_ended;
};

std::string DataFolder(const capturetest::TempFolder& folder) {
    return (folder.path() / "Kestova").string() + "/";
}

void ExpectStopped(const capture::CaptureStep& step, const std::string& file) {
    ASSERT_TRUE(step.controls);
    EXPECT_TRUE(step.controls->pathBoxEnabled);
    EXPECT_TRUE(step.controls->startShown);
    EXPECT_FALSE(step.controls->stopShown);
    EXPECT_FALSE(step.controls->sizeLabelsShown) << "the last size stays as it is";
    EXPECT_EQ(step.controls->sizeText, capture::FormatFileSize(capture::CaptureFileSize(file)));
}

class InvalidUrlTest : public ::testing::TestWithParam<std::string> {};

TEST_P(InvalidUrlTest, MessageAndNothingElse) {
    capturetest::TempFolder folder;
    flvtest::LogCapture log;
    Inbox inbox;
    CaptureController controller(DataFolder(folder), inbox.callbacks());
    const capture::CaptureStep step = controller.Start(GetParam());
    EXPECT_EQ(step.message, capture::kInvalidUrlMessage);
    EXPECT_FALSE(step.controls);
    EXPECT_FALSE(step.captureFilePath);
    EXPECT_EQ(controller.state(), CaptureState::Idle);
    EXPECT_TRUE(controller.captureFilePath().empty());
    EXPECT_FALSE(log.contains("[DEBUG] [flvparse] [StartRtmpDump] entry"));
}

INSTANTIATE_TEST_SUITE_P(Urls, InvalidUrlTest,
                         ::testing::Values("RTMP://127.0.0.1/live/a", "rtmp://127.0.0.1/live/", "",
                                           "/tmp/a.flv"));

TEST(CaptureController, StopWhenNothingRunsChangesNothing) {
    capturetest::TempFolder folder;
    CaptureController controller(DataFolder(folder), {});
    EXPECT_FALSE(controller.Stop().controls);
    EXPECT_FALSE(controller.ToolEnded(1).controls);
    EXPECT_EQ(controller.state(), CaptureState::Idle);
}

TEST(CaptureController, ToolThatEndsByItselfReturnsToStoppedAndSaysSo) {
    capturetest::TempFolder folder;
    flvtest::LogCapture log;
    Inbox inbox;
    CaptureController controller(DataFolder(folder), inbox.callbacks());
    // Nothing listens there, so rtmpdump gives up at once.
    const std::string url =
        "rtmp://127.0.0.1:" + std::to_string(capturetest::FreeLoopbackPort()) + "/live/gone";
    const capture::CaptureStep start = controller.Start(url);
    EXPECT_TRUE(start.message.empty()) << start.message;
    ASSERT_TRUE(start.controls);
    EXPECT_FALSE(start.controls->pathBoxEnabled);
    EXPECT_FALSE(start.controls->startShown);
    EXPECT_TRUE(start.controls->stopShown);
    EXPECT_EQ(start.controls->sizeLabelsShown, true);
    EXPECT_EQ(start.controls->sizeText, "0B");
    const std::string file = DataFolder(folder) + "gone.flv";
    EXPECT_EQ(start.captureFilePath, file);
    EXPECT_EQ(controller.state(), CaptureState::Capturing);

    ASSERT_TRUE(inbox.WaitForEnd(10s));
    const std::uint64_t id = controller.captureId();
    EXPECT_EQ(inbox.ended(), std::vector<std::uint64_t>{id});
    ASSERT_FALSE(inbox.sizes().empty());
    EXPECT_EQ(inbox.sizes().back(), std::make_pair(id, std::string("0B")));

    const capture::CaptureStep ended = controller.ToolEnded(id);
    EXPECT_EQ(ended.message, capture::kToolEndedMessage);
    ExpectStopped(ended, file);
    EXPECT_EQ(controller.state(), CaptureState::Stopped);
    EXPECT_FALSE(controller.IsCurrentCapture(id));
    EXPECT_FALSE(controller.ToolEnded(id).controls) << "a second report is stale";
    EXPECT_EQ(controller.captureFilePath(), file);

    const std::vector<std::string> lines = log.lines();
    const std::vector<std::string> expected = {
        "[DEBUG] [flvparse] [StartRtmpDump] entry", "[DEBUG] [flvparse] [StartRtmpDump] open ok.",
        "[DEBUG] [flvparse] [stop] timed_join ok",  "[DEBUG] [flvparse] [stop] kill ok",
        "[DEBUG] [flvparse] [stop] close ok",
    };
    std::vector<std::string> flvparse;
    for (const std::string& line : lines) {
        if (line.find("[flvparse]") != std::string::npos) flvparse.push_back(line);
    }
    EXPECT_EQ(flvparse, expected);
}

TEST(CaptureController, StopEndsTheToolAndTheWatcherOfALiveCapture) {
    capturetest::TempFolder folder;
    capturetest::LiveStream live(folder.path());
    if (live.skipReason()) GTEST_SKIP() << *live.skipReason();
    ASSERT_TRUE(live.ready()) << live.failure();

    Inbox inbox;
    CaptureController controller(DataFolder(folder), inbox.callbacks());
    const capture::CaptureStep start = controller.Start(live.url());
    ASSERT_TRUE(start.controls) << start.message;
    const auto tool = static_cast<pid_t>(capture::rtmpdumpProcess()->pid());
    const std::uint64_t first = controller.captureId();
    const std::string file = DataFolder(folder) + "test.flv";
    ASSERT_TRUE(capturetest::WaitUntil(10s, [&] { return capture::CaptureFileSize(file) > 0; }));
    ASSERT_TRUE(inbox.WaitForSizes(3, 5s));

    const capture::CaptureStep stop = controller.Stop();
    ExpectStopped(stop, file);
    EXPECT_TRUE(stop.message.empty());
    EXPECT_TRUE(capturetest::ProcessGone(tool, "rtmpdump"));
    const std::size_t reported = inbox.sizes().size();
    EXPECT_TRUE(inbox.ended().empty());
    EXPECT_FALSE(controller.IsCurrentCapture(first));

    // A new start replaces the file, the tool and the watcher; closing ends them.
    const capture::CaptureStep again = controller.Start(live.url());
    ASSERT_TRUE(again.controls) << again.message;
    EXPECT_NE(controller.captureId(), first);
    const auto second = static_cast<pid_t>(capture::rtmpdumpProcess()->pid());
    EXPECT_NE(second, tool);
    ASSERT_TRUE(inbox.WaitForSizes(reported + 1, 5s));
    controller.Close();
    EXPECT_EQ(controller.state(), CaptureState::Stopped);
    EXPECT_TRUE(capturetest::ProcessGone(second, "rtmpdump"));
    const std::size_t afterClose = inbox.sizes().size();
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(inbox.sizes().size(), afterClose) << "no size after close";
    for (std::size_t i = 0; i < reported; ++i) EXPECT_EQ(inbox.sizes()[i].first, first);
}

}  // namespace
