// What the keyboard reaches besides the controls' own keys: the context menu with Shift+F10 and
// the path box's browse button with Ctrl+O or Tab.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "test_files.h"
#include "window/widgets/path_edit.h"
#include "window_test_support.h"

namespace {

using presentation::testing::TempFolder;
using windowtest::MakeWindow;

TEST(KeyboardTest, ShiftF10OpensTheContextMenu) {
    TempFolder folder;
    auto window = MakeWindow(folder.path());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // The menu runs its own loop: a timer looks for it there, and gives up after a while so
    // that a menu that never opens fails the test instead of blocking it.
    QStringList entries;
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu) {
            for (const QAction* action : menu->actions()) {
                if (!action->isSeparator()) entries << action->text();
            }
            menu->close();
        }
        if (menu || ++polls > 100) poll.stop();
    });
    poll.start(20);
    QTest::keyClick(window->windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !poll.isActive(); }, 5000));
    // "Details…", "Check…", "Timeline…", "Follow", "Save repaired copy…", then the About entry.
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries.first(), window->detailsAction()->text());
    EXPECT_EQ(entries[1], window->checkAction()->text());
    EXPECT_EQ(entries[2], window->timelineAction()->text());
    EXPECT_EQ(entries[3], window->followAction()->text());
    EXPECT_EQ(entries[4], window->repairAction()->text());
    EXPECT_EQ(entries[5], window->aboutAction()->text());
}

TEST(KeyboardTest, TheBrowseButtonHasCtrlOAndFollowsThePathBoxInTheTabOrder) {
    TempFolder folder;
    auto window = MakeWindow(folder.path());
    PathEdit* path = window->controls().pathEdit;
    QAction* browse = path->browseAction();
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->shortcut(), QKeySequence(QKeySequence::Open));

    QToolButton* button = nullptr;
    for (QObject* object : browse->associatedObjects()) {
        if (auto* b = qobject_cast<QToolButton*>(object)) button = b;
    }
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
    QWidget* next = path->nextInFocusChain();
    while (next && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    EXPECT_EQ(next, button);
}

}  // namespace
