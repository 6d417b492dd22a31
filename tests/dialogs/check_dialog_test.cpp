// The findings dialog of the stream check: its model under the model tester, texts and colours
// by level, the summary, and the row a double-click asks for.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "dialogs/check_findings_model.h"
#include "dialogs/checkdlg.h"
#include "engine/resource_strings.h"

namespace {

// One finding for each level, so that colours and counts can be told apart. The second has no tag
// row, which the tests expect as an empty Row cell and as -1 on a double-click; the others carry
// rows 2 and 7, unlike their own positions 0 and 2 in the list.
std::vector<engine::CheckFinding> Findings() {
    return {
        {engine::CheckLevel::Error, "E201", 0x44, 2,
         "PreviousTagSize is 7, expected 11 + DataSize 5 = 16"},
        {engine::CheckLevel::Warning, "W208", 0x5c, engine::kNoRow,
         "2 bytes after the last tag, too few for a tag header"},
        {engine::CheckLevel::Info, "I601", 0x100, 7, "Enhanced RTMP video: FourCC hvc1 (HEVC)"},
    };
}

TEST(CheckDialog, ModelTextsAndColoursByLevel) {
    CheckFindingsModel model(Findings());
    // The tester checks the model's consistency as it is used; in Fatal mode a violation ends the
    // program instead of failing one expectation.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 5);
    QStringList headers;
    for (int c = 0; c < 5; ++c) headers << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Level", "Code", "Offset", "Row", "Message"}));
    QStringList first;
    for (int c = 0; c < 5; ++c) first << model.index(0, c).data().toString();
    // The offset is padded to eight hex digits: 0x44 becomes 0x00000044.
    EXPECT_EQ(first, (QStringList{"error", "E201", "0x00000044", "2",
                                  "PreviousTagSize is 7, expected 11 + DataSize 5 = 16"}));
    EXPECT_EQ(model.index(1, 3).data().toString(), "");
    // Read from the Message column here and from the Level column below, so the background is not
    // tied to one cell of the row.
    const QColor error = model.index(0, 4).data(Qt::BackgroundRole).value<QBrush>().color();
    const QColor warning = model.index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color();
    const QColor info = model.index(2, 0).data(Qt::BackgroundRole).value<QBrush>().color();
    EXPECT_NE(error, warning);
    EXPECT_NE(warning, info);
    EXPECT_NE(error, info);
    EXPECT_EQ(model.index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(Qt::black));
}

// The title, the headers, the level names and the counts in the running language; the other
// cells as the command line has them.
TEST(CheckDialog, TitleHeadersLevelsAndCountsInEachLanguage) {
    const struct {
        engine::UiLanguage language;
        QString title;
        QStringList headers;
        QString level;
        QString summary;
    } cases[] = {
        {engine::UiLanguage::English,
         "Check",
         {"Level", "Code", "Offset", "Row", "Message"},
         "error",
         "1 error(s), 1 warning(s)"},
        {engine::UiLanguage::Chinese,
         "检查",
         {"级别", "代码", "偏移", "行", "信息"},
         "错误",
         "1 个错误，1 个警告"},
    };
    const engine::UiLanguage saved = engine::CurrentUiLanguage();
    for (const auto& c : cases) {
        engine::SetUiLanguage(c.language);
        CCheckDlg dialog(Findings(), 1, 1);
        QStringList headers;
        for (int column = 0; column < 5; ++column) {
            headers << dialog.model()->headerData(column, Qt::Horizontal).toString();
        }
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(dialog.model()->index(0, 0).data().toString(), c.level);
        EXPECT_EQ(dialog.model()->index(0, 1).data().toString(), "E201");
        EXPECT_EQ(dialog.summaryLabel()->text(), c.summary);
    }
    engine::SetUiLanguage(saved);
}

TEST(CheckDialog, DoubleClickAsksForTheTagRowOrMinusOne) {
    CCheckDlg dialog(Findings(), 1, 1);
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.windowTitle(), "Check");
    // The info finding appears in neither count.
    EXPECT_EQ(dialog.summaryLabel()->text(), "1 error(s), 1 warning(s)");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy activated(&dialog, &CCheckDlg::rowActivated);
    QTableView* view = dialog.findingsView();
    for (const int row : {0, 1, 2}) {
        const QRect cell = view->visualRect(view->model()->index(row, 1));
        // A view takes a double-click only on the index its press went to.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Stops here on a wrong count, since the lines below index into the recorded signals.
    ASSERT_EQ(activated.count(), 3);
    EXPECT_EQ(activated[0][0].toInt(), 2);
    EXPECT_EQ(activated[1][0].toInt(), -1);
    EXPECT_EQ(activated[2][0].toInt(), 7);
}

}  // namespace
