// The stream check in the window: Start runs it in its own walk, the context menu's entry opens
// the findings, and a double-clicked finding selects its tag's row.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTimer>

#include "dialogs/checkdlg.h"
#include "test_files.h"
#include "window/models/tag_list_model.h"
#include "window_test_support.h"

namespace {

using presentation::testing::AppendTagData;
using presentation::testing::Bytes;
using presentation::testing::TempFolder;
using windowtest::MakeWindow;
using windowtest::MessageRecorder;

TEST(CheckMenuTest, FindingsOpenFromTheMenuAndADoubleClickSelectsTheRow) {
    TempFolder folder;
    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    window->show();
    EXPECT_FALSE(window->checkAction()->isEnabled());

    // Row 2's timestamp goes back from 80 to 20 ms.
    Bytes file = presentation::testing::FlvHeader();
    AppendTagData(file, 9, 0, {0x22, 0x00, 0x01, 0x02});
    AppendTagData(file, 9, 80, {0x22, 0x00, 0x01, 0x02});
    AppendTagData(file, 9, 20, {0x22, 0x00, 0x01, 0x02});
    window->StartWith(QString::fromStdString(folder.write("back.flv", file).string()));
    ASSERT_TRUE(window->checkAction()->isEnabled());
    ASSERT_NE(window->session().check(), nullptr);
    EXPECT_GT(window->session().check()->findings().size(), 0u);

    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        auto* findings = qobject_cast<CCheckDlg*>(QApplication::activeModalWidget());
        if (!findings) return;
        opened = true;
        emit findings->rowActivated(2);
        emit findings->rowActivated(7);  // no such row: nothing changes
        findings->close();
    });
    window->checkAction()->trigger();

    EXPECT_TRUE(opened);
    EXPECT_EQ(window->controls().tagList->currentIndex().row(), 2);
    EXPECT_EQ(messages.texts(), QStringList{"Finish!"});
}

TEST(CheckMenuTest, EmptyFileLeavesNoFindingsToOpen) {
    TempFolder folder;
    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    window->StartWith(QString::fromStdString(folder.write("empty.flv", std::string()).string()));
    EXPECT_FALSE(window->checkAction()->isEnabled());
}

// The menu entries speak the layout's language, like every other text of it.
TEST(CheckMenuTest, EntryTextsFollowTheLayoutsLanguage) {
    TempFolder folder;
    const struct {
        engine::UiLanguage language;
        QString check;
        QString follow;
        QString repair;
    } cases[] = {
        {engine::UiLanguage::English, "Check…", "Follow", "Save repaired copy…"},
        {engine::UiLanguage::Chinese, "检查…", "跟随", "保存修复副本…"},
    };
    for (const auto& c : cases) {
        windowtest::LanguageScope scope(c.language);
        const auto window = MakeWindow(folder.path());
        EXPECT_EQ(window->checkAction()->text(), c.check);
        EXPECT_EQ(window->followAction()->text(), c.follow);
        EXPECT_EQ(window->repairAction()->text(), c.repair);
    }
}

}  // namespace
