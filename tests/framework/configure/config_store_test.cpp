/*
 * Checks the store's two layers, ini file and defaults, along with its modules and the choice of
 * its ini path. Default lines are added and read back through lookup(), which returns 0 when a
 * value is found and 1 when it is not. Path tests compare iniPathFor() with fixed pairs and with
 * the running executable.
 */
#include "framework/configure/config_store.h"
#include "tests/framework/configure/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

namespace {

using framework::configure::ConfigStore;

struct DefaultLineCase {
    const char* line;
    int result;
    const char* section;
    const char* key;
    const char* value;
};

class DefaultLine : public testing::TestWithParam<DefaultLineCase> {};

TEST_P(DefaultLine, SplitsAtFirstDotAndEquals) {
    tagora_test::TempFolder folder;
    ConfigStore store(folder.file("absent.ini"));
    const auto& c = GetParam();
    // The codes follow from the order of the splits: the '=' is sought first, then a dot to its
    // left. "Logger" has no '=' and gives 1; "Logger=a.b" has its dot in the value and gives 2. In
    // "A.b.c=x=y" the first of each counts, leaving key "b.c" and value "x=y".
    EXPECT_EQ(store.addDefault(c.line), c.result);
    std::string value;
    if (c.result == 0) {
        ASSERT_EQ(store.lookup(c.section, c.key, value), 0);
        EXPECT_EQ(value, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DefaultLine,
    testing::Values(DefaultLineCase{"Logger.stream_count=1", 0, "Logger", "stream_count", "1"},
                    DefaultLineCase{"Logger", 1, "", "", ""},
                    DefaultLineCase{"stream_count=1", 2, "", "", ""},
                    DefaultLineCase{"Logger=a.b", 2, "", "", ""},
                    DefaultLineCase{"LogStream0.file=/data/v1.2/Kestova/vexlor.log", 0,
                                    "LogStream0", "file", "/data/v1.2/Kestova/vexlor.log"},
                    DefaultLineCase{" A . k = v ", 0, " A ", " k ", " v "},
                    DefaultLineCase{"A.b.c=x=y", 0, "A", "b.c", "x=y"},
                    DefaultLineCase{"A.k=", 0, "A", "k", ""}));

TEST(ConfigStore, MalformedDefaultStoresNothing) {
    tagora_test::TempFolder folder;
    ConfigStore store(folder.file("absent.ini"));
    EXPECT_EQ(store.addDefault("Logger=1"), 2);
    std::string value;
    // Looks under both halves a careless split could have used: the name as section with an empty
    // key, and the reverse.
    EXPECT_EQ(store.lookup("Logger", "", value), 1);
    EXPECT_EQ(store.lookup("", "Logger", value), 1);
}

TEST(ConfigStore, FileWinsOverDefaultAndLaterDefaultReplacesEarlier) {
    tagora_test::TempFolder folder;
    tagora_test::writeFile(folder.file("p.ini"), "[Logger]\nstream_count=3\n");
    ConfigStore store(folder.file("p.ini"));
    // Added after the store was built on the file, yet the file's 3 has to win: the layer decides,
    // not the order. Order counts among defaults, where 5 replaces 2.
    store.addDefault("Logger.stream_count=1");
    store.addDefault("Logger.max_level=2");
    store.addDefault("Logger.max_level=5");

    std::string value;
    ASSERT_EQ(store.lookup("Logger", "stream_count", value), 0);
    EXPECT_EQ(value, "3");
    ASSERT_EQ(store.lookup("Logger", "max_level", value), 0);
    EXPECT_EQ(value, "5");
}

TEST(ConfigStore, ModuleIsCreatedOnceAndNamesAreCaseSensitive) {
    tagora_test::TempFolder folder;
    ConfigStore store(folder.file("absent.ini"));
    auto& logger = store.module("Logger");
    EXPECT_EQ(&store.module("Logger"), &logger);
    EXPECT_NE(&store.module("logger"), &logger);
    EXPECT_EQ(logger.name(), "Logger");
}

struct IniPathCase {
    const char* program;
    const char* ini;
};

class IniPath : public testing::TestWithParam<IniPathCase> {};

TEST_P(IniPath, ReplacesTheFileNamesExtension) {
    EXPECT_EQ(ConfigStore::iniPathFor(GetParam().program), GetParam().ini);
}

// The dot is sought in the last path component, so the one in "v1.1" stays and ".ini" is appended.
// With several extensions the last one goes: "x.tar.gz" becomes "x.tar.ini".
INSTANTIATE_TEST_SUITE_P(
    Paths, IniPath,
    testing::Values(IniPathCase{"/opt/tagora/bin/vexlor", "/opt/tagora/bin/vexlor.ini"},
                    IniPathCase{"/opt/tagora/vexlor.exe", "/opt/tagora/vexlor.ini"},
                    IniPathCase{"/opt/v1.1/vexlor", "/opt/v1.1/vexlor.ini"},
                    IniPathCase{"/opt/x.tar.gz", "/opt/x.tar.ini"},
                    IniPathCase{"vexlor", "vexlor.ini"}));

TEST(ConfigStore, ProgramIniPathIsBesideTheExecutable) {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    const std::string exe(buffer, static_cast<std::size_t>(n));
    EXPECT_EQ(ConfigStore::programIniPath(), ConfigStore::iniPathFor(exe));
    EXPECT_EQ(ConfigStore().path(), ConfigStore::programIniPath());
}

}  // namespace
