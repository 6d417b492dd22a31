/*
 * Checks how running processes are recognised: the comparison of program names, the reading of a
 * process's command line as words, and the search that lists matching processes. The fixture
 * starts the helper program and waits for its ready report, so that its arguments can be read by
 * the time a test looks. Other processes may match as well, so the search tests look for their own
 * child by pid.
 */
#include "framework/process/process.h"
#include "framework/process/process_info.h"

#include "process_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace framework::process {
namespace {

using process_test::ChildGuard;
using process_test::kHelper;
using process_test::uniqueTag;

struct MatchCase {
    std::string program;
    std::string module;
    bool matches;
};

class ProgramMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ProgramMatch, ComparesStems) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(matches_program(c.program, c.module), c.matches) << c.program << " / " << c.module;
}

// Directory and ".exe" are dropped on either side before an exact, case-sensitive comparison:
// "/usr/bin/rtmpdump" becomes "rtmpdump" and matches, "Rtmpdump" does not. An empty program
// matches any module.
INSTANTIATE_TEST_SUITE_P(Table, ProgramMatch,
                         ::testing::Values(MatchCase{"", "anything", true},
                                           MatchCase{"rtmpdump.exe", "rtmpdump", true},
                                           MatchCase{"rtmpdump", "rtmpdump.exe", true},
                                           MatchCase{"/usr/bin/rtmpdump", "rtmpdump", true},
                                           MatchCase{"rtmpdump", "Rtmpdump", false},
                                           MatchCase{"rtmpdump", "rtmpdump2", false},
                                           // A root name and a root directory: whole paths.
                                           MatchCase{"//host/bin/rtmpdump", "rtmpdump", false}));

class RunningChild : public ::testing::Test {
protected:
    // Reporting ready first: the kernel fills in a new program's arguments only after
    // posix_spawn has returned.
    void start(std::vector<std::string> args) {
        ProcessOptions options;
        // The report has to come before the test's own commands, since the helper runs its words
        // left to right and a leading "sleep" would hold it back.
        options.args = {"ready", "system", "0"};
        options.args.insert(options.args.end(), args.begin(), args.end());
        options.wait = true;
        boost::system::error_code ec;
        m_child.create(kHelper, options, ec);
        // Set up before the check below, so that a child which started but reported an error is
        // still looked after.
        m_guard = std::make_unique<ChildGuard>(m_child.pid());
        // A fatal failure only leaves this method, which is why the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_FALSE(ec) << ec.message();
    }
    Process m_child;
    std::unique_ptr<ChildGuard> m_guard;
};

TEST_F(RunningChild, CommandLineWordsKeepQuotesAndDropEmptyWords) {
    const std::string tag = uniqueTag();
    ASSERT_NO_FATAL_FAILURE(start({"sleep", "30000", "", "a b", "tag", tag}));
    // The old entry shows that the result replaces the contents instead of being added to them.
    std::vector<std::string> words{"stale"};
    ASSERT_TRUE(read_command_line(m_child.pid(), words));
    // The words are not the original arguments: the empty one comes back as two quote characters,
    // and "a b" is split at its blank into two words that each keep one quote.
    EXPECT_EQ(words, (std::vector<std::string>{kHelper, "ready", "system", "0", "sleep", "30000",
                                               "\"\"", "\"a", "b\"", "tag", tag}));
}

TEST_F(RunningChild, FindProcessesListsTheMatchingProcesses) {
    const std::string tag = uniqueTag();
    ASSERT_NO_FATAL_FAILURE(start({"sleep", "30000", "tag", tag}));
    const auto has = [&](const std::vector<ProcessInfo>& list) {
        return std::any_of(list.begin(), list.end(),
                           [&](const ProcessInfo& p) { return p.pid == m_child.pid(); });
    };

    std::vector<ProcessInfo> found;
    // A false result means success here.
    ASSERT_FALSE(find_processes(kHelper, found));
    ASSERT_TRUE(has(found));
    const auto mine = std::find_if(found.begin(), found.end(),
                                   [&](const ProcessInfo& p) { return p.pid == m_child.pid(); });
    EXPECT_EQ(mine->name, "proc_helper");
    EXPECT_EQ(mine->args, (std::vector<std::string>{kHelper, "ready", "system", "0", "sleep",
                                                    "30000", "tag", tag}));
    EXPECT_TRUE(std::all_of(found.begin(), found.end(),
                            [](const ProcessInfo& p) { return p.name == "proc_helper"; }));

    // "sleep" is only an argument of the child, and the search goes by program, so the child must
    // not be listed.
    ASSERT_FALSE(find_processes("sleep", found));
    EXPECT_FALSE(has(found));
    // With an empty name the search does not filter, so the child is back in the list.
    ASSERT_FALSE(find_processes("", found));
    EXPECT_TRUE(has(found));
}

TEST(ReadCommandLine, FailsForAProcessThatDoesNotExist) {
    // Above the kernel's largest process id.
    std::vector<std::string> words{"stale"};
    EXPECT_FALSE(read_command_line(4194305, words));
    // Failure empties the vector too, so a caller cannot mistake old words for the process's own.
    EXPECT_TRUE(words.empty());
}

}  // namespace
}  // namespace framework::process
