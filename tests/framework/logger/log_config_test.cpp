/*
 * Checks how settings become log streams. A test fills a ConfigStore from an ini file, from
 * default lines or from both, hands it to loadConfig, and then looks at the resulting entries or
 * at what a logger really writes. The clock is fixed, so stamps and backup names can be compared
 * as exact text. Covered are the precedence between long and short key names, the overall maximum
 * level, the number of streams, and the console names that stand in for a file.
 */
#include "framework/configure/config_store.h"
#include "framework/logger/log_manager.h"
#include "framework/logger/ofile_stream.h"
#include "framework/system/logic_error.h"
#include "tests/framework/logger/logger_test_support.h"

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include <string>

namespace {

using namespace tagora_test;
using framework::configure::ConfigStore;
using framework::logger::LogManagerTestAccess;
using framework::logger::writeLog;
namespace bfs = boost::filesystem;

// Base for the parameterised fixtures further down as well. The folder is declared before the
// manager, so the manager is destroyed before the log files are removed.
class LoadConfig : public testing::Test {
protected:
    // A store reading `ini` (when given) and holding the program's four default lines.
    std::unique_ptr<ConfigStore> startUpStore(const std::string& ini = "") {
        // With no ini text the file is not created, and the store is given a path where nothing
        // exists, as on a first start.
        if (!ini.empty()) writeFile(m_folder.file("vexlor.ini"), ini);
        auto store = std::make_unique<ConfigStore>(m_folder.file("vexlor.ini"));
        store->addDefault("Logger.stream_count=1");
        // The log lies one folder below the temporary one, in a folder that does not exist yet, so
        // opening it has to create that folder.
        store->addDefault("LogStream0.file=" + logFile());
        store->addDefault("LogStream0.level=4");
        store->addDefault("LogStream0.daily=1");
        return store;
    }
    std::string logFile() const { return m_folder.file("Kestova/vexlor.log"); }

    TempFolder m_folder;
    ClockAt m_clock{localTime(2016, 5, 1, 10, 20, 30)};
    LogManager m_manager{testNow};
};

TEST_F(LoadConfig, StartUpDefaultsGiveOneDailyFileAtLevelFour) {
    auto store = startUpStore();
    EXPECT_EQ(m_manager.loadConfig(*store), framework::system::logic_error::ok);

    ASSERT_EQ(LogManagerTestAccess::streams(m_manager).size(), 1u);
    const auto& entry = entryAt(m_manager, 0);
    EXPECT_EQ(entry.file, logFile());
    EXPECT_EQ(entry.level, 4u);
    EXPECT_TRUE(entry.daily);
    EXPECT_FALSE(entry.append);
    EXPECT_FALSE(entry.color);
    EXPECT_EQ(m_manager.maxLevel(), 4u);
    // First start: the data folder, its backup folder and an empty log file exist.
    EXPECT_TRUE(bfs::is_directory(m_folder.file("Kestova/log_bak")));
    EXPECT_TRUE(bfs::exists(logFile()));
    EXPECT_EQ(bfs::file_size(logFile()), 0u);

    auto* log = m_manager.getLogger("flvparse", 0);
    // 5 is above the stream's level 4, so this record must leave no trace, not even a stamp.
    writeLog(log, 5, "never in the file");
    writeLog(log, 4, "[ParseFLVFile] entry");
    EXPECT_EQ(readFile(logFile()),
              "<2016-05-01 10:20:30>[DEBUG] [flvparse] [ParseFLVFile] entry\n");
}

TEST_F(LoadConfig, SecondStartMovesThePreviousLogIntoTheBackupFolder) {
    bfs::create_directories(m_folder.file("Kestova"));
    writeFile(logFile(), "first run\n");
    auto store = startUpStore();
    m_manager.loadConfig(*store);

    // The name is built from the fixed clock, 2016-05-01 10:20:30. The move happens during
    // loadConfig, before anything is logged.
    EXPECT_EQ(readFile(m_folder.file("Kestova/log_bak/vexlor_20160501_102030.log")), "first run\n");
    EXPECT_EQ(bfs::file_size(logFile()), 0u);
}

TEST_F(LoadConfig, FileKeysBoundEarlierLoseToDefaultsOfKeysBoundLater) {
    // The ini file uses the long key names, the defaults the short ones. A short key beats its
    // long form even when it comes from a default, so stream_count=1 beats numLogStream=2 and
    // level=4 beats logLevel=6.
    auto store = startUpStore("[Logger]\nnumLogStream=2\n[LogStream0]\nlogLevel=6\n");
    m_manager.loadConfig(*store);
    ASSERT_EQ(LogManagerTestAccess::streams(m_manager).size(), 1u);
    EXPECT_EQ(entryAt(m_manager, 0).level, 4u);
}

TEST_F(LoadConfig, ShortKeyWinsWhenBothAreSet) {
    // Three settings appear under both names with different values, and the short one decides:
    // file, level and append. The colour is given only as logColor, which still takes effect
    // because no short key competes with it.
    auto store = startUpStore(
        "[LogStream0]\nlogFile=STDOUT\nfile=DBGVIEW\nlogColor=1\nlogLevel=2\nlevel=6\n"
        "logAppend=1\nappend=0\nlogSize=10\n");
    m_manager.loadConfig(*store);
    const auto& entry = entryAt(m_manager, 0);
    EXPECT_EQ(entry.file, "DBGVIEW");
    EXPECT_TRUE(entry.color);
    EXPECT_EQ(entry.level, 6u);
    EXPECT_FALSE(entry.append);
}

TEST_F(LoadConfig, IniFileOverridesTheDefaultLevel) {
    // Here the ini file uses the same short key as the default, so the file's 6 replaces the
    // default 4.
    auto store = startUpStore("[LogStream0]\nlevel=6\n");
    m_manager.loadConfig(*store);
    EXPECT_EQ(entryAt(m_manager, 0).level, 6u);
    EXPECT_EQ(m_manager.maxLevel(), 6u);
}

// One value for Logger.max_level, and the maximum expected beside a stream of level 4.
struct MaxLevelCase {
    const char* setting;  // nullptr: no max_level key
    unsigned expected;
};

// Joins the LoadConfig fixture with a test parameter, so that the cases can use startUpStore.
class MaxLevel : public LoadConfig, public testing::WithParamInterface<MaxLevelCase> {};

TEST_P(MaxLevel, IsTheGreaterOfSettingAndStreamLevels) {
    auto store = startUpStore();
    if (GetParam().setting)
        store->addDefault(std::string("Logger.max_level=") + GetParam().setting);
    m_manager.loadConfig(*store);
    EXPECT_EQ(m_manager.maxLevel(), GetParam().expected);
}

// The stream's level 4 is a floor: "2" cannot lower it and "9" raises it to 9. "nine" is not a
// number and leaves the result at 4, as if the key were not set.
INSTANTIATE_TEST_SUITE_P(Settings, MaxLevel,
                         testing::Values(MaxLevelCase{nullptr, 4}, MaxLevelCase{"2", 4},
                                         MaxLevelCase{"9", 9}, MaxLevelCase{"nine", 4}));

TEST_F(LoadConfig, StreamCountZeroOrLessAttachesNothing) {
    for (const char* count : {"0", "-3"}) {
        // A fresh manager for each count keeps the two cases apart.
        LogManager manager(testNow);
        ConfigStore store(m_folder.file("absent.ini"));
        store.addDefault(std::string("Logger.stream_count=") + count);
        manager.loadConfig(store);
        EXPECT_TRUE(LogManagerTestAccess::streams(manager).empty()) << count;
        EXPECT_EQ(manager.maxLevel(), 0u);
    }
}

TEST_F(LoadConfig, EleventhStreamReadsTheModuleAfterNine) {
    ConfigStore store(m_folder.file("absent.ini"));
    store.addDefault("Logger.stream_count=11");
    store.addDefault("LogStream9.level=1");
    // The digit of a module name is the character '0' plus the index. For index 10 that is 48 + 10
    // = 58, the character ':', so the eleventh stream reads "LogStream:" and not "LogStream10".
    store.addDefault("LogStream:.level=2");
    m_manager.loadConfig(store);
    ASSERT_EQ(LogManagerTestAccess::streams(m_manager).size(), 11u);
    EXPECT_EQ(entryAt(m_manager, 9).level, 1u);
    EXPECT_EQ(entryAt(m_manager, 10).level, 2u);
}

TEST_F(LoadConfig, ProcessIdFlagsAreStored) {
    // Both "1" and "true" are read as true.
    auto store = startUpStore("[Logger]\nlog_pid=1\nlog_tid=true\n");
    m_manager.loadConfig(*store);
    EXPECT_TRUE(LogManagerTestAccess::logPid(m_manager));
    EXPECT_TRUE(LogManagerTestAccess::logTid(m_manager));
}

// A file setting that means a console, and the channel its output must appear on: an empty name
// and STDOUT go to standard output, DBGVIEW to standard error.
struct ConsoleCase {
    const char* setting;
    bool toStandardError;
};

class ConsoleStream : public LoadConfig, public testing::WithParamInterface<ConsoleCase> {};

TEST_P(ConsoleStream, NeverRollsAndWritesToItsChannel) {
    ConfigStore store(m_folder.file("absent.ini"));
    store.addDefault("Logger.stream_count=1");
    store.addDefault(std::string("LogStream0.file=") + GetParam().setting);
    // The three rolling settings are switched on deliberately; the expectations below show that
    // loadConfig clears them for a console.
    store.addDefault("LogStream0.daily=1");
    store.addDefault("LogStream0.roll=1");
    store.addDefault("LogStream0.size=100");
    m_manager.loadConfig(store);
    const auto& entry = entryAt(m_manager, 0);
    EXPECT_FALSE(entry.daily);
    EXPECT_FALSE(entry.roll);
    EXPECT_EQ(entry.size, 0u);

    auto* log = m_manager.getLogger("flvparse", 0);
    // Both channels are captured, so that the last check can prove the other one stayed silent.
    // Capture has to start before the first record.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    writeLog(log, 0, "console");
    g_now += 86400 * 2;  // a change of date does not touch the stream
    // Opens a new group, so that the second record gets a stamp with the new date.
    framework::logger::LogScope scope(m_manager);
    writeLog(log, 0, "two days on");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string expected =
        "<2016-05-01 10:20:30>[ERROR] [flvparse] console\n"
        "<2016-05-03 10:20:30>[ERROR] [flvparse] two days on\n";
    EXPECT_EQ(GetParam().toStandardError ? err : out, expected);
    EXPECT_EQ(GetParam().toStandardError ? out : err, "");
}

INSTANTIATE_TEST_SUITE_P(Settings, ConsoleStream,
                         testing::Values(ConsoleCase{"", false}, ConsoleCase{"STDOUT", false},
                                         ConsoleCase{"DBGVIEW", true}));

TEST_F(LoadConfig, LowerCaseStdoutNamesAFile) {
    // "stdout" is a relative path, so the current folder must be the temporary one before
    // loadConfig opens it. Only the upper-case spelling means the console.
    CurrentFolderGuard inFolder(m_folder.path());
    ConfigStore store(m_folder.file("absent.ini"));
    store.addDefault("Logger.stream_count=1");
    store.addDefault("LogStream0.file=stdout");
    m_manager.loadConfig(store);
    writeLog(m_manager.getLogger("flvparse", 0), 0, "in a file");
    EXPECT_EQ(readFile(m_folder.file("stdout")),
              "<2016-05-01 10:20:30>[ERROR] [flvparse] in a file\n");
}

}  // namespace
