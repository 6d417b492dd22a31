#pragma once
// A real RTMP server for capture tests: nginx with Debian's RTMP module on a free loopback
// port, in a folder of its own, and an ffmpeg that publishes a test picture with a tone to it.
// Shared by the capture tests of vexlor-cli and of the window.
//
//   capturetest::LiveStream live(folder.path());
//   if (live.skipReason()) GTEST_SKIP() << *live.skipReason();
//   ASSERT_TRUE(live.ready()) << live.failure();
//   ... capture live.url() ...
//   live.server().Stop();  // the server goes away mid-capture

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "loopback.h"
#include "test_process.h"

namespace capturetest {

// The module's shared object, where Debian installs it; nothing when it is not installed.
std::optional<std::filesystem::path> RtmpModulePath();

class RtmpServer {
public:
    // Starts nginx in `folder` (its prefix, configuration, pid file and error log) with one
    // live application "live", and waits until it accepts connections.
    explicit RtmpServer(const std::filesystem::path& folder);
    // Stop().
    ~RtmpServer();
    RtmpServer(const RtmpServer&) = delete;
    RtmpServer& operator=(const RtmpServer&) = delete;

    bool running() const { return m_running; }
    // Set when the RTMP module (or nginx itself) cannot be loaded here: the tests then skip.
    const std::optional<std::string>& skipReason() const { return m_skipReason; }
    // Why the server is not running, with its error log.
    const std::string& failure() const { return m_failure; }

    std::uint16_t port() const { return m_port; }
    // rtmp://127.0.0.1:PORT/live/STREAM
    std::string url(const std::string& stream) const;

    // Whether a publisher of `stream` has connected, as the error log tells.
    bool WaitForPublisher(const std::string& stream, std::chrono::milliseconds timeout) const;

    // Ends nginx (SIGTERM, SIGKILL after 2 s) by its own id; every connection drops.
    void Stop();

private:
    bool StartOn(std::uint16_t port);

    std::filesystem::path m_folder;
    std::unique_ptr<TestProcess> m_nginx;
    std::uint16_t m_port = 0;
    bool m_running = false;
    std::optional<std::string> m_skipReason;
    std::string m_failure;
};

// ffmpeg publishing testsrc (320x240, 25 frames/s, H.264) and a sine (AAC) in real time to
// `url` for at most `seconds`.
class StreamPusher {
public:
    StreamPusher(const std::string& url, const std::filesystem::path& outputStem, int seconds = 30);
    ~StreamPusher();  // ends ffmpeg by its own id
    TestProcess& process() { return m_ffmpeg; }

private:
    TestProcess m_ffmpeg;
};

// A server and a publisher of the stream "test", ready to be captured.
class LiveStream {
public:
    explicit LiveStream(const std::filesystem::path& folder, const std::string& stream = "test");
    bool ready() const { return m_ready; }
    const std::optional<std::string>& skipReason() const { return m_server.skipReason(); }
    std::string failure() const;
    std::string url() const { return m_server.url(m_stream); }
    RtmpServer& server() { return m_server; }
    StreamPusher* pusher() { return m_pusher.get(); }

private:
    RtmpServer m_server;
    std::string m_stream;
    std::unique_ptr<StreamPusher> m_pusher;
    bool m_ready = false;
    std::string m_failure;
};

}  // namespace capturetest
