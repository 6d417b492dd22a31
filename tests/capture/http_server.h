#pragma once
// Real HTTP servers for the HTTP-FLV capture tests, each on a free loopback port in a folder of
// its own and ended by its own id:
//
// - HttpFlvSource: ffmpeg serving a live FLV (a test picture with a tone) over HTTP itself,
//   to one client, at http://127.0.0.1:PORT/live/room.flv.
// - HttpServer: nginx answering every case a CDN can give (a redirect to a source, endless
//   redirects, 403, 404, 503, a page that is not FLV, a static FLV), over http and, with a
//   certificate made for it by openssl, over https.
//
//   capturetest::HttpFlvSource source(folder.path());
//   ASSERT_TRUE(source.ready()) << source.failure();
//   capturetest::HttpServer server(folder.path(), source.url());
//   if (server.skipReason()) GTEST_SKIP() << *server.skipReason();
//   ... capture server.url("/redirect/room.flv") ...

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "test_process.h"

namespace capturetest {

class HttpFlvSource {
public:
    // Starts ffmpeg; it sends `seconds` of stream to the first client and then ends it.
    explicit HttpFlvSource(const std::filesystem::path& folder, int seconds = 30);
    ~HttpFlvSource();  // Stop()
    HttpFlvSource(const HttpFlvSource&) = delete;
    HttpFlvSource& operator=(const HttpFlvSource&) = delete;

    // Listening for its client.
    bool ready() const { return m_ready; }
    const std::string& failure() const { return m_failure; }
    // http://127.0.0.1:PORT/live/room.flv
    std::string url() const;
    TestProcess& process() { return *m_ffmpeg; }
    // Ends ffmpeg (SIGTERM, SIGKILL after 2 s); the client's connection drops.
    void Stop();

private:
    bool StartOn(const std::filesystem::path& folder, std::uint16_t port, int seconds);

    std::unique_ptr<TestProcess> m_ffmpeg;
    std::uint16_t m_port = 0;
    bool m_ready = false;
    std::string m_failure;
};

// A small FLV file (one second of H.264 and AAC) made by ffmpeg at `file`; false when ffmpeg
// failed.
bool MakeStaticFlv(const std::filesystem::path& file);

class HttpServer {
public:
    // nginx in `folder`: /redirect/room.flv answers 302 to `redirectTarget`; /loop.flv
    // redirects to itself; /forbidden.flv 403; /missing.flv 404; /broken.flv 503; /page.flv
    // an HTML page with status 200; /static/clip.flv the file staticFlv() (made here). The
    // same on https with the certificate caFile() for 127.0.0.1.
    HttpServer(const std::filesystem::path& folder, const std::string& redirectTarget);
    ~HttpServer();  // Stop()
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool running() const { return m_running; }
    // Set when nginx, openssl or ffmpeg is missing here: the tests then skip.
    const std::optional<std::string>& skipReason() const { return m_skipReason; }
    const std::string& failure() const { return m_failure; }

    // http://127.0.0.1:PORT + path, and https://127.0.0.1:TLSPORT + path.
    std::string url(const std::string& path) const;
    std::string httpsUrl(const std::string& path) const;
    // The self-signed certificate the https server shows, to trust as its own authority.
    std::filesystem::path caFile() const { return m_folder / "cert.pem"; }
    std::filesystem::path staticFlv() const { return m_folder / "www" / "static" / "clip.flv"; }

    void Stop();

private:
    bool MakeCertificate();
    bool StartOn(std::uint16_t port, std::uint16_t tlsPort, const std::string& redirectTarget);

    std::filesystem::path m_folder;
    std::unique_ptr<TestProcess> m_nginx;
    std::uint16_t m_port = 0;
    std::uint16_t m_tlsPort = 0;
    bool m_running = false;
    std::optional<std::string> m_skipReason;
    std::string m_failure;
};

}  // namespace capturetest
