// The message boxes of a Start, shown while the window is busy, as the keyboard meets them: the
// box is the active window with the focus on its button, and Return, Space or Escape closes it,
// for the Start of `vexlor FILE` and for one pressed with the mouse. (Under a real window
// manager the same runs in window_manager_keys_test.sh.)

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "test_files.h"
#include "window/models/tag_list_model.h"
#include "window/widgets/path_edit.h"
#include "window_test_support.h"

namespace {

using presentation::testing::TempFolder;
using windowtest::BoxCloser;
using windowtest::MakeWindow;

struct KeyCase {
    const char* name;
    Qt::Key key;
};

class MessageBoxKeysTest : public ::testing::TestWithParam<KeyCase> {
protected:
    void SetUp() override {
        if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
        file = (folder.path() / "two.flv").string();
        const std::string make =
            "ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=25 -t 2 -c:v libx264 "
            "-preset ultrafast -y '" +
            file + "'";
        ASSERT_EQ(std::system(make.c_str()), 0);
        window = MakeWindow(folder.path());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void ExpectClosedByTheKey(const BoxCloser& closer) {
        ASSERT_EQ(closer.seen().size(), 1u);
        const BoxCloser::Seen& box = closer.seen().front();
        EXPECT_EQ(box.text, "Finish!");
        EXPECT_TRUE(box.active);
        EXPECT_TRUE(box.focusIn);
        EXPECT_EQ(closer.stuck(), 0);
        EXPECT_FALSE(window->analysing());
    }

    TempFolder folder;
    std::string file;
    std::unique_ptr<CVexlorDlg> window;
};

TEST_P(MessageBoxKeysTest, TheStartOfTheCommandLinesFile) {
    BoxCloser closer(GetParam().key);
    // As the program's start-up runs it: from the event loop, once the window is up.
    bool started = false;
    QTimer::singleShot(0, window.get(), [&] {
        window->StartWith(QString::fromStdString(file));
        started = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, 20000));
    ExpectClosedByTheKey(closer);
    EXPECT_GT(window->tagListModel()->rowCount(), 0);
}

TEST_P(MessageBoxKeysTest, AStartPressedWithTheMouse) {
    window->controls().pathEdit->setText(QString::fromStdString(file));
    BoxCloser closer(GetParam().key);
    QTest::mouseClick(window->controls().startButton, Qt::LeftButton);
    ExpectClosedByTheKey(closer);
}

INSTANTIATE_TEST_SUITE_P(Keys, MessageBoxKeysTest,
                         ::testing::Values(KeyCase{"Return", Qt::Key_Return},
                                           KeyCase{"Space", Qt::Key_Space},
                                           KeyCase{"Escape", Qt::Key_Escape}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
