// The data folder's fallback, the arguments of the benchmark and seed programs, and the UTF-8
// helpers of the reports.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/data_folder.h"
#include "app/hex_cache_setting.h"
#include "app/tool_arguments.h"
#include "cli/utf8_text.h"
#include "framework/configure/config_store.h"

namespace {

TEST(DataFolder, ProgramFolderWhenItCanBeWritten) {
    const std::string folder = testing::TempDir();
    EXPECT_EQ(app::dataFolderFor(folder, "/xdg", "/home/u"), folder + "/Kestova/");
}

TEST(DataFolder, PerUserFolderWhenTheProgramFolderCannotBeWritten) {
    // A folder that does not exist cannot be written, not even by root.
    const std::string missing = "/nonexistent-tagora/bin";
    EXPECT_EQ(app::dataFolderFor(missing, "/xdg", "/home/u"), "/xdg/Tagora/Kestova/");
    EXPECT_EQ(app::dataFolderFor(missing, nullptr, "/home/u"),
              "/home/u/.local/share/Tagora/Kestova/");
    // XDG_DATA_HOME counts only as an absolute path.
    EXPECT_EQ(app::dataFolderFor(missing, "xdg", "/home/u"),
              "/home/u/.local/share/Tagora/Kestova/");
    EXPECT_EQ(app::dataFolderFor(missing, nullptr, nullptr), missing + "/Kestova/");
}

TEST(DataFolder, PerUserFolderForAnInstalledProgramEvenWhenItsFolderCanBeWritten) {
    // A prefix this user can write, as root can write /usr.
    const std::filesystem::path prefix =
        std::filesystem::path(testing::TempDir()) / ("installed-" + std::to_string(getpid()));
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "share/applications");
    const std::string bin = (prefix / "bin").string();
    EXPECT_EQ(app::dataFolderFor(bin, "/xdg", "/home/u"), bin + "/Kestova/");
    std::ofstream(prefix / "share/applications/vexlor.desktop") << "[Desktop Entry]\n";
    EXPECT_EQ(app::dataFolderFor(bin, "/xdg", "/home/u"), "/xdg/Tagora/Kestova/");
    EXPECT_EQ(app::dataFolderFor(bin, nullptr, "/home/u"), "/home/u/.local/share/Tagora/Kestova/");
    std::filesystem::remove_all(prefix);
}

TEST(HexCacheSetting, MebibytesFromTheIniFileElseTheDefault) {
    const std::filesystem::path ini = std::filesystem::temp_directory_path() /
                                      ("tagora-hex-" + std::to_string(::getpid()) + ".ini");
    const std::pair<std::string, std::uint64_t> cases[] = {{"", 256},
                                                           {"[HexView]\ncache_mib=64\n", 64},
                                                           {"[HexView]\ncache_mib=0\n", 1},
                                                           {"[HexView]\ncache_mib=lots\n", 256},
                                                           {"[Other]\ncache_mib=64\n", 256}};
    for (const auto& [text, mebibytes] : cases) {
        std::ofstream(ini) << text;
        framework::configure::ConfigStore store(ini.string());
        EXPECT_EQ(app::HexCacheBudget(store), mebibytes << 20) << text;
    }
    std::filesystem::remove(ini);
}

TEST(ToolArguments, HelpAndPathsThatAreOptions) {
    struct Case {
        std::vector<std::string> args;
        std::optional<int> end;
    };
    for (const Case& c :
         {Case{{"out.flv", "10"}, std::nullopt}, Case{{"./-x"}, std::nullopt}, Case{{"--help"}, 0},
          Case{{"out.flv", "-h"}, 0}, Case{{"--out"}, 2}, Case{{"-"}, 2}}) {
        std::vector<std::string> argv{"make_bench_flv"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::vector<char*> pointers;
        for (std::string& arg : argv) pointers.push_back(arg.data());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const std::optional<int> end =
            app::CheckToolArguments(static_cast<int>(pointers.size()), pointers.data(),
                                    "usage: make_bench_flv OUTPUT", {1});
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(end, c.end) << c.args[0];
        EXPECT_EQ(out, end == 0 ? "usage: make_bench_flv OUTPUT\n" : "");
        EXPECT_EQ(err.ends_with("usage: make_bench_flv OUTPUT\n"), end == 2) << err;
    }
}

TEST(Utf8Text, WidthCountsWideCharactersTwice) {
    EXPECT_EQ(cli::DisplayWidth("Script Data"), 11u);
    EXPECT_EQ(cli::DisplayWidth("Script数据"), 10u);
    EXPECT_EQ(cli::DisplayWidth("完成！"), 6u);
    EXPECT_EQ(cli::DisplayWidth("a\xFF"), 2u);
}

TEST(Utf8Text, InvalidBytesBecomeReplacementCharacters) {
    EXPECT_TRUE(cli::IsValidUtf8("视频tags"));
    EXPECT_EQ(cli::ToValidUtf8("视频"), "视频");
    for (const std::string bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
        EXPECT_FALSE(cli::IsValidUtf8(bad)) << bad;
    }
    EXPECT_EQ(cli::ToValidUtf8("a\xFF"
                               "b\xE4\xB8"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
