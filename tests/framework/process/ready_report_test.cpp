/*
 * Checks how text of the form name:digits becomes an error code, first from strings and then from
 * a real pipe. The pipe tests pass a wait of 0, so the bytes, or the closing of the write end,
 * must be in place before the read starts.
 */
#include "framework/process/ready_report.h"
#include "framework/system/error_category.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace framework::process {
namespace {

struct ReportCase {
    std::string report;
    std::string category;
    int value;
};

class ReadyReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReadyReport, CarriesCategoryAndValue) {
    const ReportCase& c = GetParam();
    const auto ec = parse_ready_report(c.report);
    EXPECT_EQ(system::category_name(ec.category()), c.category);
    EXPECT_EQ(ec.value(), c.value);
}

// Digits are hexadecimal with the lowest first, so "41" is 0x14, which is 20. A NUL ends the text,
// so the ":9" after it changes nothing. Text without a colon gives process 2.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadyReport,
    ::testing::Values(ReportCase{"logic:41", "logic", 20}, ReportCase{"process:2", "process", 2},
                      ReportCase{"system:", "system", 0}, ReportCase{"GENERIC:2", "GENERIC", 2},
                      // Unknown names, case included, give the generic category.
                      ReportCase{"Logic:1", "GENERIC", 1},
                      // Negative values travel as their 32-bit two's complement.
                      ReportCase{"logic:" + std::string("????????"), "logic", -1},
                      ReportCase{std::string("logic:41\0:9", 11), "logic", 20},
                      ReportCase{"ready", "process", 2}, ReportCase{"", "process", 2}));

class ReportPipe : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::pipe(m_ends), 0); }
    void TearDown() override {
        ::close(m_ends[0]);
        if (m_ends[1] >= 0) ::close(m_ends[1]);
    }
    int m_ends[2] = {-1, -1};
};

// The write end stays open, so the reader has to return on the bytes it has, not wait for end of
// file.
TEST_F(ReportPipe, ReadsWhatTheChildWrote) {
    ASSERT_EQ(::write(m_ends[1], "process:1", 9), 9);
    const auto ec = read_ready_report(m_ends[0], 0);
    EXPECT_STREQ(ec.category().name(), "process");
    EXPECT_EQ(ec.value(), 1);
}

TEST_F(ReportPipe, GivesUpWithTimeOutWhenNothingComes) {
    const auto ec = read_ready_report(m_ends[0], 0);
    EXPECT_STREQ(ec.category().name(), "logic");
    EXPECT_EQ(ec.value(), 14);
}

TEST_F(ReportPipe, ClosedWithoutReportIsNotAlive) {
    ::close(m_ends[1]);
    // Keeps TearDown from closing the same descriptor number a second time.
    m_ends[1] = -1;
    const auto ec = read_ready_report(m_ends[0], 0);
    EXPECT_STREQ(ec.category().name(), "process");
    EXPECT_EQ(ec.value(), 2);
}

}  // namespace
}  // namespace framework::process
