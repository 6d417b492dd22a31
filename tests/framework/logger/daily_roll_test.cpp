/*
 * Checks when a daily log file is rolled over, using a clock the tests set by hand. The date
 * counts when a group of records opens, not at each record, so a test moves g_now, opens a
 * LogScope and then writes. By default the old file goes to log_bak under a name stamped with the
 * time of the roll; with nbak the file just starts again empty. The streams beside the daily one
 * show that a roll, even a failed one, leaves them alone.
 */
#include "framework/logger/log_manager.h"
#include "tests/framework/logger/logger_test_support.h"

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include <string>
#include <vector>

namespace {

using namespace tagora_test;
using framework::logger::LogScope;
using framework::logger::NamedLogger;
using framework::logger::writeLog;
namespace bfs = boost::filesystem;

// A daily file, a file that does not roll, and a captured console, from one minute to midnight.
class DailyRoll : public testing::Test {
protected:
    // The order of the addStream calls fixes the indexes: the daily file is entry 0, which a later
    // entryAt call relies on.
    void SetUp() override {
        auto daily = fileEntry(dailyFile());
        daily->daily = true;
        m_manager.addStream(std::move(daily));
        m_manager.addStream(fileEntry(steadyFile()));
        m_manager.addStream(captureEntry(m_console));
        m_log = m_manager.getLogger("flvparse", 0);
    }
    std::string dailyFile() const { return m_folder.file("logs/app.log"); }
    std::string steadyFile() const { return m_folder.file("steady/all.log"); }
    void record(const char* message) { writeLog(m_log, 0, message); }

    // Declared first and so destroyed last: the manager is gone before its files are deleted.
    TempFolder m_folder;
    ClockAt m_clock{localTime(2016, 5, 1, 23, 59, 58)};
    LogManager m_manager{testNow};
    std::vector<std::string> m_console;
    NamedLogger* m_log = nullptr;
};

TEST_F(DailyRoll, FirstGroupOfTheNewDayRollsBeforeItsStamp) {
    record("late");
    g_now = localTime(2016, 5, 2, 0, 0, 3);
    record("same group, still the old file");
    LogScope scope(m_manager);
    record("new day");

    EXPECT_EQ(readFile(m_folder.file("logs/log_bak/app_20160502_000003.log")),
              "<2016-05-01 23:59:58>[ERROR] [flvparse] late\n"
              "[ERROR] [flvparse] same group, still the old file\n");
    EXPECT_EQ(readFile(dailyFile()), "<2016-05-02 00:00:03>[ERROR] [flvparse] new day\n");
    EXPECT_EQ(readFile(steadyFile()),
              "<2016-05-01 23:59:58>[ERROR] [flvparse] late\n"
              "[ERROR] [flvparse] same group, still the old file\n"
              "<2016-05-02 00:00:03>[ERROR] [flvparse] new day\n");
    // Writes 0 to 2 are the first stamp, "late" and the record of the same group, so the new
    // group's stamp is write 3.
    EXPECT_EQ(m_console.at(3), "<2016-05-02 00:00:03>");
}

TEST_F(DailyRoll, SeveralDaysLaterRollOnce) {
    record("day one");
    g_now = localTime(2016, 5, 5, 8, 0, 0);
    LogScope scope(m_manager);
    record("day five");
    // Ending the scope lets the next record open a group of its own, with a new stamp but on a
    // date already rolled to.
    scope.end();
    g_now += 60;
    record("day five, a minute on");

    EXPECT_EQ(readFile(dailyFile()),
              "<2016-05-05 08:00:00>[ERROR] [flvparse] day five\n"
              "<2016-05-05 08:01:00>[ERROR] [flvparse] day five, a minute on\n");
    std::vector<std::string> backups;
    for (const auto& e : bfs::directory_iterator(m_folder.file("logs/log_bak"))) {
        backups.push_back(e.path().filename().string());
    }
    // Four days pass, yet there is one backup, named for the moment of the roll and not for the
    // days skipped.
    EXPECT_EQ(backups, (std::vector<std::string>{"app_20160505_080000.log"}));
}

TEST_F(DailyRoll, ClockSetBackChangesTheDateWithoutRolling) {
    record("day one");
    g_now = localTime(2016, 4, 30, 12, 0, 0);
    LogScope scope(m_manager);
    record("the day before");
    EXPECT_EQ(readFile(dailyFile()),
              "<2016-05-01 23:59:58>[ERROR] [flvparse] day one\n"
              "<2016-04-30 12:00:00>[ERROR] [flvparse] the day before\n");
    // The backup folder exists since the file was first opened; that it is empty shows that an
    // earlier date does not roll.
    EXPECT_TRUE(bfs::is_empty(m_folder.file("logs/log_bak")));
}

TEST_F(DailyRoll, FileThatCannotBeReopenedDropsOnlyItsOwnRecords) {
    record("day one");
    bfs::remove_all(m_folder.file("logs"));
    // A plain file under the folder's name keeps the roll from creating the folder again, so
    // reopening the log has to fail.
    writeFile(m_folder.file("logs"), "a file where the folder was\n");
    g_now = localTime(2016, 5, 2, 0, 0, 1);
    LogScope scope(m_manager);
    record("day two");

    EXPECT_EQ(readFile(m_folder.file("logs")), "a file where the folder was\n");
    // -1 is what a stream without an open file reports.
    EXPECT_EQ(entryAt(m_manager, 0).stream->tell(), -1);
    EXPECT_EQ(m_console.back(), "[ERROR] [flvparse] day two\n");
    EXPECT_NE(readFile(steadyFile()).find("day two"), std::string::npos);
}

TEST(DailyRollNoBackup, NewDayStartsTheFileAfresh) {
    TempFolder folder;
    g_now = localTime(2016, 5, 1, 23, 59, 59);
    LogManager manager(testNow);
    auto entry = fileEntry(folder.file("app.log"));
    entry->daily = true;
    entry->nbak = true;
    manager.addStream(std::move(entry));
    auto* log = manager.getLogger("flvparse", 0);
    // Longer than the next record, so old bytes would show behind it if the file were overwritten
    // without being emptied first.
    writeLog(log, 0, "a line of the past day, longer than the next one");
    g_now += 10;
    LogScope scope(manager);
    writeLog(log, 0, "new");
    EXPECT_EQ(readFile(folder.file("app.log")), "<2016-05-02 00:00:09>[ERROR] [flvparse] new\n");
    EXPECT_FALSE(bfs::exists(folder.file("log_bak")));
}

}  // namespace
