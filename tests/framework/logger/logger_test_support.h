#pragma once
// A settable clock, a stream that keeps each write apart, and peeks into the manager.

#include "framework/logger/log_manager.h"
#include "framework/logger/log_stream_entry.h"
#include "tests/framework/configure/temp_folder.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace framework::logger {

class LogManagerTestAccess {
public:
    static std::vector<std::unique_ptr<LogStreamEntry>>& streams(LogManager& manager) {
        return manager.streams_;
    }
    static bool logPid(const LogManager& manager) { return manager.logPid_; }
    static bool logTid(const LogManager& manager) { return manager.logTid_; }
};

}  // namespace framework::logger

namespace tagora_test {

using framework::logger::LogManager;
using framework::logger::LogStreamEntry;

// The clock every test manager reads.
inline std::time_t g_now = 0;
inline std::time_t testNow() {
    return g_now;
}

// Local time of the given date and time.
inline std::time_t localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Sets the test clock; declared before a fixture's manager, so the manager starts on that day.
struct ClockAt {
    explicit ClockAt(std::time_t t) { g_now = t; }
};

// Each write kept as one text, so a test sees how a record was handed over.
class CaptureStream : public framework::logger::IWriteStream {
public:
    explicit CaptureStream(std::vector<std::string>& writes) : m_writes(writes) {}
    void write(const char* text) override { m_writes.emplace_back(text); }

private:
    std::vector<std::string>& m_writes;
};

inline std::unique_ptr<LogStreamEntry> captureEntry(std::vector<std::string>& writes,
                                                    unsigned level = 6, bool color = false) {
    auto entry = std::make_unique<LogStreamEntry>();
    entry->level = level;
    entry->color = color;
    entry->stream = std::make_unique<CaptureStream>(writes);
    return entry;
}

inline std::unique_ptr<LogStreamEntry> fileEntry(const std::string& file, unsigned level = 6) {
    auto entry = std::make_unique<LogStreamEntry>();
    entry->file = file;
    entry->level = level;
    return entry;
}

inline LogStreamEntry& entryAt(LogManager& manager, std::size_t i) {
    return *framework::logger::LogManagerTestAccess::streams(manager).at(i);
}

// "<2016-05-01 10:20:30>" for the given local time.
inline std::string stampText(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    std::strftime(text, sizeof text, "<%Y-%m-%d %H:%M:%S>", &local);
    return text;
}

}  // namespace tagora_test
