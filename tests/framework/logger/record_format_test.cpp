/*
 * Checks the exact text of a log record as it reaches a stream: a time stamp handed over as one
 * write, then the line with level, logger name and message as another. The fixture ties a manager
 * to a fixed clock, and capture streams keep the writes apart so that each can be compared alone.
 * Further tests cover the colour codes, the cutting of long lines and the joined result in a real
 * file.
 */
#include "framework/logger/log_manager.h"
#include "tests/framework/logger/logger_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tagora_test;
using framework::logger::LogScope;
using framework::logger::writeLog;

const std::string kEsc = "\x1b";

class RecordFormat : public testing::Test {
protected:
    ClockAt m_clock{localTime(2016, 5, 1, 10, 20, 30)};
    LogManager m_manager{testNow};
    // Filled through the reference a capture stream holds; in these tests index 0 is the stamp and
    // index 1 the first line.
    std::vector<std::string> m_writes;
};

TEST_F(RecordFormat, StampThenLineWithoutColour) {
    m_manager.addStream(captureEntry(m_writes));
    auto* log = m_manager.getLogger("flvparse", 0);
    LogScope scope(m_manager);
    writeLog(log, 0, "x");
    ASSERT_EQ(m_writes.size(), 2u);
    EXPECT_EQ(m_writes[0], "<2016-05-01 10:20:30>");
    EXPECT_EQ(m_writes[1], "[ERROR] [flvparse] x\n");
}

TEST_F(RecordFormat, StampThenLineWithColour) {
    m_manager.addStream(captureEntry(m_writes, 6, true));
    auto* log = m_manager.getLogger("flvparse", 0);
    LogScope scope(m_manager);
    writeLog(log, 0, "x");
    ASSERT_EQ(m_writes.size(), 2u);
    EXPECT_EQ(m_writes[0], kEsc + "[4;37m<2016-05-01 10:20:30>" + kEsc + "[0m");
    EXPECT_EQ(m_writes[1], kEsc + "[31m[ERROR]" + kEsc + "[0m [flvparse] x\n");
}

// The colour is the digit after the 3 in the escape sequence, so '1' gives "[31m" around the level
// text.
struct LevelCase {
    unsigned level;
    const char* text;
    char colour;
};

class LevelLine : public RecordFormat, public testing::WithParamInterface<LevelCase> {};

TEST_P(LevelLine, CarriesTheLevelsTextAndColour) {
    std::vector<std::string> coloured;
    m_manager.addStream(captureEntry(m_writes));
    m_manager.addStream(captureEntry(coloured, 6, true));
    auto* log = m_manager.getLogger("Process", 0);
    writeLog(log, GetParam().level, "m ", 7);
    ASSERT_EQ(m_writes.size(), 2u);
    ASSERT_EQ(coloured.size(), 2u);
    const std::string text = GetParam().text;
    EXPECT_EQ(m_writes[1], "[" + text + "] [Process] m 7\n");
    EXPECT_EQ(coloured[1],
              kEsc + "[3" + GetParam().colour + "m[" + text + "]" + kEsc + "[0m [Process] m 7\n");
}

// Levels 4, 5 and 6 share both text and colour, so the line alone does not tell them apart.
INSTANTIATE_TEST_SUITE_P(Levels, LevelLine,
                         testing::Values(LevelCase{0, "ERROR", '1'}, LevelCase{1, "ALARM", '3'},
                                         LevelCase{2, "EVENT", '2'}, LevelCase{3, "INFOR", '4'},
                                         LevelCase{4, "DEBUG", '6'}, LevelCase{5, "DEBUG", '6'},
                                         LevelCase{6, "DEBUG", '6'}));

TEST_F(RecordFormat, LongMessageIsCutTo1023AndLineTo1022WithLineFeed) {
    m_manager.addStream(captureEntry(m_writes));
    auto* log = m_manager.getLogger("flvparse", 0);
    std::string message(2000, 'a');
    // A running alphabet rather than one repeated letter, so that a cut at the wrong place or a
    // shifted copy shows up.
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<char>('a' + i % 26);
    writeLog(log, 0, message);

    ASSERT_EQ(m_writes.size(), 2u);
    const std::string full = "[ERROR] [flvparse] " + message.substr(0, 1023) + "\n";
    // The prefix takes 19 characters, so 1003 characters of the message survive; the line feed
    // then makes 1023 in all.
    EXPECT_EQ(m_writes[1], full.substr(0, 1022) + "\n");
}

TEST_F(RecordFormat, LineOf1023CharactersFitsExactly) {
    m_manager.addStream(captureEntry(m_writes));
    auto* log = m_manager.getLogger("flvparse", 0);
    const std::string prefix = "[ERROR] [flvparse] ";
    // 1022 - 19 = 1003 characters of message, which leaves exactly one place for the line feed.
    const std::string message(1022 - prefix.size(), 'q');
    writeLog(log, 0, message);
    ASSERT_EQ(m_writes.size(), 2u);
    EXPECT_EQ(m_writes[1], prefix + message + "\n");
    EXPECT_EQ(m_writes[1].size(), 1023u);

    // Two characters too many must cost only themselves: the line feed is kept, and the result
    // equals the line that just fitted.
    writeLog(log, 0, message + "rs");
    EXPECT_EQ(m_writes.back(), prefix + message + "\n");
}

TEST_F(RecordFormat, TimeStampAndLineShareOneLineOfAFile) {
    TempFolder folder;
    m_manager.addStream(fileEntry(folder.file("vexlor.log")));
    auto* log = m_manager.getLogger("flvparse", 0);
    writeLog(log, 0, "x");
    writeLog(log, 4, "y");
    // The stamp has no line feed of its own, so the first record continues its line, and the
    // second record of the group gets no stamp. The file is read while the manager still exists,
    // so records must have reached it by then.
    EXPECT_EQ(readFile(folder.file("vexlor.log")),
              "<2016-05-01 10:20:30>[ERROR] [flvparse] x\n[DEBUG] [flvparse] y\n");
}

}  // namespace
