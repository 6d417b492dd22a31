/*
 * Formats librtmp log records and writes them to standard error. The installed callback and
 * WriteRtmpError both end in RtmpLogToStderr, which takes the local time and lets
 * FormatRtmpLogLine filter and build the line. An empty result means nothing is written.
 */
#include "engine/rtmp_log_hook.h"

#include <librtmp/log.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace engine {
namespace {

// Indexed by level, CRIT being 0 and ERROR 1; the range check in FormatRtmpLogLine keeps other
// levels out.
constexpr const char* kLevelNames[] = {"CRIT", "ERROR"};

void RtmpLogToStderr(int level, const char* format, va_list args) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string line = FormatRtmpLogLine(level, local, format, args);
    if (line.empty()) return;
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void EmitRtmpLog(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    RtmpLogToStderr(level, format, args);
    va_end(args);
}

}  // namespace

void WriteRtmpError(const char* message) {
    // Passed as an argument, not as the format, so a percent sign in the message is printed
    // unchanged.
    EmitRtmpLog(RTMP_LOGERROR, "%s", message);
}

std::string FormatRtmpLogLine(int level, const std::tm& localTime, const char* format,
                              va_list args) {
    if (level < RTMP_LOGCRIT || level > RTMP_LOGERROR || format == nullptr) return {};
    char message[2048];
    std::vsnprintf(message, sizeof message, format, args);
    // librtmp's dumps label unnamed AMF values "no-name"; such lines are noise here.
    if (std::strstr(message, "no-name") != nullptr) return {};
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0: 124 and 0 print as 2024/01.
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d", localTime.tm_year + 1900,
                  localTime.tm_mon + 1, localTime.tm_mday, localTime.tm_hour, localTime.tm_min,
                  localTime.tm_sec);
    std::string line;
    // The fixed part needs at most 10 characters: brackets, colon and space 4, ERROR 5, newline 1.
    line.reserve(std::strlen(stamp) + std::strlen(message) + 12);
    line.append(stamp).append("[").append(kLevelNames[level]).append("]: ").append(message);
    line.push_back('\n');
    return line;
}

void InstallRtmpLogHook() {
    static std::once_flag once;
    std::call_once(once, [] { RTMP_LogSetCallback(&RtmpLogToStderr); });
}

}  // namespace engine
