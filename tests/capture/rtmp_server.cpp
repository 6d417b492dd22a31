/*
 * Runs nginx with its RTMP module and an ffmpeg that publishes to it, so that tests have a live
 * stream to capture. LiveStream ties them together: RtmpServer starts nginx on a probed port,
 * StreamPusher sends to the server's URL, and WaitForPublisher() watches nginx's error log until
 * the stream is announced. A missing nginx or an unusable module is reported through skipReason(),
 * other start failures through failure().
 */
#include "rtmp_server.h"

#include <signal.h>

#include <fstream>

namespace capturetest {

namespace {

constexpr std::chrono::seconds kStartTimeout{5};
constexpr std::chrono::seconds kPublishTimeout{10};

}  // namespace

std::optional<std::filesystem::path> RtmpModulePath() {
    for (const char* folder : {"/usr/lib/nginx/modules", "/usr/share/nginx/modules"}) {
        const std::filesystem::path module = std::filesystem::path(folder) / "ngx_rtmp_module.so";
        if (std::filesystem::exists(module)) return module;
    }
    return std::nullopt;
}

RtmpServer::RtmpServer(const std::filesystem::path& folder) : m_folder(folder / "nginx") {
    std::filesystem::create_directories(m_folder / "logs");
    if (!NginxPath()) {
        m_skipReason = "nginx is not installed (Debian: nginx, libnginx-mod-rtmp)";
        return;
    }
    if (!RtmpModulePath()) {
        m_skipReason =
            "nginx's RTMP module is not installed under /usr/lib/nginx/modules or "
            "/usr/share/nginx/modules (Debian: libnginx-mod-rtmp)";
        return;
    }
    // Another program may take the port between the probe and nginx's bind: try a few.
    for (int attempt = 0; attempt < 5 && !m_running && !m_skipReason; ++attempt) {
        // A module that cannot be loaded sets m_skipReason and ends the loop, since another port
        // would not cure it.
        m_running = StartOn(FreeLoopbackPort());
    }
}

RtmpServer::~RtmpServer() {
    Stop();
}

bool RtmpServer::StartOn(std::uint16_t port) {
    m_port = port;
    const std::filesystem::path errorLog = m_folder / "error.log";
    const std::filesystem::path config = m_folder / "nginx.conf";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // nginx starts. load_module has to stand before the events block, and the info level has to
    // stay because WaitForPublisher() looks for publish lines in this log.
    std::ofstream(config, std::ios::trunc)
        << "load_module " << RtmpModulePath()->string() << ";\n"
        << "daemon off;\nmaster_process off;\n"
        << "error_log \"" << errorLog.string() << "\" info;\n"
        << "pid \"" << (m_folder / "nginx.pid").string() << "\";\n"
        << "events { worker_connections 64; }\n"
        << "rtmp { server { listen 127.0.0.1:" << port << "; application live { live on; } } }\n";
    // Otherwise a publish line or an error from an earlier start would be taken for a new one.
    std::filesystem::remove(errorLog);
    m_nginx = std::make_unique<TestProcess>(
        NginxPath()->string(),
        std::vector<std::string>{"-p", m_folder.string() + "/", "-c", config.string(), "-e",
                                 errorLog.string()},
        m_folder / "nginx");
    if (!m_nginx->started()) {
        m_failure = "nginx could not be started";
        return false;
    }
    // The wait ends on nginx's exit too, so running() decides which of the two it was.
    const bool accepting =
        WaitUntil(kStartTimeout, [&] { return !m_nginx->running() || Accepts(port); }) &&
        m_nginx->running();
    if (accepting) return true;

    const std::string log = ReadText(errorLog) + m_nginx->err();
    m_failure = "nginx did not start on port " + std::to_string(port) + ":\n" + log;
    m_nginx->Stop(SIGTERM, std::chrono::seconds(2));
    if (log.find("load_module") != std::string::npos || log.find("dlopen") != std::string::npos ||
        log.find("not binary compatible") != std::string::npos ||
        log.find("unknown directive \"rtmp\"") != std::string::npos) {
        m_skipReason = "nginx cannot load its RTMP module: " + log;
    }
    return false;
}

std::string RtmpServer::url(const std::string& stream) const {
    return "rtmp://127.0.0.1:" + std::to_string(m_port) + "/live/" + stream;
}

bool RtmpServer::WaitForPublisher(const std::string& stream,
                                  std::chrono::milliseconds timeout) const {
    // The closing quote keeps the stream test from matching test2. Old lines stay in the log, so
    // this also holds for a publisher that has left since.
    const std::string line = "publish: name='" + stream + "'";
    return WaitUntil(
        timeout, [&] { return ReadText(m_folder / "error.log").find(line) != std::string::npos; });
}

void RtmpServer::Stop() {
    if (m_nginx) m_nginx->Stop(SIGTERM, std::chrono::seconds(2));
    m_running = false;
}

StreamPusher::StreamPusher(const std::string& url, const std::filesystem::path& outputStem,
                           int seconds)
    : m_ffmpeg("ffmpeg",
               {"-nostdin", "-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                "testsrc=size=320x240:rate=25", "-f", "lavfi", "-i", "sine", "-t",
                std::to_string(seconds), "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset",
                "ultrafast",
                // nginx-rtmp starts a new subscriber at the next key frame: x264's default
                // GOP of 250 frames would leave a short capture without video.
                "-g", "25", "-c:a", "aac", "-f", "flv", url},
               outputStem) {}

StreamPusher::~StreamPusher() {
    m_ffmpeg.Stop(SIGTERM, std::chrono::seconds(2));
}

// m_server is declared before m_pusher and so destroyed after it: ffmpeg is stopped before nginx.
// When nginx is not installed, failure() is empty and the reason is in skipReason(), so ask that
// first.
LiveStream::LiveStream(const std::filesystem::path& folder, const std::string& stream)
    : m_server(folder), m_stream(stream) {
    if (!m_server.running()) {
        m_failure = m_server.failure();
        return;
    }
    m_pusher = std::make_unique<StreamPusher>(m_server.url(stream), folder / "ffmpeg");
    if (!m_pusher->process().started()) {
        m_failure = "ffmpeg could not be started";
        return;
    }
    // started() tells no more than that the process was spawned; the stream counts as ready once
    // nginx has logged its publisher.
    m_ready = m_server.WaitForPublisher(stream, kPublishTimeout);
    if (!m_ready) m_failure = "ffmpeg did not publish: " + m_pusher->process().err();
}

std::string LiveStream::failure() const {
    return m_failure;
}

}  // namespace capturetest
