// The start-up: the language and layout from "configure.ini", the compact window and where it
// widens, and the real program's data folder and log backup over two start-ups.

#include <gtest/gtest.h>
#include <signal.h>

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "test_files.h"
#include "test_process.h"
#include "window/models/tag_list_model.h"
#include "window/vexlor_app.h"
#include "window_test_support.h"

// Tests start-up from two sides: in-process, by choosing a language and building the window inside
// the test, and from outside, by running a copy of the real executable as a child process. The
// in-process tests touch state the whole process shares, the environment variables among it, so
// they make such changes through scope objects that live as long as the test body. The size tests
// show the window and wait for its position to settle before they click the hex toggle, because
// they compare exact pixels. The child-process test needs its two runs in order: the second finds
// the log the first one left.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using presentation::testing::TempFolder;
using windowtest::LanguageScope;
using windowtest::MakeWindow;

// Sets one environment variable for a test, or unsets it, and puts it back afterwards.
class EnvironmentScope {
public:
    EnvironmentScope(const char* name, const char* value) : m_name(name) {
        // The old value is copied into a string before setenv runs, since the pointer from getenv
        // may no longer be valid once the variable changes.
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
    // Empty when the variable did not exist. That differs from a variable set to an empty text,
    // which the destructor restores as such.
    std::optional<std::string> m_saved;
};

struct LanguageCase {
    const char* name;
    const char* configureIni;  // null: no file
    const char* lang;          // the system's locale
    engine::UiLanguage expected;
};

class StartUpLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

// The locale variables and the ini file must be in place before SelectUiLanguage runs, and the
// window is built after it, so that its layout and its texts can be checked against the choice.
TEST_P(StartUpLanguageTest, ConfigureIniPicksTheLayoutAndTheStrings) {
    const LanguageCase& c = GetParam();
    TempFolder program;
    if (c.configureIni) program.write("configure.ini", std::string(c.configureIni));
    // LC_ALL and LC_MESSAGES take precedence over LANG in the usual locale rules. With both unset,
    // the case's LANG alone stands for the system's language, whatever the machine running the
    // test has set.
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
    // Stops the test on a mismatch, because the English branch below dereferences the list.
    ASSERT_EQ(controls.languageList != nullptr, !chinese);
    if (!chinese) {
        EXPECT_EQ(controls.languageList->count(), 0);
    }
    EXPECT_EQ(window->windowTitle(), QString("Tagora"));
}

// Where the file names a language, LANG points to the other one, so the result shows which of the
// two won: "Chinese" is paired with "C", "English" with zh_CN. The lower-case "chinese" under "C"
// must give English, which shows that the value is compared with its case.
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

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // At the left edge of the screen's usable area the window has nowhere further left to go,
    // however narrow the screen.
    const QRect available = window->screen()->availableGeometry();
    window->move(available.left(), available.top() + 30);
    // A move may take effect only after events have been processed, so the test waits for it. Only
    // x is waited for; the position read next is the reference for both clicks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pos().x() == available.left(); }, 5000));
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

TEST_P(WindowSizeTest, NearTheScreensRightEdgeTheWideWindowMovesLeftAndBackOnClosing) {
    LanguageScope language(GetParam());
    TempFolder program;
    auto window = MakeWindow(program.path());
    QPushButton* toggle = window->controls().hexToggleButton;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QRect available = window->screen()->availableGeometry();
    // Puts the right half of the compact window beyond the usable area, so the wide one cannot fit
    // where it stands. With an area from 0 to 799 and a window 600 wide, x is 499.
    const QPoint start(available.right() - window->width() / 2, available.top() + 30);
    window->move(start);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pos() == start; }, 5000));

    QTest::mouseClick(toggle, Qt::LeftButton);
    const QRect wide = window->frameGeometry();
    EXPECT_EQ(window->size(), window->fullRect().size());
    // Moved left just enough to end at the area's right edge; a window wider than the area
    // (the offscreen screen is small) starts at the area's left edge instead.
    EXPECT_EQ(wide.left(), std::max(available.left(), available.right() + 1 - wide.width()));
    EXPECT_TRUE(available.contains(wide) || wide.width() > available.width());
    EXPECT_EQ(wide.top(), start.y());

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(window->size(), window->compactRect().size());
    // Closing the panel must return to the position from before the widening, not stay at the
    // shifted one.
    EXPECT_EQ(window->pos(), start);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, WindowSizeTest,
                         ::testing::Values(engine::UiLanguage::English,
                                           engine::UiLanguage::Chinese));

// The real program started offscreen, with the test's environment otherwise.
std::unique_ptr<capturetest::TestProcess> StartProgram(const std::filesystem::path& program,
                                                       const std::filesystem::path& outputStem) {
    std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "LANG=C"};
    // environ ends with a null pointer. The two variables set above are skipped here so that each
    // occurs once in the child's environment. The "=" in the prefix matters: LANGUAGE is a
    // different variable and is passed on.
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        if (!text.starts_with("QT_QPA_PLATFORM=") && !text.starts_with("LANG=")) {
            environment.emplace_back(text);
        }
    }
    return std::make_unique<capturetest::TestProcess>(program.string(), std::vector<std::string>{},
                                                      outputStem, environment);
}

// Lists the folder's direct entries in no particular order. Given the error code, the iterator of
// a folder that cannot be opened equals the end, so the result is empty instead of an exception;
// the test below can therefore poll a folder that may not exist yet.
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
    // The program runs from a copy in the temporary folder because the data folder is expected
    // beside the executable. The first start thus begins without any data.
    std::filesystem::copy_file(VEXLOR_PATH, program);
    const std::filesystem::path data = bin / "Kestova";
    const std::filesystem::path log = data / "vexlor.log";
    const std::filesystem::path backups = data / "log_bak";

    {
        auto first = StartProgram(program, install.path() / "first");
        ASSERT_TRUE(first->started());
        ASSERT_TRUE(capturetest::WaitUntil(20s, [&] { return std::filesystem::exists(log); }));
        first->Stop(SIGTERM, 5s);
        // The language step writes the program's folder, without a line end.
        EXPECT_EQ(first->out(), bin.string());
    }
    // Checked apart from the next line, as FilesIn also returns an empty list for a missing
    // folder.
    EXPECT_TRUE(std::filesystem::is_directory(backups));
    EXPECT_TRUE(FilesIn(backups).empty());
    // Marks the first log so that it can be recognised after the move. The temporary stream closes
    // at the end of the statement, so the text is in the file before the second start.
    std::ofstream(log, std::ios::app) << "first run\n";

    {
        auto second = StartProgram(program, install.path() / "second");
        ASSERT_TRUE(second->started());
        // Waits for both conditions: once the old log has been moved there can be a moment without
        // a new one, and stopping the program then would leave nothing to read below.
        ASSERT_TRUE(capturetest::WaitUntil(
            20s, [&] { return !FilesIn(backups).empty() && std::filesystem::exists(log); }));
        second->Stop(SIGTERM, 5s);
    }
    const std::vector<std::filesystem::path> moved = FilesIn(backups);
    ASSERT_EQ(moved.size(), 1u);
    // The name must be "vexlor_", eight digits, "_", six digits and ".log", with an optional
    // number before the ending: vexlor_00000000_000000_1.log would match as well.
    EXPECT_TRUE(std::regex_match(moved[0].filename().string(),
                                 std::regex(R"(vexlor_\d{8}_\d{6}(_\d+)?\.log)")))
        << moved[0];
    // Compares the whole text, so the first run must have left its log empty before the marker was
    // appended.
    EXPECT_EQ(capturetest::ReadText(moved[0]), "first run\n");
    EXPECT_EQ(capturetest::ReadText(log).find("first run"), std::string::npos);
}

}  // namespace
