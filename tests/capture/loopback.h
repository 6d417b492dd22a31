#pragma once
// Loopback ports for the servers of the capture tests, and where nginx lies.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace capturetest {

// A loopback port nothing listens on at the moment of the call.
std::uint16_t FreeLoopbackPort();

// Whether a connection to 127.0.0.1:port is accepted (the connection is closed at once).
bool Accepts(std::uint16_t port);

// Whether a socket listens on 127.0.0.1:port, read from /proc/net/tcp without connecting: a
// server for one client (ffmpeg -listen 1) would take a probe's connection for its client.
bool ListensOn(std::uint16_t port);

// nginx, where Debian installs it; nothing when it is not installed.
std::optional<std::filesystem::path> NginxPath();

}  // namespace capturetest
