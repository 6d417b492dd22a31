#pragma once
// The process-wide logging manager, its named loggers and the record groups.
//
//   static framework::logger::NamedLogger* log =
//       framework::logger::LogManager::instance().getLogger("flvparse", 0);
//   framework::logger::LogScope scope(framework::logger::LogManager::instance());
//   framework::logger::writeLog(log, 0, "[ParseFLVTag] unknown tag type");
//   framework::logger::writeLog(log, 4, "[StartRtmpDump] size = ", size);

#include "framework/logger/log_message.h"
#include "framework/logger/log_stream_entry.h"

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

// Level texts of levels 0 to 6; levels 4 to 6 share "DEBUG" and differ only in filtering.
inline constexpr const char* kLevelText[7] = {"ERROR", "ALARM", "EVENT", "INFOR",
                                              "DEBUG", "DEBUG", "DEBUG"};
// ANSI colour digits of levels 0 to 6, used as ESC "[3" digit "m".
inline constexpr char kLevelColour[8] = "1324666";
inline constexpr unsigned kLevelCount = 7;

struct NamedLogger {
    const char* name;  // not copied: callers pass texts that live for the whole run
    std::uint32_t offset;
    LogManager* owner;
};

class LogManager {
public:
    // The process's manager, created on first call and never destroyed, so static objects
    // that log while the program exits still find it. Every write is flushed at once, so
    // nothing is left in a buffer at exit.
    static LogManager& instance();

    // A manager of its own (tests, tools); `now` replaces the system clock when given.
    explicit LogManager(std::time_t (*now)() = nullptr);
    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    // The logger of that name (compared by content), created with `offset` on first request.
    // Once configured, the key of the name in the "Logger" module overrides the offset.
    // Null for a null name.
    NamedLogger* getLogger(const char* name, std::uint32_t offset);

    // Writes one record to every stream whose level admits it (repeats both level checks).
    // Allocates nothing unless a change of date rolls the daily files.
    void write(NamedLogger* logger, unsigned level, const LogMessage& message);

    // Reads the "Logger" and "LogStream<i>" modules of the store and attaches the streams.
    // Always returns ok of the "logic" category. The store may go before the manager; loggers
    // requested after that keep the offset their first requester gave.
    boost::system::error_code loadConfig(configure::ConfigStore& store);

    // Appends an entry made in code (tools, tests); one without a stream gets the stream its
    // file setting names. Raises the level ceiling to the entry's level.
    void addStream(std::unique_ptr<LogStreamEntry> entry);

    std::uint32_t maxLevel() const { return maxLevel_.load(std::memory_order_relaxed); }

    // Record groups, driven by LogScope.
    // A plain load and store rather than a locked increment: scopes open several times per
    // tag, and two threads racing here at worst share one group number, which only merges
    // their time stamps.
    void nextGroup() {
        group_.store(group_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }

    // Most streams a configuration attaches: the module of stream i is "LogStream" followed by
    // the one character of code 48 + i.
    static constexpr std::int32_t kMaxStreams = 256 - 48;

private:
    friend class LogManagerTestAccess;

    void attachLocked(std::unique_ptr<LogStreamEntry> entry);
    void refreshTimeText(std::uint32_t group);
    void writeDate(const std::tm& local);
    std::time_t now() const;

    std::mutex lock_;  // held for the whole of one write, for getLogger and for configuration
    std::time_t (*clock_)() = nullptr;
    std::int32_t day_ = 0;  // local date of timeText_ as yyyymmdd
    std::atomic<std::uint32_t> group_{0};
    std::uint32_t refreshGroup_ = 0xFFFFFFFFu;
    char timeText_[40] = "<0000-00-00 00:00:00>";
    std::atomic<std::uint32_t> maxLevel_{0};
    configure::ConfigModule* loggerModule_ = nullptr;
    std::weak_ptr<const void> storeLifetime_;
    std::vector<std::unique_ptr<LogStreamEntry>> streams_;
    std::vector<std::unique_ptr<NamedLogger>> loggers_;  // most recently created last
    // Settings bound by loadConfig; members, so no binding outlives its variable.
    std::int32_t streamCount_ = 0;
    std::uint32_t maxLevelSetting_ = 0;
    bool logPid_ = false;
    bool logTid_ = false;
};

// The entry every caller uses: drops the record when logger is null, level is 7 or more, or
// level + offset exceeds the manager's maxLevel; otherwise hands it to LogManager::write.
void writeLog(NamedLogger* logger, unsigned level, const LogMessage& message);

template <class... Args>
requires(sizeof...(Args) > 0 &&
         !(sizeof...(Args) == 1 && (std::is_same_v<std::decay_t<Args>, LogMessage> &&
                                    ...))) void writeLog(NamedLogger* logger, unsigned level,
                                                         const Args&... args) {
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
