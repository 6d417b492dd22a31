/*
 * Loads the logger's settings from a store: first the global ones and the offsets of the loggers
 * known so far, then one entry for each configured stream. It works by binding fields to keys, and
 * lock_ is held throughout because attachLocked changes the stream list.
 */
#include "framework/configure/config_store.h"
#include "framework/logger/log_manager.h"
#include "framework/system/logic_error.h"

#include <algorithm>
#include <string>

namespace framework::logger {
namespace {

// Of two keys bound to one field the later one wins when both have a value, so the short
// names override the older "log..." names.
void bindStreamSettings(configure::ConfigModule& module, LogStreamEntry& entry) {
    module.bind("logFile", entry.file);
    module.bind("file", entry.file);
    module.bind("logAppend", entry.append);
    module.bind("append", entry.append);
    module.bind("logLevel", entry.level);
    module.bind("level", entry.level);
    module.bind("logColor", entry.color);
    module.bind("color", entry.color);
    module.bind("logDaily", entry.daily);
    module.bind("daily", entry.daily);
    module.bind("logRoll", entry.roll);
    module.bind("roll", entry.roll);
    module.bind("logNbak", entry.nbak);
    module.bind("nbak", entry.nbak);
    module.bind("logSize", entry.size);
    module.bind("size", entry.size);
}

}  // namespace

boost::system::error_code LogManager::loadConfig(configure::ConfigStore& store) {
    std::lock_guard guard(lock_);
    loggerModule_ = &store.module("Logger");
    // getLogger binds later loggers through the kept module pointer and uses this to notice that
    // the store is gone.
    storeLifetime_ = store.lifetime();
    configure::ConfigModule& global = *loggerModule_;

    // A key without a value leaves its variable alone, so a count from an earlier load would
    // otherwise remain.
    streamCount_ = 0;
    global.bind("numLogStream", streamCount_);
    global.bind("stream_count", streamCount_);
    logPid_ = false;
    logTid_ = false;
    maxLevelSetting_ = maxLevel();
    global.bind("max_level", maxLevelSetting_);
    // Must come before the streams are attached, as they can raise the level: a max_level of 2 and
    // a stream of level 4 end at 4.
    maxLevel_.store(maxLevelSetting_, std::memory_order_relaxed);
    global.bind("log_pid", logPid_);
    global.bind("log_tid", logTid_);
    for (auto it = loggers_.rbegin(); it != loggers_.rend(); ++it) {
        global.bind((*it)->name, (*it)->offset);
    }

    const std::int32_t count = std::min(streamCount_, kMaxStreams);
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name = "LogStream";
        name += static_cast<char>('0' + i);
        auto entry = std::make_unique<LogStreamEntry>();
        bindStreamSettings(store.module(name), *entry);
        // Moving the pointer leaves the entry at its address, so the references bound just above
        // stay valid.
        attachLocked(std::move(entry));
    }
    return system::logic_error::ok;
}

}  // namespace framework::logger
