/*
 * Checks how a log file is named, opened, backed up and written. Tables of cases cover the path
 * rules: where a backup goes, and what the $LOG prefix expands to. The LogFile tests then open
 * real files through a manager in the three modes, which are the default with its backup step,
 * append, and nbak, and compare the resulting files byte for byte. One test lets several processes
 * append to a single file, and the last one works on OFileStream alone, without a manager.
 */
#include "framework/logger/log_file_open.h"
#include "framework/logger/log_manager.h"
#include "framework/logger/ofile_stream.h"
#include "tests/framework/logger/logger_test_support.h"

#include <gtest/gtest.h>
#include <boost/filesystem.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace tagora_test;
using namespace framework::logger;
namespace bfs = boost::filesystem;

// A file setting with the backup folder and the backup path that backupPlan must derive from it.
struct TargetCase {
    const char* file;
    const char* folder;
    const char* target;
};

class BackupTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(BackupTarget, FollowsTheSeparatorAndTheFirstLogExtension) {
    // The stamp brings its own leading underscore and is put between the name and ".log".
    const BackupPlan plan = backupPlan(GetParam().file, "_20160501_102030");
    EXPECT_EQ(plan.folder, GetParam().folder);
    EXPECT_EQ(plan.target, GetParam().target);
}

// The folder is what stands before the last separator, plus "/log_bak"; without a separator it is
// just "log_bak". The file name is joined with its original separator, hence
// "C:\\data/log_bak\\vexlor_...". The name is cut at its first ".log", so "app.log.1" loses its
// ".1", while "app.txt" has none and stays whole. A ".log" inside the folder name, as in
// "my.logs", does not count.
INSTANTIATE_TEST_SUITE_P(
    Settings, BackupTarget,
    testing::Values(
        TargetCase{"vexlor.log", "log_bak", "log_bak/vexlor_20160501_102030.log"},
        TargetCase{"logs/app.log", "logs/log_bak", "logs/log_bak/app_20160501_102030.log"},
        TargetCase{"C:\\data\\vexlor.log", "C:\\data/log_bak",
                   "C:\\data/log_bak\\vexlor_20160501_102030.log"},
        TargetCase{"app.txt", "log_bak", "log_bak/app.txt_20160501_102030.log"},
        TargetCase{"/var/tagora/Kestova/vexlor.log", "/var/tagora/Kestova/log_bak",
                   "/var/tagora/Kestova/log_bak/vexlor_20160501_102030.log"},
        TargetCase{"logs/app.log.1", "logs/log_bak", "logs/log_bak/app_20160501_102030.log"},
        TargetCase{"my.logs/app.txt", "my.logs/log_bak",
                   "my.logs/log_bak/app.txt_20160501_102030.log"}));

TEST(BackupStamp, IsLocalTimeWithUnderscores) {
    EXPECT_EQ(backupStamp(localTime(2016, 5, 1, 10, 20, 30)), "_20160501_102030");
}

// Sets TMPDIR for one test and puts the old value back.
class TmpDirGuard {
public:
    // A null value removes the variable for the test instead of setting it.
    explicit TmpDirGuard(const char* value) {
        // The old value is copied at once, because setenv and unsetenv may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv("TMPDIR")) m_saved = old;
        if (value) {
            setenv("TMPDIR", value, 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    ~TmpDirGuard() {
        if (m_saved) {
            setenv("TMPDIR", m_saved->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    TmpDirGuard(const TmpDirGuard&) = delete;
    TmpDirGuard& operator=(const TmpDirGuard&) = delete;

private:
    // Empty when the variable was not set at all, which differs from being set to an empty string;
    // the destructor needs this to choose between setenv and unsetenv.
    std::optional<std::string> m_saved;
};

// A value for TMPDIR, a file setting, and the path expected from the two.
struct ExpandCase {
    const char* tmpdir;  // nullptr: unset
    const char* file;
    const char* expanded;
};

class LogPrefix : public testing::TestWithParam<ExpandCase> {};

TEST_P(LogPrefix, StandsForTheTemporaryFolderWithItsSeparator) {
    TmpDirGuard env(GetParam().tmpdir);
    EXPECT_EQ(expandLogPrefix(GetParam().file), GetParam().expanded);
}

// An unset or empty TMPDIR means /tmp. A '/' is added unless the folder already ends with one, and
// the rest of the setting follows unchanged, so "$LOG/vexlor.log" becomes "/tmp//vexlor.log". The
// prefix counts only at the very start and only in upper case: "logs/$LOG.log" and "$log/x.log"
// stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Settings, LogPrefix,
    testing::Values(ExpandCase{nullptr, "$LOG/vexlor.log", "/tmp//vexlor.log"},
                    ExpandCase{"", "$LOGvexlor.log", "/tmp/vexlor.log"},
                    ExpandCase{"/var/tmp", "$LOGvexlor.log", "/var/tmp/vexlor.log"},
                    ExpandCase{"/var/tmp/", "$LOG\\vexlor.log", "/var/tmp/\\vexlor.log"},
                    ExpandCase{"/var/tmp", "logs/$LOG.log", "logs/$LOG.log"},
                    ExpandCase{"/var/tmp", "$LOG", "/var/tmp/"},
                    ExpandCase{"/var/tmp", "$log/x.log", "$log/x.log"}));

// The default stream mode applies unless a test changes its entry before addStream, because that
// call opens the file.
class LogFile : public testing::Test {
protected:
    void writeRecord(const char* message) {
        // Asking again for the same name returns the same logger, so there is no need to keep it.
        writeLog(m_manager.getLogger("flvparse", 0), 0, message);
    }
    // The line without a time stamp; a test puts the stamp in front itself when the record opens a
    // group.
    std::string recordOf(const char* message) const {
        return std::string("[ERROR] [flvparse] ") + message + "\n";
    }

    TempFolder m_folder;
    ClockAt m_clock{localTime(2016, 5, 1, 10, 20, 30)};
    LogManager m_manager{testNow};
};

TEST_F(LogFile, LogPrefixFileIsCreatedInTheTemporaryFolder) {
    // Set after m_folder was created, since the temporary folder's own location can depend on
    // TMPDIR too.
    TmpDirGuard env(m_folder.path().c_str());
    auto entry = fileEntry("$LOG\\vexlor.log");
    m_manager.addStream(std::move(entry));
    writeRecord("x");
    // A backslash is an ordinary character in a POSIX file name, so the file is really called
    // "\vexlor.log", and the '/' before it is the added separator.
    EXPECT_EQ(entryAt(m_manager, 0).file, m_folder.path() + "/\\vexlor.log");
    EXPECT_EQ(readFile(m_folder.file("\\vexlor.log")), "<2016-05-01 10:20:30>" + recordOf("x"));
}

TEST_F(LogFile, AppendKeepsTheFileAndWritesAtItsEnd) {
    writeFile(m_folder.file("app.log"), "old line\n");
    auto entry = fileEntry(m_folder.file("app.log"));
    entry->append = true;
    m_manager.addStream(std::move(entry));
    writeRecord("new");
    EXPECT_EQ(readFile(m_folder.file("app.log")),
              "old line\n<2016-05-01 10:20:30>" + recordOf("new"));
    // Append mode skips the backup step, so not even the backup folder appears.
    EXPECT_FALSE(bfs::exists(m_folder.file("log_bak")));
}

TEST_F(LogFile, AppendCreatesAMissingFile) {
    auto entry = fileEntry(m_folder.file("app.log"));
    entry->append = true;
    m_manager.addStream(std::move(entry));
    writeRecord("first");
    EXPECT_EQ(readFile(m_folder.file("app.log")), "<2016-05-01 10:20:30>" + recordOf("first"));
}

TEST_F(LogFile, NoBackupStartsTheFileAfresh) {
    // Longer than the new record, so that a file merely overwritten from its start would show
    // leftovers.
    writeFile(m_folder.file("app.log"), "a long line of the previous run that must not survive\n");
    auto entry = fileEntry(m_folder.file("app.log"));
    entry->nbak = true;
    m_manager.addStream(std::move(entry));
    writeRecord("new");
    EXPECT_EQ(readFile(m_folder.file("app.log")), "<2016-05-01 10:20:30>" + recordOf("new"));
    EXPECT_FALSE(bfs::exists(m_folder.file("log_bak")));
}

TEST_F(LogFile, BackupWithoutSeparatorGoesToTheCurrentFolder) {
    // Both names are relative, so the current folder has to change before the files are written
    // and opened.
    CurrentFolderGuard inFolder(m_folder.path());
    writeFile("vexlor.log", "vexlor run\n");
    writeFile("app.txt", "app run\n");
    m_manager.addStream(fileEntry("vexlor.log"));
    m_manager.addStream(fileEntry("app.txt"));
    // No record has been written yet: addStream alone moves the previous file away.
    EXPECT_EQ(readFile(m_folder.file("log_bak/vexlor_20160501_102030.log")), "vexlor run\n");
    EXPECT_EQ(readFile(m_folder.file("log_bak/app.txt_20160501_102030.log")), "app run\n");
    EXPECT_EQ(readFile(m_folder.file("vexlor.log")), "");
    EXPECT_EQ(readFile(m_folder.file("app.txt")), "");
}

TEST_F(LogFile, AnEmptyPreviousFileIsNotBackedUp) {
    writeFile(m_folder.file("app.log"), "");
    m_manager.addStream(fileEntry(m_folder.file("app.log")));
    writeRecord("new");
    EXPECT_EQ(readFile(m_folder.file("app.log")), "<2016-05-01 10:20:30>" + recordOf("new"));
    // An existing file of size 0 holds nothing worth moving, so the backup folder is not created
    // either.
    EXPECT_FALSE(bfs::exists(m_folder.file("log_bak")));
}

TEST_F(LogFile, BackupsOfTheSameSecondAreAllKept) {
    bfs::create_directories(m_folder.file("log_bak"));
    // Occupies the name that the first backup of this second would take.
    writeFile(m_folder.file("log_bak/app_20160501_102030.log"), "earlier backup\n");
    for (const char* run : {"second run\n", "third run\n"}) {
        writeFile(m_folder.file("app.log"), run);
        // Each turn is a new start of the program at the same clock time. Its backup takes the
        // first free name, so the second run gets "_1" and the third "_2".
        LogManager manager{testNow};
        manager.addStream(fileEntry(m_folder.file("app.log")));
    }
    EXPECT_EQ(readFile(m_folder.file("log_bak/app_20160501_102030.log")), "earlier backup\n");
    EXPECT_EQ(readFile(m_folder.file("log_bak/app_20160501_102030_1.log")), "second run\n");
    EXPECT_EQ(readFile(m_folder.file("log_bak/app_20160501_102030_2.log")), "third run\n");
}

// Programs that append to one log at once: each record (time stamp and line) arrives whole.
TEST_F(LogFile, AppendingProgramsKeepTheirLinesWhole) {
    constexpr int kPrograms = 4;
    constexpr int kRecords = 200;
    const std::string path = m_folder.file("shared.log");
    std::vector<pid_t> children;
    for (int p = 0; p < kPrograms; ++p) {
        // The child builds its manager after the fork, so each process opens the file for itself
        // and shares no lock or file position with the others.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            LogManager manager{testNow};
            auto entry = fileEntry(path);
            // In the default mode each program would move away the file that the others are
            // writing to.
            entry->append = true;
            manager.addStream(std::move(entry));
            NamedLogger* log = manager.getLogger("flvparse", 0);
            // A long message makes a record that is written in pieces more likely to mix with
            // another one.
            const std::string message = "program " + std::to_string(p) + std::string(300, 'x');
            for (int k = 0; k < kRecords; ++k) {
                LogScope scope(manager);  // a time stamp before every record
                writeLog(log, 0, message.c_str());
            }
            // Leaves without running destructors. A normal exit from the test would let the
            // child's copy of m_folder delete the folder while the other programs still use it.
            _exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        // The file is complete only once each child has ended.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::istringstream lines(readFile(path));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // Stamp and line are checked together: a record from another program between the two would
        // break the start of this line.
        EXPECT_TRUE(line.starts_with("<2016-05-01 10:20:30>[ERROR] [flvparse] program ")) << line;
        EXPECT_TRUE(line.ends_with(std::string(300, 'x'))) << line;
    }
    // 4 * 200 = 800; two records run together or one split in two would change the count.
    EXPECT_EQ(count, kPrograms * kRecords);
}

TEST_F(LogFile, RefusedBackupKeepsThePreviousLinesAndAppends) {
    // A plain file with the folder's name makes it impossible to create log_bak. The previous
    // lines cannot be moved then, so the stream falls back to appending instead of emptying the
    // file.
    writeFile(m_folder.file("log_bak"), "a file where the backup folder belongs\n");
    writeFile(m_folder.file("app.log"), "previous run\n");
    m_manager.addStream(fileEntry(m_folder.file("app.log")));
    writeRecord("new");
    EXPECT_EQ(readFile(m_folder.file("app.log")),
              "previous run\n<2016-05-01 10:20:30>" + recordOf("new"));
}

TEST_F(LogFile, BackupStepCreatesTheMissingFolderOfTheFile) {
    // Neither "data" nor "Kestova" exists yet; creating the backup folder creates both on the way.
    m_manager.addStream(fileEntry(m_folder.file("data/Kestova/vexlor.log")));
    writeRecord("x");
    EXPECT_TRUE(bfs::is_directory(m_folder.file("data/Kestova/log_bak")));
    EXPECT_EQ(readFile(m_folder.file("data/Kestova/vexlor.log")),
              "<2016-05-01 10:20:30>" + recordOf("x"));
}

TEST_F(LogFile, FileInAMissingFolderIsNeverWrittenWithAppendOrNoBackup) {
    std::vector<std::string> other;
    for (const bool append : {true, false}) {
        // Creating folders belongs to the backup step, which append and nbak both skip, so these
        // two files cannot be opened.
        auto entry = fileEntry(m_folder.file(append ? "a/x.log" : "n/x.log"));
        entry->append = append;
        entry->nbak = !append;
        m_manager.addStream(std::move(entry));
    }
    m_manager.addStream(captureEntry(other));
    writeRecord("only the other stream");

    EXPECT_FALSE(bfs::exists(m_folder.file("a")));
    EXPECT_FALSE(bfs::exists(m_folder.file("n")));
    // One stamp and one line: the streams that failed to open do not hold back the others.
    EXPECT_EQ(other.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // An entry whose file did not open still keeps its place in the list, with a closed stream
        // that answers -1 to each of these calls.
        IWriteStream& stream = *entryAt(m_manager, i).stream;
        EXPECT_EQ(stream.tell(), -1);
        EXPECT_EQ(stream.seek(0, SEEK_END), -1);
        EXPECT_EQ(stream.flush(), -1);
    }
}

TEST(OFileStream, OpensWritesAndReportsPosition) {
    TempFolder folder;
    OFileStream stream;
    // open returns 1 on success and 0 on failure; a null path or a null mode is a plain failure.
    EXPECT_EQ(stream.open(nullptr, "w+"), 0);
    EXPECT_EQ(stream.open(folder.file("f.log").c_str(), nullptr), 0);
    // Writing to a closed stream does nothing, so this text must not turn up in the file opened
    // next.
    stream.write("dropped while closed");
    ASSERT_EQ(stream.open(folder.file("f.log").c_str(), "w+"), 1);
    stream.write("abc");
    EXPECT_EQ(stream.tell(), 3);
    EXPECT_EQ(readFile(folder.file("f.log")), "abc");  // flushed at once
    // After going back to the start, "X" replaces the first byte only, which turns "abc" into
    // "Xbc".
    EXPECT_EQ(stream.seek(0, SEEK_SET), 0);
    stream.write("X");
    EXPECT_EQ(stream.flush(), 0);
    EXPECT_EQ(readFile(folder.file("f.log")), "Xbc");
    // The folder does not exist, so this open fails. The file opened before is closed all the
    // same, and the stream ends up without one.
    EXPECT_EQ(stream.open(folder.file("none/f.log").c_str(), "r+"), 0);
    EXPECT_EQ(stream.tell(), -1);
}

}  // namespace
