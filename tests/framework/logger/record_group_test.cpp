/*
 * Checks when a stream gets a time stamp: once per record group, just before the first record of
 * that group which the stream admits. Groups are opened by a LogScope and by its end, and records
 * written without a scope form a group too. The tests move the shared clock between records, so
 * the stamps show which group a record belongs to and when its time was taken.
 */
#include "framework/logger/log_manager.h"
#include "tests/framework/logger/logger_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tagora_test;
using framework::logger::LogScope;
using framework::logger::NamedLogger;
using framework::logger::writeLog;

// Two streams: "debug" admits levels up to 4, "errors" only level 0.
class RecordGroups : public testing::Test {
protected:
    void SetUp() override {
        m_manager.addStream(captureEntry(m_debug, 4));
        m_manager.addStream(captureEntry(m_errors, 0));
        m_log = m_manager.getLogger("flvparse", 0);
    }
    ClockAt m_clock{localTime(2016, 5, 1, 10, 20, 30)};
    LogManager m_manager{testNow};
    std::vector<std::string> m_debug;
    std::vector<std::string> m_errors;
    NamedLogger* m_log = nullptr;
};

TEST_F(RecordGroups, OneStampPerGroupAndStream) {
    writeLog(m_log, 0, "a");
    writeLog(m_log, 0, "b");
    EXPECT_EQ(m_debug, (std::vector<std::string>{"<2016-05-01 10:20:30>", "[ERROR] [flvparse] a\n",
                                                 "[ERROR] [flvparse] b\n"}));
    // Level 0 passes both limits, and each stream gets its own copy of the stamp.
    EXPECT_EQ(m_errors, m_debug);
}

TEST_F(RecordGroups, ScopeBeginAndEndStartNewGroups) {
    writeLog(m_log, 4, "before");
    g_now += 5;
    {
        // Opening the scope ends the group of "before", so "inside" is stamped anew with 10:20:35,
        // five seconds later.
        LogScope scope(m_manager);
        writeLog(m_log, 4, "inside");
        writeLog(m_log, 4, "inside again");
        g_now += 5;
        // Ending the scope by hand starts the next group at once, without waiting for the
        // destructor; "after" is stamped 10:20:40.
        scope.end();
        writeLog(m_log, 4, "after");
        // A second end must not open another group, or "still after" would carry a stamp.
        scope.end();  // ends once only
        writeLog(m_log, 4, "still after");
    }
    EXPECT_EQ(m_debug, (std::vector<std::string>{
                           "<2016-05-01 10:20:30>", "[DEBUG] [flvparse] before\n",
                           "<2016-05-01 10:20:35>", "[DEBUG] [flvparse] inside\n",
                           "[DEBUG] [flvparse] inside again\n", "<2016-05-01 10:20:40>",
                           "[DEBUG] [flvparse] after\n", "[DEBUG] [flvparse] still after\n"}));
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(RecordGroups, StreamNotReachedIsStampedWithItsNextRecord) {
    writeLog(m_log, 3, "debug only");
    g_now += 7;  // the group's time text was fixed by the first record
    writeLog(m_log, 0, "both");
    EXPECT_EQ(m_debug,
              (std::vector<std::string>{"<2016-05-01 10:20:30>", "[INFOR] [flvparse] debug only\n",
                                        "[ERROR] [flvparse] both\n"}));
    // The clock already stands at 10:20:37, yet this stream's first stamp reads 10:20:30, because
    // the text belongs to the group and not to the stream.
    EXPECT_EQ(m_errors,
              (std::vector<std::string>{"<2016-05-01 10:20:30>", "[ERROR] [flvparse] both\n"}));

    LogScope scope(m_manager);
    writeLog(m_log, 3, "new group");
    // The scope's only record never reached the errors stream, so its next stamp comes from the
    // group that begins here.
    scope.end();
    writeLog(m_log, 0, "errors get the stamp of their own group");
    EXPECT_EQ(m_errors,
              (std::vector<std::string>{
                  "<2016-05-01 10:20:30>", "[ERROR] [flvparse] both\n", "<2016-05-01 10:20:37>",
                  "[ERROR] [flvparse] errors get the stamp of their own group\n"}));
}

TEST_F(RecordGroups, StreamAddedLaterIsStampedFirst) {
    writeLog(m_log, 0, "a");
    std::vector<std::string> late;
    m_manager.addStream(captureEntry(late));
    writeLog(m_log, 0, "b");
    // Whether a stamp is due is tracked for each stream: the group is already under way, but the
    // new stream has not seen its stamp.
    EXPECT_EQ(late, (std::vector<std::string>{"<2016-05-01 10:20:30>", "[ERROR] [flvparse] b\n"}));
}

}  // namespace
