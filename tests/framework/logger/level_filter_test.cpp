/*
 * Checks which records reach a stream and how a logger's offset shifts them. A record's level plus
 * its logger's offset gives the effective level, which is compared with the stream's level, while
 * the printed label follows the level the caller passed. Capture streams collect the writes, and
 * linesOnly strips the time stamps so that results do not depend on the clock. The GetLogger tests
 * cover how loggers are found by name and where their offset comes from.
 */
#include "framework/configure/config_store.h"
#include "framework/logger/log_manager.h"
#include "tests/framework/logger/logger_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tagora_test;
using framework::configure::ConfigStore;
using framework::logger::writeLog;

// Keeps the writes that begin with '['. Stamps begin with '<' and fall out; a coloured line begins
// with an escape code and would fall out too, so this suits plain streams only.
std::vector<std::string> linesOnly(const std::vector<std::string>& writes) {
    std::vector<std::string> lines;
    for (const auto& w : writes) {
        if (!w.empty() && w.front() == '[') lines.push_back(w);
    }
    return lines;
}

TEST(LevelFilter, StreamAtLevelFourTakesLevelsZeroToFour) {
    LogManager manager(testNow);
    std::vector<std::string> writes;
    manager.addStream(captureEntry(writes, 4));
    auto* log = manager.getLogger("flvparse", 0);
    // The level doubles as the message, so each line tells which level produced it.
    for (unsigned level = 0; level <= 8; ++level) writeLog(log, level, level);
    EXPECT_EQ(linesOnly(writes),
              (std::vector<std::string>{"[ERROR] [flvparse] 0\n", "[ALARM] [flvparse] 1\n",
                                        "[EVENT] [flvparse] 2\n", "[INFOR] [flvparse] 3\n",
                                        "[DEBUG] [flvparse] 4\n"}));
}

TEST(LevelFilter, LevelSevenIsNeverWritten) {
    LogManager manager(testNow);
    std::vector<std::string> writes;
    manager.addStream(captureEntry(writes, 0xFFFFFFFFu));
    auto* log = manager.getLogger("flvparse", 0);
    writeLog(log, 7, "seven");
    // Level 7 is refused on the direct path as well, although the stream has the highest level
    // there is. Level 6 passes and carries the same DEBUG label as level 4.
    manager.write(log, 7, framework::logger::LogMessage("seven"));
    writeLog(log, 6, "six");
    EXPECT_EQ(linesOnly(writes), (std::vector<std::string>{"[DEBUG] [flvparse] six\n"}));
}

TEST(LevelFilter, NothingIsWrittenBeforeConfiguration) {
    LogManager manager(testNow);
    EXPECT_EQ(manager.maxLevel(), 0u);
    auto* log = manager.getLogger("flvparse", 0);
    writeLog(log, 0, "goes nowhere");
    // The test passes when both calls simply return: a manager without streams and a null logger
    // are accepted.
    writeLog(nullptr, 0, "no logger");
    SUCCEED();
}

TEST(LevelFilter, OffsetFromSettingsMakesDebugRecordsEffectiveLevelFive) {
    TempFolder folder;
    writeFile(folder.file("p.ini"), "[Logger]\nflvparse=1\nProcess=2\n");
    ConfigStore store(folder.file("p.ini"));
    store.addDefault("Logger.stream_count=1");
    store.addDefault("LogStream0.file=STDOUT");
    store.addDefault("LogStream0.level=4");

    LogManager manager(testNow);
    auto* before = manager.getLogger("flvparse", 0);  // requested before configuration
    manager.loadConfig(store);
    std::vector<std::string> writes;
    // Takes the place of the standard output stream; the entry keeps its configured level 4.
    entryAt(manager, 0).stream = std::make_unique<CaptureStream>(writes);
    auto* after = manager.getLogger("Process", 0);  // requested after configuration

    // loadConfig also updates loggers handed out earlier, here from the caller's 0 to 1.
    EXPECT_EQ(before->offset, 1u);
    EXPECT_EQ(after->offset, 2u);
    // With offset 1, 4 + 1 = 5 is above the stream's 4 and 3 + 1 = 4 is not; with offset 2, 3 + 2
    // = 5 is above it and 2 + 2 = 4 is not.
    writeLog(before, 4, "dropped");
    writeLog(before, 3, "kept");
    writeLog(after, 3, "dropped");
    writeLog(after, 2, "kept");
    EXPECT_EQ(linesOnly(writes),
              (std::vector<std::string>{"[INFOR] [flvparse] kept\n", "[EVENT] [Process] kept\n"}));
}

TEST(LevelFilter, OffsetWrapsAsUnsigned) {
    LogManager manager(testNow);
    std::vector<std::string> writes;
    manager.addStream(captureEntry(writes, 4));
    // Adding 0xFFFFFFFF is subtracting one modulo 2^32: level 5 becomes 4 and passes, level 0
    // becomes 4294967295 and is dropped.
    auto* log = manager.getLogger("odd", 0xFFFFFFFFu);
    writeLog(log, 5, "five minus one");
    writeLog(log, 0, "wraps to the top");
    EXPECT_EQ(linesOnly(writes), (std::vector<std::string>{"[DEBUG] [odd] five minus one\n"}));
}

TEST(GetLogger, SameNameGivesTheFirstLoggerWithItsOffset) {
    LogManager manager(testNow);
    // Two arrays with equal text but different addresses show that names are compared by content.
    char first[] = "flvparse";
    char second[] = "flvparse";
    auto* a = manager.getLogger(first, 0);
    auto* b = manager.getLogger(second, 3);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->offset, 0u);
    EXPECT_EQ(b->owner, &manager);
    EXPECT_NE(manager.getLogger("FLVPARSE", 0), a);
    EXPECT_EQ(manager.getLogger(nullptr, 0), nullptr);
}

TEST(GetLogger, AfterTheStoreIsGoneKeepsTheCallersOffset) {
    LogManager manager(testNow);
    {
        TempFolder folder;
        ConfigStore store(folder.file("absent.ini"));
        store.addDefault("Logger.late=4");
        manager.loadConfig(store);
    }
    // The store's "late=4" no longer counts once the store is destroyed, so the offset is the 1
    // passed here.
    EXPECT_EQ(manager.getLogger("late", 1)->offset, 1u);
}

}  // namespace
