/*
 * Exercises the life of a child process through the Process class: create, attach or open, then
 * wait, kill and close, with the error code, the recorded exit code and the log lines checked at
 * each step. Most tests start either "sleep" or the helper program, whose arguments script what
 * the child does and reports. A ChildGuard watches each child apart from the object under test, so
 * a test can tell whether the child has really ended and been reaped. Log capture and the pidfd
 * switch are shared by the whole binary and are reset around the tests.
 */
#include "framework/process/process.h"

#include "framework/process/number_text.h"
#include "framework/process/ready_report.h"
#include "framework/system/error_category.h"
#include "process_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace framework::process {
namespace {

using boost::system::error_code;
using process_test::CapturedLog;
using process_test::ChildGuard;
using process_test::debugLine;
using process_test::kHelper;
using process_test::uniqueTag;

std::string categoryOf(const error_code& ec) {
    return std::string(system::category_name(ec.category()));
}

ProcessOptions withArgs(std::vector<std::string> args) {
    ProcessOptions options;
    options.args = std::move(args);
    return options;
}

// Log lines of successful calls end in this message.
const std::string kSuccess = error_code().message();

class ProcessTest : public ::testing::Test {
protected:
    // The captured log is one shared instance; without clearing, a line from an earlier test could
    // satisfy a later check.
    void SetUp() override { CapturedLog::instance().clear(); }
    static const std::string& log() { return CapturedLog::instance().text(); }
    // Looks for one unbroken run of text, so several joined lines must appear in that order with
    // nothing between them.
    static bool logged(const std::string& lines) { return log().find(lines) != std::string::npos; }
};

// The kernel fills in a new program's arguments only after posix_spawn has returned, so a child
// that a test looks for reports ready first.
ProcessOptions findable(std::vector<std::string> args) {
    ProcessOptions options;
    options.args = {"ready", "system", "0", "sleep", "30000", "tag", uniqueTag()};
    // The extra words come after the long sleep, so they shape the command line but are not run as
    // commands while a test looks on.
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.wait = true;
    return options;
}

TEST_F(ProcessTest, OpenWithAttachFirstCreatesThenAttachesByPath) {
    const ProcessOptions options = findable({});
    error_code ec;
    Process first;
    // The unique tag rules out a match with another process, so the attempt to attach fails and
    // open goes on to create.
    first.open(kHelper, options, ec, true);
    ChildGuard guard(first.pid());
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(first.creator_pid(), static_cast<std::uint32_t>(::getpid()));
    const std::string pid = std::to_string(first.pid());
    // The failed attempt is logged with pid 0, followed by the decision to create and then the
    // creation itself.
    EXPECT_TRUE(logged(debugLine("open " + kHelper + " 0 Process has not opened") +
                       debugLine("[open] ready create new child process.") +
                       debugLine("create " + kHelper + " " + pid + " " + kSuccess)))
        << log();

    CapturedLog::instance().clear();
    Process second;
    // The same options, tag included, now describe a running process, so this open attaches and
    // creates nothing.
    second.open(kHelper, options, ec, true);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_EQ(second.pid(), first.pid());
    // An attached process has no recorded creator, unlike the created one above.
    EXPECT_EQ(second.creator_pid(), 0u);
    EXPECT_TRUE(second.is_alive(ec));
    EXPECT_TRUE(logged(debugLine("open " + kHelper + " " + pid + " " + kSuccess))) << log();
    EXPECT_FALSE(logged("create ")) << log();
}

class UnmatchableArgument : public ProcessTest,
                            public ::testing::WithParamInterface<std::string> {};

TEST_P(UnmatchableArgument, NeverMatchesAttachByPath) {
    // The helper sleeps before it would reach the odd word.
    const ProcessOptions options = findable({GetParam()});
    error_code ec;
    Process child;
    child.create(kHelper, options, ec);
    ChildGuard guard(child.pid());
    ASSERT_FALSE(ec) << ec.message();

    CapturedLog::instance().clear();
    Process other;
    other.attach(kHelper, options, ec);
    EXPECT_EQ(categoryOf(ec), "process");
    EXPECT_EQ(ec.value(), 1);
    EXPECT_FALSE(other.is_open());
    EXPECT_TRUE(logged(debugLine("open " + kHelper + " 0 Process has not opened"))) << log();
}

// Such arguments do not survive being read back as command line words: "a b", for example, returns
// as two words with quotes and so differs from the single argument asked for.
INSTANTIATE_TEST_SUITE_P(EmptyOrBlank, UnmatchableArgument,
                         ::testing::Values(std::string(), std::string(" "), std::string("a b")));

TEST_F(ProcessTest, SecondCreateOnAFilledObjectDoesNothing) {
    error_code ec;
    Process child;
    child.create("sleep", withArgs({"30"}), ec);
    ChildGuard guard(child.pid());
    ASSERT_FALSE(ec) << ec.message();
    const std::uint32_t pid = child.pid();

    CapturedLog::instance().clear();
    // The different argument would make a second child distinct; the pid below proves that the
    // first one is kept.
    child.create("sleep", withArgs({"31"}), ec);
    EXPECT_EQ(categoryOf(ec), "process");
    // The value 0 alone would look like success, so the category has to be compared as well.
    EXPECT_EQ(ec.value(), 0);
    EXPECT_EQ(child.pid(), pid);
    // Attaching is refused in the same way, even to the very process the object already holds.
    child.attach(pid, ec);
    EXPECT_EQ(categoryOf(ec), "process");
    EXPECT_EQ(ec.value(), 0);
    EXPECT_EQ(log(), "");
}

// The waits run with pidfds and, as on kernels before 5.3, with the bare pid.
class ProcessWaitTest : public ProcessTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // The override hides the base version, so the log is cleared only through this call.
        ProcessTest::SetUp();
        // The switch is static and outlasts the test, hence the reset in TearDown.
        detail::ProcessHandle::setPidfdEnabled(GetParam());
    }
    void TearDown() override { detail::ProcessHandle::setPidfdEnabled(true); }
};

TEST_P(ProcessWaitTest, TimedJoinOnARunningChildTimesOut) {
    error_code ec;
    Process child;
    child.create("sleep", withArgs({"30"}), ec);
    ChildGuard guard(child.pid());
    ASSERT_FALSE(ec) << ec.message();

    // A timeout of 0 asks without waiting.
    child.timed_join(0, ec);
    EXPECT_EQ(categoryOf(ec), "logic");
    EXPECT_EQ(ec.value(), 14);
    EXPECT_TRUE(child.is_alive(ec));
    // The successful query has overwritten the timeout error left in ec.
    EXPECT_FALSE(ec);
    EXPECT_EQ(child.exit_code(), kStillActive);
    // Unlike timed_join, status does not treat a child that is still running as a timeout.
    child.status(0, ec);
    EXPECT_EQ(categoryOf(ec), "system");
    EXPECT_EQ(ec.value(), 0);
}

TEST_P(ProcessWaitTest, TimedJoinOnAnEndedChildRecordsItsExitCode) {
    error_code ec;
    Process child;
    child.create(kHelper, withArgs({"exit", "7"}), ec);
    ChildGuard guard(child.pid());
    ASSERT_FALSE(ec) << ec.message();

    // Ten seconds is only an upper limit for a slow machine, as the helper exits at once.
    child.timed_join(10000, ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_EQ(child.exit_code(), 7u);
    EXPECT_TRUE(guard.reaped());
    EXPECT_FALSE(child.is_alive(ec));
    EXPECT_FALSE(ec);

    // The child is already reaped and cannot be waited for again, so the answer has to come from
    // the recorded exit code.
    child.timed_join(10000, ec);
    EXPECT_EQ(categoryOf(ec), "system");
    EXPECT_EQ(ec.value(), 0);
    EXPECT_EQ(child.exit_code(), 7u);
}

TEST_P(ProcessWaitTest, KillTwice) {
    error_code ec;
    Process child;
    child.create("sleep", withArgs({"30"}), ec);
    ChildGuard guard(child.pid());
    ASSERT_FALSE(ec) << ec.message();

    child.kill(ec);
    EXPECT_EQ(categoryOf(ec), "system");
    EXPECT_EQ(ec.value(), 0);
    // Checked straight after the call: kill returns only once the child has ended and its exit
    // code is recorded.
    EXPECT_EQ(child.exit_code(), kKilledExitCode);
    EXPECT_TRUE(guard.reaped());
    EXPECT_FALSE(child.is_alive(ec));

    // Repeating the call is not an error and leaves the recorded code alone; the object stays open
    // until it is closed.
    child.kill(ec);
    EXPECT_EQ(categoryOf(ec), "system");
    EXPECT_EQ(ec.value(), 0);
    EXPECT_EQ(child.exit_code(), kKilledExitCode);
    EXPECT_TRUE(child.is_open());
}

INSTANTIATE_TEST_SUITE_P(Handles, ProcessWaitTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The test framework accepts only letters, digits and underscores in
                             // these names.
                             return info.param ? "Pidfd" : "PidOnly";
                         });

TEST_F(ProcessTest, CloseOnAnEmptyObject) {
    Process empty;
    // Starts from an error, so that the checks prove close overwrites it even when there is
    // nothing to close.
    error_code ec = error::make_error_code(error::not_alive);
    empty.close(ec);
    EXPECT_EQ(categoryOf(ec), "system");
    EXPECT_EQ(ec.value(), 0);

    EXPECT_FALSE(empty.is_alive(ec));
    EXPECT_EQ(ec, error::make_error_code(error::not_opened));
    empty.timed_join(0, ec);
    EXPECT_EQ(ec, error::make_error_code(error::not_opened));
    empty.kill(ec);
    EXPECT_EQ(ec, error::make_error_code(error::not_opened));
    EXPECT_EQ(log(), "");
}

TEST_F(ProcessTest, CloseLeavesTheChildRunningAndLeavesNoZombie) {
    error_code ec;
    Process child;
    child.create("sleep", withArgs({"30"}), ec);
    ChildGuard guard(child.pid());
    ASSERT_FALSE(ec) << ec.message();

    child.close(ec);
    EXPECT_FALSE(ec);
    EXPECT_FALSE(child.is_open());
    // The guard's descriptor is a pidfd, which becomes readable when the process ends; a poll
    // result of 0 means it is still running.
    pollfd ended{guard.fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, 0), 0) << "close ended the child";

    // Once the child ends, the module reaps it in the background.
    ::syscall(SYS_pidfd_send_signal, guard.fd(), SIGTERM, nullptr, 0);
    // Reaping happens in the background, so the test polls, for up to 1000 x 10 ms = 10 seconds.
    for (int i = 0; i < 1000 && !guard.reaped(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(guard.reaped());
}

TEST_F(ProcessTest, FailedCreateLogsTheSystemMessage) {
    // One program is given as a path and one as a bare name to be searched for; both must fail in
    // the same way.
    for (const std::string program :
         {"/nonexistent/tagora-missing-program", "tagora-missing-program"}) {
        CapturedLog::instance().clear();
        error_code ec;
        Process child;
        ProcessOptions options;
        // With waiting on, a failed start must still give the system error and not the one for a
        // missing report.
        options.wait = true;
        child.create(program, options, ec);
        EXPECT_EQ(categoryOf(ec), "system");
        EXPECT_EQ(ec.value(), ENOENT);
        EXPECT_FALSE(child.is_open());
        EXPECT_TRUE(logged(debugLine("create " + program + " 0 " + ec.message()))) << log();
    }
}

// The commands the helper runs, and the error code that create should then deliver.
struct HandshakeCase {
    std::vector<std::string> args;
    std::string category;
    int value;
};

class Handshake : public ProcessTest, public ::testing::WithParamInterface<HandshakeCase> {};

TEST_P(Handshake, CreateResultIsTheReadyReport) {
    ProcessOptions options = withArgs(GetParam().args);
    options.wait = true;
    error_code ec;
    Process child;
    child.create(kHelper, options, ec);
    // The guard comes before the checks, because a child whose report is an error keeps running.
    ChildGuard guard(child.pid());
    EXPECT_EQ(categoryOf(ec), GetParam().category);
    EXPECT_EQ(ec.value(), GetParam().value);
    // An error in the report does not empty the object: the child exists and can still be waited
    // for or killed.
    ASSERT_TRUE(child.is_open());
    EXPECT_TRUE(logged(
        debugLine("create " + kHelper + " " + std::to_string(child.pid()) + " " + ec.message())))
        << log();
}

// The helper writes numbers in base 16 with the lowest digit first, so 20 = 1 * 16 + 4 travels as
// "logic:41" and must be read back as 20. Zero is sent as no digits at all, "system:".
INSTANTIATE_TEST_SUITE_P(
    Reports, Handshake,
    ::testing::Values(
        HandshakeCase{{"ready", "logic", "20", "sleep", "30000"}, "logic", 20},
        HandshakeCase{{"ready", "system", "0", "sleep", "30000"}, "system", 0},
        // Without ':' the report does not count.
        HandshakeCase{{"report", "ready", "sleep", "30000"}, "process", 2},
        // A child that ends without a report closes the pipe; the read does not wait on.
        HandshakeCase{{"exit", "0"}, "process", 2}));

struct StartUpCase {
    bool wait;
    bool endWithParent;  // started by fork and exec rather than posix_spawn
    std::string output;
};

class StartUp : public ProcessTest, public ::testing::WithParamInterface<StartUpCase> {};

TEST_P(StartUp, ChildGetsParentIdAndOnlyItsOwnDescriptors) {
    // A descriptor of this process that is not close-on-exec, and a stale report variable.
    const int leaked = ::open("/dev/null", O_RDONLY);
    // This descriptor would show up in the child's list if it were passed on.
    ASSERT_GE(leaked, 0);
    ::setenv(kWaitFileVariable, "7", 1);
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);

    // "env" and "fds" come before "ready", because the helper closes the report descriptor once it
    // has written to it. Without waiting, the variable is unset and "ready" writes nothing.
    ProcessOptions options = withArgs(
        {"env", kParentIdVariable, "env", kWaitFileVariable, "fds", "ready", "system", "0"});
    options.stdoutFd = ::fileno(out);
    options.wait = GetParam().wait;
    options.endWithParent = GetParam().endWithParent;
    error_code ec;
    Process child;
    child.create(kHelper, options, ec);
    ChildGuard guard(child.pid());
    ::close(leaked);
    ::unsetenv(kWaitFileVariable);
    EXPECT_FALSE(ec) << ec.message();
    // The output is complete only when the child has exited, so the join has to come before the
    // file is read.
    child.timed_join(10000, ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_EQ(child.exit_code(), 0u);

    std::string written(256, '\0');
    // The child wrote through a copy of this descriptor, which shares the file position, so
    // reading must start again from the beginning.
    std::rewind(out);
    written.resize(std::fread(written.data(), 1, written.size(), out));
    std::fclose(out);
    const std::string parentId = number_text(static_cast<std::uint64_t>(::getpid()));
    EXPECT_EQ(written, std::string(kParentIdVariable) + "=" + parentId + "\n" + GetParam().output);
    // The parent id is set in this process's own environment too, not just in the child's.
    EXPECT_STREQ(std::getenv(kParentIdVariable), parentId.c_str());
}

// The stale value 7 must be gone, and only the three standard descriptors remain.
const std::string kNoWaitOutput = std::string(kWaitFileVariable) + "=(unset)\nfds 0 1 2\n";
// The report pipe is the one extra descriptor, at number 3, and the variable names it.
const std::string kWaitOutput = std::string(kWaitFileVariable) + "=3\nfds 0 1 2 3\n";

// Both ways of starting a child must give the same environment and descriptors, with and without
// waiting.
INSTANTIATE_TEST_SUITE_P(WaitOrNot, StartUp,
                         ::testing::Values(StartUpCase{false, false, kNoWaitOutput},
                                           StartUpCase{true, false, kWaitOutput},
                                           StartUpCase{false, true, kNoWaitOutput},
                                           StartUpCase{true, true, kWaitOutput}));

TEST_F(ProcessTest, ChildEndingWithParentReportsAMissingProgram) {
    ProcessOptions options;
    options.endWithParent = true;
    error_code ec;
    Process child;
    // Waiting is off, so the failure has to reach the caller without a ready report.
    child.create("/nonexistent/program", options, ec);
    EXPECT_EQ(ec.value(), ENOENT);
    EXPECT_FALSE(child.is_open());
}

// A child started with endWithParent by a process that is then killed: it ends too, instead of
// going on with init as its parent.
TEST_F(ProcessTest, ChildEndingWithParentEndsWhenItsParentIsKilled) {
    int ends[2];
    // Close-on-exec keeps both ends out of the helper, apart from the copy it gets as its standard
    // output.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ProcessOptions options = withArgs({"child-ending-with-me", "sleep", "60000"});
    options.stdoutFd = ends[1];
    error_code ec;
    Process parent;
    parent.create(kHelper, options, ec);
    ::close(ends[1]);
    ASSERT_FALSE(ec) << ec.message();
    ChildGuard parentGuard(parent.pid());

    std::string line;
    char c = 0;
    pollfd readable{ends[0], POLLIN, 0};
    // Stops at the line feed and not at end of file, since the helper lives on with its end open.
    // Each wait is limited to 10 seconds.
    while (line.find('\n') == std::string::npos && ::poll(&readable, 1, 10000) == 1 &&
           ::read(ends[0], &c, 1) == 1) {
        line.push_back(c);
    }
    ::close(ends[0]);
    ASSERT_TRUE(line.starts_with("child ")) << line;
    // Skips the six characters of "child "; for "child 4321" the number is 4321, and conversion
    // stops at the line feed.
    const auto pid = static_cast<std::uint32_t>(std::stoul(line.substr(6)));
    // Watches the grandchild; killed at the end should it still run.
    ChildGuard grandchild(pid);
    // The descriptor must be open before the parent is killed, so that it refers to the grandchild
    // while that still runs.
    ASSERT_GE(grandchild.fd(), 0);

    parent.kill(ec);
    pollfd ended{grandchild.fd(), POLLIN, 0};
    // The grandchild would sleep for 60 seconds, so ending within 10 can only come from its
    // parent's death.
    EXPECT_EQ(::poll(&ended, 1, 10000), 1);
}

}  // namespace
}  // namespace framework::process
