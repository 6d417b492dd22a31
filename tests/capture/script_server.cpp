#include "script_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace capturetest {

namespace {

constexpr char kHeaders[] =
    "HTTP/1.1 200 OK\r\nContent-Type: video/x-flv\r\nConnection: close\r\n"
    "Cache-Control: no-cache\r\n\r\n";
// A pause between two pieces, as a relay's pieces come apart.
constexpr int kPieceGapMs = 2;

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

}  // namespace

std::vector<std::size_t> TagEnds(const std::string& flv) {
    std::vector<std::size_t> ends;
    for (std::size_t at = 13; at + 11 <= flv.size();) {
        const auto byte = [&](std::size_t i) { return std::size_t{std::uint8_t(flv[at + i])}; };
        at += 11 + (byte(1) << 16 | byte(2) << 8 | byte(3)) + 4;
        if (at <= flv.size()) ends.push_back(at);
    }
    return ends;
}

CutInsideATag FindCutInsideATag(const std::string& flv, std::size_t piece, std::size_t after) {
    const std::vector<std::size_t> ends = TagEnds(flv);
    for (std::size_t cut = (after / piece + 1) * piece; cut < flv.size(); cut += piece) {
        const auto next = std::lower_bound(ends.begin(), ends.end(), cut);
        if (next == ends.begin() || (next != ends.end() && *next == cut)) continue;
        return {cut, *(next - 1)};
    }
    return {};
}

ScriptServer::ScriptServer(Script script) : m_script(std::move(script)) {
    if (::pipe(m_wake) != 0) {
        m_failure = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listen, 4) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        m_failure = std::string("listen: ") + std::strerror(errno);
        if (m_listen >= 0) ::close(m_listen);
        m_listen = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

ScriptServer::~ScriptServer() {
    Stop();
    for (int fd : m_wake) {
        if (fd >= 0) ::close(fd);
    }
}

std::string ScriptServer::url() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/live/room.flv";
}

void ScriptServer::Stop() {
    if (!m_thread.joinable()) return;
    const char byte = 0;
    (void)!::write(m_wake[1], &byte, 1);
    m_thread.join();
    ::close(m_listen);
    m_listen = -1;
}

bool ScriptServer::WaitForStop(int ms) const {
    pollfd wake{m_wake[0], POLLIN, 0};
    return ::poll(&wake, 1, ms) > 0;
}

void ScriptServer::Serve() {
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        Reply(client);
        ::close(client);
        if (WaitForStop(0)) return;
    }
}

void ScriptServer::Reply(int client) {
    // The request, up to its blank line (a bounded read: the test's client sends a short one).
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd fds[2] = {{client, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents != 0) return;
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) return;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    m_sent.store(0);
    if (m_script.answer != Answer::Nothing && !SendAll(client, kHeaders, sizeof kHeaders - 1)) {
        return;
    }
    if (m_script.answer == Answer::Body) {
        const std::size_t end = std::min(m_script.end, m_script.body.size());
        for (std::size_t at = 0; at < end;) {
            const std::size_t size = std::min(m_script.piece, end - at);
            if (!SendAll(client, m_script.body.data() + at, size)) return;
            at += size;
            m_sent.store(at);
            if (WaitForStop(kPieceGapMs)) return;
        }
        if (m_script.closeAtEnd) return;
    }
    // Held open until the client goes or the test stops the server.
    for (;;) {
        pollfd fds[2] = {{client, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents != 0) return;
        if (fds[0].revents != 0 && ::recv(client, buffer, sizeof buffer, 0) <= 0) return;
    }
}

}  // namespace capturetest
