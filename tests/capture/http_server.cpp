/*
 * Starts ffmpeg and nginx as real HTTP servers on loopback ports and stops them again. The
 * constructors call StartOn() with freshly probed ports, up to five times; it stores the ports,
 * spawns the process and polls until the server listens, exits or runs out of time. A failed
 * attempt leaves its reason in m_failure, so callers check ready() or running() before they use a
 * URL. The sample clip and the certificate are made through Runs() before nginx starts.
 */
#include "http_server.h"

#include <signal.h>

#include <fstream>
#include <vector>

#include "loopback.h"

namespace capturetest {

namespace {

constexpr std::chrono::seconds kStartTimeout{10};

// Waits for the program to end and accepts exit status 0 alone. One that could not start, or still
// runs after 30 seconds, gives no status and counts as failed; the TestProcess destructor then
// kills it if it runs.
bool Runs(const std::string& program, const std::vector<std::string>& args,
          const std::filesystem::path& outputStem) {
    TestProcess process(program, args, outputStem);
    const std::optional<int> status = process.WaitFor(std::chrono::seconds(30));
    return status && *status == 0;
}

}  // namespace

HttpFlvSource::HttpFlvSource(const std::filesystem::path& folder, int seconds) {
    // Another program may take the port between the probe and ffmpeg's bind: try a few.
    for (int attempt = 0; attempt < 5 && !m_ready; ++attempt) {
        // The first success ends the loop. m_failure is not cleared then and may still hold the
        // message of an earlier attempt.
        m_ready = StartOn(folder, FreeLoopbackPort(), seconds);
    }
}

HttpFlvSource::~HttpFlvSource() {
    Stop();
}

bool HttpFlvSource::StartOn(const std::filesystem::path& folder, std::uint16_t port, int seconds) {
    // Must be set before the arguments are built: url() reads m_port, and its result is the
    // address ffmpeg binds.
    m_port = port;
    // -re paces the test picture at its own 25 frames per second rather than at encoding speed, so
    // -g 25 gives a key frame at least once a second. -listen 1 makes ffmpeg itself the HTTP
    // server, for a single client.
    m_ffmpeg =
        std::make_unique<TestProcess>("ffmpeg",
                                      std::vector<std::string>{"-nostdin",
                                                               "-hide_banner",
                                                               "-loglevel",
                                                               "error",
                                                               "-re",
                                                               "-f",
                                                               "lavfi",
                                                               "-i",
                                                               "testsrc=size=320x240:rate=25",
                                                               "-f",
                                                               "lavfi",
                                                               "-i",
                                                               "sine",
                                                               "-t",
                                                               std::to_string(seconds),
                                                               "-pix_fmt",
                                                               "yuv420p",
                                                               "-c:v",
                                                               "libx264",
                                                               "-preset",
                                                               "ultrafast",
                                                               "-g",
                                                               "25",
                                                               "-c:a",
                                                               "aac",
                                                               "-f",
                                                               "flv",
                                                               "-listen",
                                                               "1",
                                                               url()},
                                      folder / "ffmpeg-http");
    if (!m_ffmpeg->started()) {
        m_failure = "ffmpeg could not be started";
        return false;
    }
    // ListensOn() is used because a test connection would use up ffmpeg's one client. The wait
    // also ends when ffmpeg exits, so running() is asked again: an ffmpeg that could not bind its
    // port ends the wait early and counts as a failure.
    if (WaitUntil(kStartTimeout, [&] { return !m_ffmpeg->running() || ListensOn(port); }) &&
        m_ffmpeg->running()) {
        return true;
    }
    // err() is read now because the next attempt truncates the same ffmpeg-http.err.
    m_failure = "ffmpeg did not listen on port " + std::to_string(port) + ": " + m_ffmpeg->err();
    m_ffmpeg->Stop(SIGTERM, std::chrono::seconds(2));
    return false;
}

std::string HttpFlvSource::url() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/live/room.flv";
}

void HttpFlvSource::Stop() {
    if (m_ffmpeg) m_ffmpeg->Stop(SIGTERM, std::chrono::seconds(2));
}

// -y overwrites an earlier file, since -nostdin rules out a question about it. Without -re the one
// second of 25 frames is encoded as fast as possible. ffmpeg's messages land beside the clip, as
// in clip.flv.ffmpeg.err.
bool MakeStaticFlv(const std::filesystem::path& file) {
    return Runs("ffmpeg", {"-nostdin", "-hide_banner", "-loglevel",
                           "error",    "-y",           "-f",
                           "lavfi",    "-i",           "testsrc=size=160x120:rate=25",
                           "-f",       "lavfi",        "-i",
                           "sine",     "-t",           "1",
                           "-pix_fmt", "yuv420p",      "-c:v",
                           "libx264",  "-preset",      "ultrafast",
                           "-c:a",     "aac",          "-f",
                           "flv",      file.string()},
                file.string() + ".ffmpeg");
}

HttpServer::HttpServer(const std::filesystem::path& folder, const std::string& redirectTarget)
    : m_folder(folder / "nginx-http") {
    // The folders come first: ffmpeg and openssl write below m_folder, and nginx creates the
    // folders inside temp but not temp itself.
    std::filesystem::create_directories(m_folder / "www" / "static");
    std::filesystem::create_directories(m_folder / "temp");
    if (!NginxPath()) {
        m_skipReason = "nginx is not installed (Debian: nginx)";
        return;
    }
    if (!MakeStaticFlv(staticFlv())) {
        m_failure = "ffmpeg could not make " + staticFlv().string();
        return;
    }
    if (!MakeCertificate()) {
        m_failure = "openssl could not make a certificate";
        return;
    }
    for (int attempt = 0; attempt < 5 && !m_running; ++attempt) {
        m_running = StartOn(FreeLoopbackPort(), FreeLoopbackPort(), redirectTarget);
    }
}

HttpServer::~HttpServer() {
    Stop();
}

// Writes key.pem and cert.pem, the names StartOn() puts in the configuration. -nodes leaves the
// key without a passphrase, so nginx can load it unattended, and subjectAltName is what clients
// compare with an IP address in a URL.
bool HttpServer::MakeCertificate() {
    // Self-signed for the loopback address, so that it is its own authority.
    return Runs("openssl",
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                 "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                 (m_folder / "key.pem").string(), "-out", caFile().string()},
                m_folder / "openssl");
}

bool HttpServer::StartOn(std::uint16_t port, std::uint16_t tlsPort,
                         const std::string& redirectTarget) {
    m_port = port;
    m_tlsPort = tlsPort;
    const std::string folder = m_folder.string();
    const std::string temp = (m_folder / "temp").string();
    const std::filesystem::path errorLog = m_folder / "error.log";
    const std::filesystem::path config = m_folder / "nginx.conf";
    std::ofstream out(config, std::ios::trunc);
    // daemon off and master_process off keep nginx in the one process that TestProcess started, so
    // its id is the right one to signal and wait for. The paths are quoted because a TempFolder
    // path holds a blank.
    out << "daemon off;\nmaster_process off;\n"
        << "error_log \"" << errorLog.string() << "\" info;\n"
        << "pid \"" << folder << "/nginx.pid\";\n"
        << "events { worker_connections 64; }\n"
        << "http {\n"
        << "  access_log \"" << folder << "/access.log\";\n";
    // nginx prepares these folders at start even when they go unused; its built-in locations are
    // often not writable for an ordinary user.
    for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        out << "  " << kind << "_temp_path \"" << temp << "/" << kind << "\";\n";
    }
    // A location with = matches one exact path. Other requests are looked up below www, so
    // /static/clip.flv gives the file and /missing.flv a 404. redirectTarget is written unquoted
    // and must hold no blank or semicolon.
    out << "  types { video/x-flv flv; }\n"
        << "  root \"" << folder << "/www\";\n"
        << "  server {\n"
        << "    listen 127.0.0.1:" << port << ";\n"
        << "    listen 127.0.0.1:" << tlsPort << " ssl;\n"
        << "    ssl_certificate \"" << caFile().string() << "\";\n"
        << "    ssl_certificate_key \"" << folder << "/key.pem\";\n"
        << "    location = /redirect/room.flv { return 302 " << redirectTarget << "; }\n"
        << "    location = /loop.flv { return 302 /loop.flv; }\n"
        << "    location = /forbidden.flv { return 403; }\n"
        << "    location = /broken.flv { return 503; }\n"
        << "    location = /page.flv { default_type text/html; "
        << "return 200 \"<html><body>no stream here</body></html>\"; }\n"
        << "  }\n"
        << "}\n";
    // Flushes the configuration to disk before nginx reads it; the stream object itself lives
    // until the function returns.
    out.close();
    // nginx appends to its log, so an old one would mix earlier attempts into m_failure.
    std::filesystem::remove(errorLog);
    m_nginx = std::make_unique<TestProcess>(
        NginxPath()->string(),
        std::vector<std::string>{"-p", folder + "/", "-c", config.string(), "-e",
                                 errorLog.string()},
        m_folder / "nginx");
    if (!m_nginx->started()) {
        m_failure = "nginx could not be started";
        return false;
    }
    // Unlike the ffmpeg source, nginx takes many clients, so a test connection uses nothing up.
    // Both the plain and the TLS port must accept.
    if (WaitUntil(kStartTimeout,
                  [&] { return !m_nginx->running() || (Accepts(port) && Accepts(tlsPort)); }) &&
        m_nginx->running()) {
        return true;
    }
    m_failure = "nginx did not start on ports " + std::to_string(port) + " and " +
                std::to_string(tlsPort) + ":\n" + ReadText(errorLog) + m_nginx->err();
    m_nginx->Stop(SIGTERM, std::chrono::seconds(2));
    return false;
}

std::string HttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::string HttpServer::httpsUrl(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(m_tlsPort) + path;
}

// m_nginx is null when the constructor returned before StartOn(). A second call, as from the
// destructor, sends no signal, because TestProcess leaves a reaped process alone.
void HttpServer::Stop() {
    if (m_nginx) m_nginx->Stop(SIGTERM, std::chrono::seconds(2));
    m_running = false;
}

}  // namespace capturetest
