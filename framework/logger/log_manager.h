#pragma once
// The process-wide logging manager, its named loggers and the record groups.
//
//   static framework::logger::NamedLogger* log =
//       framework::logger::LogManager::instance().getLogger("flvparse", 0);
//   framework::logger::LogScope scope(framework::logger::LogManager::instance());
//   framework::logger::writeLog(log, 0, "[ParseFLVTag] unknown tag type");
//   framework::logger::writeLog(log, 4, "[StartRtmpDump] size = ", size);

#include "framework/logger/log_message.h"

#include <boost/system/error_code.hpp>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

namespace framework::configure {
class ConfigStore;
class ConfigModule;
}  // namespace framework::configure

namespace framework::logger {

class LogManager;
struct LogStreamEntry;

// Level texts of levels 0 to 6; levels 4 to 6 share "DEBUG" and differ only in filtering.
inline constexpr const char* kLevelText[7] = {"ERROR", "ALARM", "EVENT", "INFOR",
                                              "DEBUG", "DEBUG", "DEBUG"};
inline constexpr char kLevelColour[8] = "1324666";

struct NamedLogger {
    const char* name;  // not copied: callers pass texts that live for the whole run
    std::uint32_t offset;
    LogManager* owner;
};

class LogManager {
public:
    // The process's manager, created on first call.
    static LogManager& instance();

    // A manager of its own (tests); `now` replaces the system clock when given.
    explicit LogManager(std::time_t (*now)() = nullptr);
    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    NamedLogger* getLogger(const char* name, std::uint32_t offset);

    // Writes one record to every stream whose level admits it (repeats both level checks).
    void write(NamedLogger* logger, unsigned level, const LogMessage& message);

    // Reads the "Logger" and "LogStream<i>" modules of the store and attaches the streams.
    // Always returns ok of the "logic" category.
    boost::system::error_code loadConfig(configure::ConfigStore& store);

    std::uint32_t maxLevel() const { return maxLevel_; }

    // Record groups, driven by LogScope.
    void nextGroup() { group_.fetch_add(1, std::memory_order_relaxed); }

private:
    friend class LogManagerTestAccess;

    void refreshTimeText();
    std::time_t now() const;

    std::mutex lock_;
    std::time_t (*clock_)() = nullptr;
    std::int64_t midnight_ = 0;
    std::atomic<std::uint32_t> group_{0};
    std::uint32_t refreshGroup_ = 0xFFFFFFFFu;
    char timeText_[40] = {};
    std::uint32_t maxLevel_ = 0;
    configure::ConfigModule* loggerModule_ = nullptr;
    std::vector<std::unique_ptr<LogStreamEntry>> streams_;
    std::vector<std::unique_ptr<NamedLogger>> loggers_;  // most recently created last
    bool logPid_ = false;
    bool logTid_ = false;
};

// The entry every caller uses: drops the record when logger is null, level is 7 or more, or
// level + offset exceeds the manager's maxLevel; otherwise hands it to LogManager::write.
void writeLog(NamedLogger* logger, unsigned level, const LogMessage& message);

template <class... Args>
    requires(sizeof...(Args) > 0 &&
             !(sizeof...(Args) == 1 && (std::is_same_v<std::decay_t<Args>, LogMessage> && ...)))
void writeLog(NamedLogger* logger, unsigned level, const Args&... args) {
    writeLog(logger, level, LogMessage(args...));
}

// One record group: begins on construction, ends at end() or destruction (at most once).
class LogScope {
public:
    explicit LogScope(LogManager& manager) : manager_(manager) { manager_.nextGroup(); }
    ~LogScope() { end(); }
    void end() {
        if (active_) {
            active_ = false;
            manager_.nextGroup();
        }
    }
    LogScope(const LogScope&) = delete;
    LogScope& operator=(const LogScope&) = delete;

private:
    LogManager& manager_;
    bool active_ = true;
};

}  // namespace framework::logger
