// The capture commands with the real rtmpdump: against a closed port (the tool ends by itself)
// and against nginx's RTMP module with a live stream; and over HTTP with libcurl against nginx
// and against ffmpeg serving a live FLV itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "capture/capture_controller.h"
#include "capture/capture_url.h"
#include "capture/format_file_size.h"
#include "capture/rtmpdump.h"
#include "engine/check/stream_check.h"
#include "engine_test_support.h"
#include "http_server.h"
#include "rtmp_server.h"
#include "script_server.h"
#include "test_process.h"

namespace {

using namespace std::chrono_literals;
using capture::CaptureController;
using capture::CaptureState;

// What the callbacks brought, as a window's queued calls would.
class Inbox {
public:
    // Fills the two callbacks by position: size first, end second. Both capture `this` and run on
    // the controller's threads, so an Inbox has to be declared before its controller and thus
    // outlive it.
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
    // `count` is the total since the Inbox was made, not the number of new sizes. To wait for one
    // more, pass the current count plus one. The predicate is checked first, so sizes that have
    // already arrived return at once.
    bool WaitForSizes(std::size_t count, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return m_sizes.size() >= count; });
    }
    // True as soon as any capture has reported its end. The list is never cleared, so a second
    // capture on the same Inbox could not be awaited this way after the first one had ended.
    bool WaitForEnd(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return !m_ended.empty(); });
    }
    // Returns a copy made under the lock, so the caller can look through it while the watcher goes
    // on adding. Each call is a new snapshot and may be longer than the last.
    std::vector<std::pair<std::uint64_t, std::string>> sizes() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sizes;
    }
    std::vector<std::uint64_t> ended() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_ended;
    }

private:
    // Guards both lists; each callback changes its list under it and then wakes the waiting test
    // through `m_changed`.
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Capture id and size text in order of arrival. The id tells a late size of an earlier capture
    // from one of the current capture.
    std::vector<std::pair<std::uint64_t, std::string>> m_sizes;
    std::vector<std::uint64_t> m_ended;
};

// Ends in a slash because the tests append file names to it as plain text: DataFolder(folder) +
// "gone.flv". It only forms the name and does not create the folder.
std::string DataFolder(const capturetest::TempFolder& folder) {
    return (folder.path() / "Kestova").string() + "/";
}

// The state of the controls after a capture that left a file, whether it was stopped or ended by
// itself. The expected size text is computed from the file now, so call this only once nothing
// writes to it any more.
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
    // Made before the controller, so that it sees whatever Start logs.
    flvtest::LogCapture log;
    Inbox inbox;
    CaptureController controller(DataFolder(folder), inbox.callbacks());
    const capture::CaptureStep step = controller.Start(GetParam());
    EXPECT_EQ(step.message, capture::kInvalidUrlMessage);
    EXPECT_FALSE(step.controls);
    EXPECT_FALSE(step.captureFilePath);
    EXPECT_EQ(controller.state(), CaptureState::Idle);
    EXPECT_TRUE(controller.captureFilePath().empty());
    // Not even the entry line may be logged, which shows that the URL is checked before the tool's
    // start routine is reached.
    EXPECT_FALSE(log.contains("[DEBUG] [flvparse] [StartRtmpDump] entry"));
}

// An upper-case scheme, a missing stream name, an empty text and a local path: each has to be
// refused without changing the controller.
INSTANTIATE_TEST_SUITE_P(Urls, InvalidUrlTest,
                         ::testing::Values("RTMP://127.0.0.1/live/a", "rtmp://127.0.0.1/live/", "",
                                           "/tmp/a.flv"));

TEST(CaptureController, StopWhenNothingRunsChangesNothing) {
    capturetest::TempFolder folder;
    // Empty callbacks are enough here, because nothing is started that could call them.
    CaptureController controller(DataFolder(folder), {});
    EXPECT_FALSE(controller.Stop().controls);
    // An end report for an id that was never given out is treated like a stale one: the step has
    // no controls, so a window would change nothing.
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
    EXPECT_EQ(ended.message, engine::ResourceString(engine::ids::kRtmpEnded));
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

// Follows two captures through one controller: the first ended by Stop, the second by Close. After
// each, the tool has to be gone and the watcher silent.
TEST(CaptureController, StopEndsTheToolAndTheWatcherOfALiveCapture) {
    capturetest::TempFolder folder;
    capturetest::LiveStream live(folder.path());
    if (live.skipReason()) GTEST_SKIP() << *live.skipReason();
    ASSERT_TRUE(live.ready()) << live.failure();

    Inbox inbox;
    CaptureController controller(DataFolder(folder), inbox.callbacks());
    const capture::CaptureStep start = controller.Start(live.url());
    ASSERT_TRUE(start.controls) << start.message;
    // Noted while the capture runs, as the process object stands for the current tool and gives
    // another id after the next Start.
    const auto tool = static_cast<pid_t>(capture::rtmpdumpProcess()->pid());
    const std::uint64_t first = controller.captureId();
    const std::string file = DataFolder(folder) + "test.flv";
    ASSERT_TRUE(capturetest::WaitUntil(10s, [&] { return capture::CaptureFileSize(file) > 0; }));
    ASSERT_TRUE(inbox.WaitForSizes(3, 5s));

    const capture::CaptureStep stop = controller.Stop();
    ExpectStopped(stop, file);
    // A stop the user asked for needs no message, unlike a tool that ends by itself.
    EXPECT_TRUE(stop.message.empty());
    EXPECT_TRUE(capturetest::ProcessGone(tool, "rtmpdump"));
    // Counted after Stop has returned, when the watcher should have ended. The number marks where
    // the sizes of the first capture end in the list.
    const std::size_t reported = inbox.sizes().size();
    // An end report is meant for a capture that ends by itself; a requested stop must not produce
    // one, or the window would handle the end twice.
    EXPECT_TRUE(inbox.ended().empty());
    EXPECT_FALSE(controller.IsCurrentCapture(first));

    // A new start replaces the file, the tool and the watcher; closing ends them.
    const capture::CaptureStep again = controller.Start(live.url());
    ASSERT_TRUE(again.controls) << again.message;
    // A new id for each capture is what allows reports of the old one to be recognised and
    // dropped.
    EXPECT_NE(controller.captureId(), first);
    const auto second = static_cast<pid_t>(capture::rtmpdumpProcess()->pid());
    EXPECT_NE(second, tool);
    // The Inbox still holds the first capture's sizes, so one more than `reported` proves that the
    // second watcher is at work.
    ASSERT_TRUE(inbox.WaitForSizes(reported + 1, 5s));
    controller.Close();
    EXPECT_EQ(controller.state(), CaptureState::Stopped);
    EXPECT_TRUE(capturetest::ProcessGone(second, "rtmpdump"));
    const std::size_t afterClose = inbox.sizes().size();
    // Longer than the watcher's interval of about 500 ms, so a watcher that still ran would very
    // likely add a size in this time.
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(inbox.sizes().size(), afterClose) << "no size after close";
    // No size of the first capture may carry another id, otherwise IsCurrentCapture could not sort
    // it out.
    for (std::size_t i = 0; i < reported; ++i) EXPECT_EQ(inbox.sizes()[i].first, first);
}

// HTTP-FLV: nginx answering as a CDN can, ffmpeg serving a live stream itself.

std::string FirstBytes(const std::string& file, std::size_t count) {
    // A file shorter than `count` gives what it has; substr from position 0 does not throw.
    return capturetest::ReadText(file).substr(0, count);
}

// One nginx for every failure case; its redirect points nowhere in particular.
class HttpFailureTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {
protected:
    // Runs once before the first case, so the eight cases share one nginx instead of each starting
    // its own. They can share it because each case has its own controller and data folder.
    static void SetUpTestSuite() {
        s_folder = new capturetest::TempFolder;
        s_server = new capturetest::HttpServer(s_folder->path(), "http://127.0.0.1:1/");
    }
    static void TearDownTestSuite() {
        // The server goes first, as it was given the folder's path to work in.
        delete s_server;
        delete s_folder;
    }
    // Checked for each case, so that without a usable server the cases are reported as skipped one
    // by one and a server that failed to start fails them with its reason.
    void SetUp() override {
        if (s_server->skipReason()) GTEST_SKIP() << *s_server->skipReason();
        ASSERT_TRUE(s_server->running()) << s_server->failure();
    }

    static capturetest::TempFolder* s_folder;
    static capturetest::HttpServer* s_server;
};

// Plain pointers, so that the objects' lifetime is set by the two suite functions and not by
// static initialisation and program exit.
capturetest::TempFolder* HttpFailureTest::s_folder = nullptr;
capturetest::HttpServer* HttpFailureTest::s_server = nullptr;

// Picks the name by position, since the parameters hold characters such as "/" and ":" that a test
// name may not contain. The array must stay in step with the list of cases below: a new case needs
// its name at the same place.
std::string HttpFailureName(
    const ::testing::TestParamInfo<std::pair<const char*, const char*>>& info) {
    static const char* const names[] = {"Forbidden",          "NotFound",
                                        "ServiceUnavailable", "NotFlv",
                                        "TooManyRedirects",   "UntrustedCertificate",
                                        "ConnectionRefused",  "NameNotResolved"};
    return names[info.index];
}

// The URL ("server:PATH" and "tls:PATH" on the server over http and https, "refused" on a port
// nothing listens on, or as it is) and a part of the reason the message must hold.
TEST_P(HttpFailureTest, OneMessageWithTheReasonAndIdleAgain) {
    const std::string where = GetParam().first;
    std::string url = where;
    if (where.starts_with("server:")) url = s_server->url(where.substr(7));
    if (where.starts_with("tls:")) url = s_server->httpsUrl(where.substr(4));
    if (where == "refused") {
        url = "http://127.0.0.1:" + std::to_string(capturetest::FreeLoopbackPort()) + "/live/x";
    }
    capturetest::TempFolder folder;
    flvtest::LogCapture log;
    Inbox inbox;
    CaptureController controller(DataFolder(folder), inbox.callbacks());
    const capture::CaptureStep start = controller.Start(url);
    ASSERT_TRUE(start.controls) << start.message;
    EXPECT_TRUE(start.message.empty()) << start.message;
    EXPECT_EQ(controller.state(), CaptureState::Capturing);
    const std::string file = *start.captureFilePath;

    ASSERT_TRUE(inbox.WaitForEnd(20s)) << url;
    const capture::CaptureStep ended = controller.ToolEnded(controller.captureId());
    EXPECT_TRUE(ended.message.starts_with(engine::ResourceString(engine::ids::kHttpFailed)))
        << ended.message;
    EXPECT_NE(ended.message.find(GetParam().second), std::string::npos) << ended.message;
    EXPECT_EQ(controller.state(), CaptureState::Idle);
    ASSERT_TRUE(ended.controls);
    EXPECT_TRUE(ended.controls->pathBoxEnabled);
    EXPECT_TRUE(ended.controls->startShown);
    EXPECT_FALSE(ended.controls->stopShown);
    EXPECT_EQ(ended.controls->sizeText, "0B");
    EXPECT_FALSE(std::filesystem::exists(file)) << "a file without an FLV header is not kept";
    EXPECT_TRUE(log.contains("[DEBUG] [flvparse] [StartHttpFlv] open ok."));
    const std::vector<std::string> lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("[ERROR] [flvparse] [stop] http failed: ");
    }));
}

// The second value is a part of the message, mostly libcurl's own wording or the HTTP status. The
// .invalid domain is reserved and never resolves, so the last case does not depend on a real host.
INSTANTIATE_TEST_SUITE_P(
    Answers, HttpFailureTest,
    ::testing::Values(std::make_pair("server:/forbidden.flv", "403"),
                      std::make_pair("server:/missing.flv", "404"),
                      std::make_pair("server:/broken.flv", "503"),
                      std::make_pair("server:/page.flv", capture::kNotFlvReason.data()),
                      std::make_pair("server:/loop.flv", "Maximum (10) redirects followed"),
                      // The system's store does not know the test's own certificate.
                      std::make_pair("tls:/static/clip.flv", "SSL certificate problem"),
                      std::make_pair("refused", "Couldn't connect to server"),
                      std::make_pair("http://tagora-capture-test.invalid/live/room.flv",
                                     "Could not resolve host: tagora-capture-test.invalid")),
    HttpFailureName);

// The parameter chooses the scheme: false for http, true for https.
class HttpStaticTest : public ::testing::TestWithParam<bool> {};

// A file served whole ends the capture by itself, over http and over https trusting the
// server's certificate through the CA file option: the capture is the file, byte for byte.
TEST_P(HttpStaticTest, EndsByItselfWithTheWholeFile) {
    const bool https = GetParam();
    capturetest::TempFolder folder;
    capturetest::HttpServer server(folder.path(), "http://127.0.0.1:1/");
    if (server.skipReason()) GTEST_SKIP() << *server.skipReason();
    ASSERT_TRUE(server.running()) << server.failure();

    Inbox inbox;
    CaptureController controller(DataFolder(folder), inbox.callbacks());
    if (https) controller.setHttpOptions({server.caFile().string()});
    const std::string url = https ? server.httpsUrl("/static/clip.flv?token=a%2Fb")
                                  : server.url("/static/clip.flv?token=a%2Fb");
    const capture::CaptureStep start = controller.Start(url);
    ASSERT_TRUE(start.controls) << start.message;
    const std::string file = DataFolder(folder) + "clip.flv";
    EXPECT_EQ(start.captureFilePath, file);

    ASSERT_TRUE(inbox.WaitForEnd(20s));
    const capture::CaptureStep ended = controller.ToolEnded(controller.captureId());
    EXPECT_EQ(ended.message, engine::ResourceString(engine::ids::kHttpEnded));
    ExpectStopped(ended, file);
    EXPECT_EQ(controller.state(), CaptureState::Stopped);
    EXPECT_EQ(capturetest::ReadText(file), capturetest::ReadText(server.staticFlv()));
    EXPECT_EQ(inbox.sizes().back().second,
              capture::FormatFileSize(std::filesystem::file_size(file)));
}

INSTANTIATE_TEST_SUITE_P(Schemes, HttpStaticTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

// A CDN's redirect to the live source: followed, the file grows as the stream comes, and stop
// ends the transfer and the watcher at once.
TEST(HttpCapture, RedirectToALiveStreamAndStop) {
    capturetest::TempFolder folder;
    capturetest::HttpFlvSource source(folder.path());
    ASSERT_TRUE(source.ready()) << source.failure();
    capturetest::HttpServer server(folder.path(), source.url());
    if (server.skipReason()) GTEST_SKIP() << *server.skipReason();
    ASSERT_TRUE(server.running()) << server.failure();

    flvtest::LogCapture log;
    Inbox inbox;
    CaptureController controller(DataFolder(folder), inbox.callbacks());
    const capture::CaptureStep start =
        controller.Start(server.url("/redirect/room.flv?sign=x&expires=1"));
    ASSERT_TRUE(start.controls) << start.message;
    EXPECT_EQ(controller.RunningMessage(), engine::ResourceString(engine::ids::kHttpRunning));
    const std::string file = DataFolder(folder) + "room.flv";
    EXPECT_EQ(controller.captureFilePath(), file);
    ASSERT_TRUE(
        capturetest::WaitUntil(15s, [&] { return capture::CaptureFileSize(file) > 20000; }));
    ASSERT_TRUE(inbox.WaitForSizes(2, 5s));
    const std::uint64_t grown = capture::CaptureFileSize(file);
    ASSERT_TRUE(
        capturetest::WaitUntil(15s, [&] { return capture::CaptureFileSize(file) > grown; }));

    const capture::CaptureStep stop = controller.Stop();
    EXPECT_TRUE(stop.message.empty()) << stop.message;
    ExpectStopped(stop, file);
    EXPECT_TRUE(inbox.ended().empty());
    EXPECT_EQ(FirstBytes(file, 3), "FLV");
    // The source sees its client go.
    EXPECT_TRUE(source.process().WaitFor(10s)) << "ffmpeg still sends";
    const std::size_t reported = inbox.sizes().size();
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(inbox.sizes().size(), reported) << "no size after stop";
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("[stop] http"), std::string::npos);
}

// Servers that accept and never send media: nothing at all, only the response headers, or only
// the 13 bytes of an FLV header (node-media-server for a stream nobody publishes). The capture
// fails once the setting's time has gone by without a byte, with libcurl's reason; a file left
// without an FLV header is removed.
struct NoMediaCase {
    const char* name;
    capturetest::ScriptServer::Answer answer;
    std::string body;
    bool fileKept;
};

class HttpNoMediaTest : public ::testing::TestWithParam<NoMediaCase> {};

TEST_P(HttpNoMediaTest, FailsAfterTheSettingsTimeWithTheReason) {
    const NoMediaCase& c = GetParam();
    capturetest::ScriptServer server({c.answer, c.body});
    ASSERT_TRUE(server.ready()) << server.failure();
    capturetest::TempFolder folder;
    Inbox inbox;
    CaptureController controller(DataFolder(folder), inbox.callbacks());
    capture::HttpOptions options;
    options.noMediaSeconds = 1;
    controller.setHttpOptions(options);
    const capture::CaptureStep start = controller.Start(server.url());
    ASSERT_TRUE(start.controls) << start.message;

    ASSERT_TRUE(inbox.WaitForEnd(30s)) << "still waiting for media";
    const capture::CaptureStep ended = controller.ToolEnded(controller.captureId());
    EXPECT_EQ(ended.message.rfind(engine::ResourceString(engine::ids::kHttpFailed), 0), 0u)
        << ended.message;
    EXPECT_NE(ended.message.find("Operation too slow"), std::string::npos) << ended.message;
    EXPECT_EQ(controller.state(), CaptureState::Idle);
    const std::string file = DataFolder(folder) + "room.flv";
    EXPECT_EQ(std::filesystem::exists(file), c.fileKept);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, HttpNoMediaTest,
    ::testing::Values(NoMediaCase{"Nothing", capturetest::ScriptServer::Answer::Nothing, "", false},
                      NoMediaCase{"HeadersOnly", capturetest::ScriptServer::Answer::Headers, "",
                                  false},
                      NoMediaCase{"FlvHeaderOnly", capturetest::ScriptServer::Answer::Body,
                                  std::string("FLV\x01\x05\0\0\0\x09\0\0\0\0", 13), true}),
    [](const auto& info) { return std::string(info.param.name); });

// node-media-server relays in 1400-byte pieces, which end inside tags: a capture that Tagora
// stops ends its file at the last complete tag, so its analysis has no cut tag; one that the
// server ends is left as it came.
TEST(HttpCapture, StoppedBetweenPiecesEndsAtTheLastCompleteTag) {
    capturetest::TempFolder folder;
    const std::filesystem::path source = folder.path() / "source.flv";
    ASSERT_TRUE(capturetest::MakeStaticFlv(source));
    const std::string flv = capturetest::ReadText(source);
    const capturetest::CutInsideATag cut = capturetest::FindCutInsideATag(flv, 1400, 20000);
    ASSERT_GT(cut.cut, 0u);

    for (const bool serverEnds : {false, true}) {
        SCOPED_TRACE(serverEnds ? "the server ends the stream" : "stopped");
        capturetest::ScriptServer server(
            {capturetest::ScriptServer::Answer::Body, flv, 1400, cut.cut, serverEnds});
        ASSERT_TRUE(server.ready()) << server.failure();
        Inbox inbox;
        CaptureController controller(DataFolder(folder), inbox.callbacks());
        ASSERT_TRUE(controller.Start(server.url()).controls);
        const std::string file = DataFolder(folder) + "room.flv";
        ASSERT_TRUE(capturetest::WaitUntil(15s, [&] {
            return capture::CaptureFileSize(file) == cut.cut || !inbox.ended().empty();
        }));
        if (serverEnds) {
            ASSERT_TRUE(inbox.WaitForEnd(10s));
            EXPECT_EQ(controller.ToolEnded(controller.captureId()).message,
                      engine::ResourceString(engine::ids::kHttpEnded));
        } else {
            EXPECT_TRUE(controller.Stop().message.empty());
        }
        const std::string recorded = capturetest::ReadText(file);
        EXPECT_EQ(recorded, flv.substr(0, serverEnds ? cut.cut : cut.lastTagEnd));

        engine::FlvParser parser;
        engine::StreamCheck check;
        flvtest::RecordingListener listener;
        parser.ParseFLVFile(file, {}, listener, &check);
        bool tagCut = false;
        for (const engine::CheckFinding& f : check.findings()) tagCut |= f.code == "E206";
        EXPECT_EQ(tagCut, serverEnds);
    }
}

}  // namespace
