/*
 * Sends log records to the streams whose level admits them, with a time stamp ahead of the first
 * record a stream gets in a new group. writeLog and write drop unwanted records before any text is
 * rendered; write then takes lock_, refreshes the time text if the group changed, and writes stamp
 * and line. That refresh also rolls the daily files when the date has moved on. The lock guards
 * the lists and the time text, while the highest level is an atomic that is read without it.
 */
#include "framework/logger/log_manager.h"

#include "framework/configure/config_store.h"
#include "framework/logger/log_file_open.h"

#include <cstdio>
#include <cstring>

namespace framework::logger {
namespace {

constexpr std::size_t kBufferSize = 1024;
// Positions in "<YYYY-MM-DD HH:MM:SS>".
constexpr std::size_t kDateAt = 1;
constexpr std::size_t kDateLength = 10;
constexpr std::size_t kHourAt = 12;
constexpr std::size_t kMinuteAt = 15;
constexpr std::size_t kSecondAt = 18;

// Packs a date into one number that grows with time, so days compare with < and >: tm_year 100,
// tm_mon 2, tm_mday 5 give 20000305.
std::int32_t dayKey(const std::tm& local) {
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

void putTwoDigits(char* at, int value) {
    at[0] = static_cast<char>('0' + value / 10 % 10);
    at[1] = static_cast<char>('0' + value % 10);
}

// One record line, cut to 1022 characters and a line feed when it does not fit.
void formatLine(char (&line)[kBufferSize], const LogStreamEntry& entry, unsigned level,
                const char* name, const char* text) {
    int n;
    if (entry.color) {
        n = std::snprintf(line, sizeof line, "\x1b[3%cm[%s]\x1b[0m [%s] %s\n", kLevelColour[level],
                          kLevelText[level], name, text);
    } else {
        n = std::snprintf(line, sizeof line, "[%s] [%s] %s\n", kLevelText[level], name, text);
    }
    if (n < 0) line[0] = '\0';
    // A cut line fills the buffer and has lost its line feed, so one is forced into the last place
    // before the terminator. In a shorter line both writes land behind its own terminator and do
    // not show.
    line[kBufferSize - 2] = '\n';
    line[kBufferSize - 1] = '\0';
}

}  // namespace

LogManager& LogManager::instance() {
    // Never deleted, so objects destroyed at program exit can still log through it.
    static LogManager* const manager = new LogManager();
    return *manager;
}

LogManager::LogManager(std::time_t (*now)()) : clock_(now) {
    // The parameter hides the member function of the same name, hence this->. A null clock means
    // the system time.
    const std::time_t t = this->now();
    std::tm local{};
    if (localtime_r(&t, &local)) {
        day_ = dayKey(local);
        writeDate(local);
    }
}

LogManager::~LogManager() {
    // Streams go in list order, each file flushed and closed.
    for (const auto& entry : streams_) entry->stream.reset();
}

std::time_t LogManager::now() const {
    return clock_ ? clock_() : std::time(nullptr);
}

void LogManager::writeDate(const std::tm& local) {
    char date[32];
    // Only a date of exactly ten characters is copied, which keeps the hour, minute and second at
    // their fixed positions.
    if (std::strftime(date, sizeof date, "%Y-%m-%d", &local) == kDateLength) {
        std::memcpy(timeText_ + kDateAt, date, kDateLength);
    }
}

NamedLogger* LogManager::getLogger(const char* name, std::uint32_t offset) {
    if (!name) return nullptr;
    std::lock_guard guard(lock_);
    for (const auto& logger : loggers_) {
        // A known name keeps its first offset; the one passed now is ignored.
        if (std::strcmp(logger->name, name) == 0) return logger.get();
    }
    // The logger stores the caller's pointer, not a copy, so the name must live as long as the
    // logger.
    loggers_.push_back(std::make_unique<NamedLogger>(NamedLogger{name, offset, this}));
    NamedLogger* logger = loggers_.back().get();
    if (loggerModule_ && storeLifetime_.expired()) loggerModule_ = nullptr;
    // A value configured under this name replaces the offset given by the caller.
    if (loggerModule_) loggerModule_->bind(name, logger->offset);
    return logger;
}

void LogManager::addStream(std::unique_ptr<LogStreamEntry> entry) {
    if (!entry) return;
    std::lock_guard guard(lock_);
    attachLocked(std::move(entry));
}

void LogManager::attachLocked(std::unique_ptr<LogStreamEntry> entry) {
    if (!entry->stream) attachStream(*entry, now());
    // Differs from the current group, so the first record the stream receives is stamped.
    entry->lastStampGroup = group_.load(std::memory_order_relaxed) - 1;
    // Without this the early level check would drop records that only the new stream wants.
    if (entry->level > maxLevel()) maxLevel_.store(entry->level, std::memory_order_relaxed);
    streams_.push_back(std::move(entry));
}

void LogManager::refreshTimeText(std::uint32_t group) {
    const std::time_t t = now();
    std::tm local{};
    if (localtime_r(&t, &local)) {
        const std::int32_t day = dayKey(local);
        if (day != day_) {
            // A later date rolls the daily files before this record's stamp and line, so both
            // land in the new file. A clock set back to an earlier date only changes the text.
            if (day > day_) {
                for (const auto& entry : streams_) {
                    if (entry->daily) reopenStream(*entry, t);
                }
            }
            day_ = day;
            writeDate(local);
        }
        putTwoDigits(timeText_ + kHourAt, local.tm_hour);
        putTwoDigits(timeText_ + kMinuteAt, local.tm_min);
        putTwoDigits(timeText_ + kSecondAt, local.tm_sec);
    }
    // Marks the text as current for this group, so the other streams reuse it and show the same
    // time.
    refreshGroup_ = group;
}

void LogManager::write(NamedLogger* logger, unsigned level, const LogMessage& message) {
    if (!logger) return;
    // The offset shifts the level used for filtering: level 2 with offset 3 reaches only streams
    // of level 5 or more. The line still shows the text and colour of level 2.
    const std::uint32_t effective = level + logger->offset;
    if (level >= kLevelCount || effective > maxLevel()) return;

    char text[kBufferSize] = {};
    // Rendered before the lock is taken, so a slow message does not hold up other threads.
    message.render(text, kBufferSize - 1);

    // One record's refresh, stamps and lines stay together when several threads log.
    std::lock_guard guard(lock_);
    const std::uint32_t group = group_.load(std::memory_order_relaxed);
    for (const auto& entry : streams_) {
        if (effective > entry->level) continue;
        if (entry->lastStampGroup != group) {
            // May replace entry->stream in a daily roll, so the stream is looked up again for each
            // write below.
            if (refreshGroup_ != group) refreshTimeText(group);
            if (entry->color) {
                char stamp[64];
                std::snprintf(stamp, sizeof stamp, "\x1b[4;37m%s\x1b[0m", timeText_);
                entry->stream->write(stamp);
            } else {
                entry->stream->write(timeText_);
            }
            entry->lastStampGroup = group;
        }
        char line[kBufferSize];
        formatLine(line, *entry, level, logger->name, text);
        entry->stream->write(line);
    }
}

void writeLog(NamedLogger* logger, unsigned level, const LogMessage& message) {
    if (!logger || !logger->owner || level >= kLevelCount) return;
    // Spares a record that no stream can take the call to write, which repeats the test for direct
    // callers.
    if (level + logger->offset > logger->owner->maxLevel()) return;
    logger->owner->write(logger, level, message);
}

}  // namespace framework::logger
