/*
 * Drives one log manager from eight threads at once and checks that no record is lost, doubled or
 * torn. The threads write to two shared loggers, and the manager passes each record to a plain
 * file and to a coloured capture. Once the threads have joined, the file is parsed line by line to
 * account for each thread and record number, and the captured writes are checked one by one.
 */
#include "framework/logger/log_manager.h"
#include "tests/framework/logger/logger_test_support.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tagora_test;
using framework::logger::LogScope;
using framework::logger::writeLog;

TEST(ConcurrentWrite, EveryLineStaysWholeAndEveryRecordArrivesOnce) {
    constexpr int kThreads = 8;
    constexpr int kRecords = 500;
    TempFolder folder;
    g_now = localTime(2016, 5, 1, 10, 20, 30);
    LogManager manager(testNow);
    manager.addStream(fileEntry(folder.file("threads.log")));
    std::vector<std::string> captured;
    manager.addStream(captureEntry(captured, 6, true));

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&manager, t] {
            // Four threads share each name, so the first requests for a logger can race as well.
            auto* log = manager.getLogger(t % 2 ? "odd" : "even", 0);
            for (int i = 0; i < kRecords; ++i) {
                LogScope scope(manager);
                // i % 5 runs through levels 0 to 4, one for each of the five labels the pattern
                // accepts.
                writeLog(log, static_cast<unsigned>(i % 5), "thread ", t, " record ", i,
                         " padding to make the line long enough to be torn");
            }
        });
    }
    // captured is a plain vector, so it may be read only after the writers have finished.
    for (auto& thread : threads) thread.join();

    const std::regex line(
        R"((<2016-05-01 10:20:30>)?\[(ERROR|ALARM|EVENT|INFOR|DEBUG)\] \[(odd|even)\] )"
        R"(thread (\d) record (\d+) padding to make the line long enough to be torn)");
    std::istringstream file(readFile(folder.file("threads.log")));
    std::set<std::pair<int, int>> seen;
    std::string text;
    int lines = 0;
    while (std::getline(file, text)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, line)) << text;
        const int t = std::stoi(m[4]);
        EXPECT_EQ(m[3], t % 2 ? "odd" : "even");
        // emplace reports false for a pair already present, so a doubled record fails here; a lost
        // one shows in the totals, 8 * 500 = 4000.
        EXPECT_TRUE(seen.emplace(t, std::stoi(m[5])).second) << text;
        ++lines;
    }
    EXPECT_EQ(lines, kThreads * kRecords);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kRecords));
    // Scopes of different threads overlap, so records may share a group and its stamp; but
    // each write is one whole stamp or one whole line, and a stamp is always followed by a line.
    const std::string stamp = "\x1b[4;37m<2016-05-01 10:20:30>\x1b[0m";
    int capturedLines = 0;
    for (std::size_t i = 0; i < captured.size(); ++i) {
        if (captured[i] == stamp) {
            ASSERT_LT(i + 1, captured.size());
            EXPECT_NE(captured[i + 1], stamp);
        } else {
            // rfind with position 0 matches only at the start of the string.
            EXPECT_EQ(captured[i].rfind("\x1b[3", 0), 0u) << captured[i];
            EXPECT_EQ(captured[i].back(), '\n');
            ++capturedLines;
        }
    }
    EXPECT_EQ(capturedLines, kThreads * kRecords);
}

}  // namespace
