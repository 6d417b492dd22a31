// The start-up: the language and layout from "configure.ini", the compact window, and the real
// program's data folder and log backup over two start-ups.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_files.h"
#include "window/tag_list_model.h"
#include "window/vexlor_app.h"
#include "window_test_support.h"

extern char** environ;

namespace {

using presentation::testing::TempFolder;
using windowtest::LanguageScope;
using windowtest::MakeWindow;

// Sets one environment variable for a test, or unsets it, and puts it back afterwards.
class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_saved = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvironmentScope() {
        if (m_saved) {
            setenv(m_name.c_str(), m_saved->c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }

private:
    std::string m_name;
    std::optional<std::string> m_saved;
};

struct LanguageCase {
    const char* name;
    const char* configureIni;  // null: no file
    const char* lang;          // the system's locale
    engine::UiLanguage expected;
};

class StartUpLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(StartUpLanguageTest, ConfigureIniPicksTheLayoutAndTheStrings) {
    const LanguageCase& c = GetParam();
    TempFolder program;
    if (c.configureIni) program.write("configure.ini", std::string(c.configureIni));
    EnvironmentScope lcAll("LC_ALL", nullptr);
    EnvironmentScope lcMessages("LC_MESSAGES", nullptr);
    EnvironmentScope lang("LANG", c.lang);
    LanguageScope restore(engine::UiLanguage::English);

    CVexlorApp::SelectUiLanguage(program.path().string());
    auto window = MakeWindow(program.path());

    const bool chinese = c.expected == engine::UiLanguage::Chinese;
    EXPECT_EQ(window->layoutLanguage(), c.expected);
    const MainControls& controls = window->controls();
    EXPECT_EQ(controls.startButton->text(), chinese ? QString("开始") : QString("Start"));
    EXPECT_EQ(window->tagListModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              chinese ? QString("类型") : QString("Type"));
    EXPECT_EQ(window->aboutAction()->text(),
              chinese ? QString("关于 Orbanel(&A)...") : QString("About Tagora(&A)..."));
    // The banner is the Chinese layout's; the language list the English one's, and empty.
    EXPECT_EQ(controls.banner != nullptr, chinese);
    ASSERT_EQ(controls.languageList != nullptr, !chinese);
    if (!chinese) {
        EXPECT_EQ(controls.languageList->count(), 0);
    }
    EXPECT_EQ(window->windowTitle(), QString("Tagora"));
}

INSTANTIATE_TEST_SUITE_P(
    ConfigureIni, StartUpLanguageTest,
    ::testing::Values(
        LanguageCase{"Chinese", "[Settings]\nlanguage=Chinese\n", "C", engine::UiLanguage::Chinese},
        LanguageCase{"EnglishOnAChineseSystem", "[Settings]\nlanguage=English\n", "zh_CN.UTF-8",
                     engine::UiLanguage::English},
        LanguageCase{"LowerCaseLeavesTheSystemsChoice", "[Settings]\nlanguage=chinese\n", "C",
                     engine::UiLanguage::English},
        LanguageCase{"NoFileOnAChineseSystem", nullptr, "zh_CN.UTF-8", engine::UiLanguage::Chinese},
        LanguageCase{"NoFile", nullptr, "C", engine::UiLanguage::English}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) {
        return std::string(info.param.name);
    });

class WindowSizeTest : public ::testing::TestWithParam<engine::UiLanguage> {};

TEST_P(WindowSizeTest, OpensCompactAndTheToggleWidensItInPlace) {
    LanguageScope language(GetParam());
    TempFolder program;
    auto window = MakeWindow(program.path());
    const MainControls& controls = window->controls();

    // Compact: the window ends with the separator; the hex panel lies outside it.
    EXPECT_EQ(window->width(), controls.separator->geometry().right() + 1);
    EXPECT_EQ(window->size(), window->compactRect().size());
    EXPECT_GT(window->fullRect().width(), window->width());
    EXPECT_GE(controls.hexView->geometry().left(), window->width());
    EXPECT_EQ(controls.hexToggleButton->text(), QString("Hex view>>"));

    window->move(40, 30);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QPoint topLeft = window->pos();

    QTest::mouseClick(controls.hexToggleButton, Qt::LeftButton);
    EXPECT_EQ(controls.hexToggleButton->text(), QString("Hex view<<"));
    EXPECT_EQ(window->size(), window->fullRect().size());
    EXPECT_GE(window->width(), controls.hexView->geometry().right() + 1);
    EXPECT_EQ(window->pos(), topLeft);

    QTest::mouseClick(controls.hexToggleButton, Qt::LeftButton);
    EXPECT_EQ(controls.hexToggleButton->text(), QString("Hex view>>"));
    EXPECT_EQ(window->size(), window->compactRect().size());
    EXPECT_EQ(window->pos(), topLeft);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, WindowSizeTest,
                         ::testing::Values(engine::UiLanguage::English,
                                           engine::UiLanguage::Chinese));

// The real program in a folder of its own, started offscreen until its log file exists.
class ProgramRun {
public:
    ProgramRun(const std::filesystem::path& program, const std::filesystem::path& out) {
        std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "LANG=C"};
        for (char** entry = environ; *entry; ++entry) {
            const std::string_view text(*entry);
            if (!text.starts_with("QT_QPA_PLATFORM=") && !text.starts_with("LANG=")) {
                environment.emplace_back(text);
            }
        }
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string path = program.string();
        char* argv[] = {path.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ProgramRun() { stop(); }

    bool started() const { return m_pid > 0; }

    // Waits (at most 20 s) until `ready` holds; false when the program ended or time ran out.
    template <class Ready>
    bool waitUntil(Ready ready) {
        for (int i = 0; i < 400; ++i) {
            if (ready()) return true;
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        files.push_back(entry.path());
    }
    return files;
}

TEST(ProgramStartUpTest, TwoStartUpsMakeTheDataFolderAndMoveTheFirstLog) {
    TempFolder install;
    const std::filesystem::path bin = install.path() / "bin";
    std::filesystem::create_directories(bin);
    const std::filesystem::path program = bin / "vexlor";
    std::filesystem::copy_file(VEXLOR_PATH, program);
    const std::filesystem::path data = bin / "Kestova";
    const std::filesystem::path log = data / "vexlor.log";
    const std::filesystem::path backups = data / "log_bak";

    {
        ProgramRun first(program, install.path() / "out1.txt");
        ASSERT_TRUE(first.started());
        ASSERT_TRUE(first.waitUntil([&] { return std::filesystem::exists(log); }));
    }
    // The language step writes the program's folder, without a line end.
    EXPECT_EQ(ReadAll(install.path() / "out1.txt"), bin.string());
    EXPECT_TRUE(std::filesystem::is_directory(backups));
    EXPECT_TRUE(FilesIn(backups).empty());
    std::ofstream(log, std::ios::app) << "first run\n";

    {
        ProgramRun second(program, install.path() / "out2.txt");
        ASSERT_TRUE(second.started());
        ASSERT_TRUE(second.waitUntil([&] { return !FilesIn(backups).empty(); }));
        ASSERT_TRUE(second.waitUntil([&] { return std::filesystem::exists(log); }));
    }
    const std::vector<std::filesystem::path> moved = FilesIn(backups);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(std::regex_match(moved[0].filename().string(),
                                 std::regex(R"(vexlor_\d{8}_\d{6}(_\d+)?\.log)")))
        << moved[0];
    EXPECT_EQ(ReadAll(moved[0]), "first run\n");
    EXPECT_EQ(ReadAll(log).find("first run"), std::string::npos);
}

}  // namespace
