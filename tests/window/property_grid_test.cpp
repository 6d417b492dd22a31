// The basic-info grid in the window: groups in insertion order, names in their column of 110
// pixels, values edited in place turn bold, the description area of the English layout, and
// values too wide for their column cut with "…" and given whole as tooltip.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <algorithm>

#include "cell_text_probe.h"
#include "test_files.h"
#include "window/widgets/property_grid.h"
#include "window_test_support.h"

namespace {

using presentation::testing::AppendTagData;
using presentation::testing::Bytes;
using presentation::testing::EmptyOnMetaData;
using presentation::testing::TempFolder;
using windowtest::DrawnTexts;
using windowtest::LanguageScope;
using windowtest::MakeWindow;
using windowtest::MessageRecorder;
using windowtest::ToolTipOver;

class PropertyGridTest : public ::testing::TestWithParam<engine::UiLanguage> {
protected:
    PropertyGridTest() : language(GetParam()), window(MakeWindow(folder.path())) {
        Bytes file = presentation::testing::FlvHeader();
        AppendTagData(file, 18, 0, EmptyOnMetaData());
        AppendTagData(file, 9, 0, {0x22, 0x00, 0x01, 0x02});
        window->StartWith(QString::fromStdString(folder.write("one.flv", file).string()));
    }

    PropertyGrid& grid() { return *window->controls().propertyGrid; }
    QModelIndex item(int group, int row, int column) {
        return grid().model()->index(row, column, grid().model()->index(group, 0));
    }

    TempFolder folder;
    MessageRecorder messages;
    LanguageScope language;
    std::unique_ptr<CVexlorDlg> window;
};

TEST_P(PropertyGridTest, GroupsAreExpandedUnderAHiddenHeaderWithANameColumnOf110) {
    QTreeView* view = grid().view();
    EXPECT_TRUE(view->isHeaderHidden());
    EXPECT_EQ(view->columnWidth(0), 110);
    ASSERT_EQ(grid().model()->rowCount(), 2);
    EXPECT_EQ(grid().model()->index(0, 0).data().toString(), QString("MetaData"));
    EXPECT_EQ(grid().model()->index(1, 0).data().toString(), QString("StatisticsData"));
    EXPECT_TRUE(view->isExpanded(grid().model()->index(0, 0)));
    EXPECT_TRUE(view->isExpanded(grid().model()->index(1, 0)));
}

TEST_P(PropertyGridTest, AnEditedValueTurnsBoldAndBackToNormalWhenRestored) {
    const QModelIndex width = item(0, 2, 1);
    ASSERT_EQ(item(0, 2, 0).data().toString(), QString("width"));
    EXPECT_TRUE(grid().model()->flags(width) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid().model()->flags(item(0, 2, 0)) & Qt::ItemIsEditable);

    grid().model()->setData(width, QString("1920"));
    EXPECT_TRUE(width.data(Qt::FontRole).value<QFont>().bold());
    grid().model()->setData(width, QString("-1"));
    EXPECT_FALSE(width.data(Qt::FontRole).value<QFont>().bold());
}

TEST_P(PropertyGridTest, DescriptionAreaOnlyInTheEnglishLayout) {
    const bool english = GetParam() == engine::UiLanguage::English;
    EXPECT_EQ(grid().descriptionRows(), english ? 3 : 0);
    // The sixth item is named "frameratee"; its description is "framerate".
    grid().view()->setCurrentIndex(item(0, 5, 1));
    EXPECT_EQ(item(0, 5, 0).data().toString(), QString("frameratee"));
    EXPECT_EQ(grid().descriptionText(), QString("framerate"));
}

TEST_P(PropertyGridTest, AValueWiderThanItsColumnIsCutWithAnEllipsisAndWholeInItsTooltip) {
    const QString server = QStringLiteral("rtmp://a-rather-long-server-name.example.com/live/one");
    const QModelIndex wide = item(0, 0, 1);
    const QModelIndex narrow = item(0, 2, 1);
    grid().model()->setData(wide, server);
    grid().model()->setData(narrow, QStringLiteral("1"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // The value column ends at the viewport's edge, where the view can cut its texts, rather
    // than running past it to be clipped.
    QTreeView* view = grid().view();
    EXPECT_EQ(view->visualRect(wide).right(), view->viewport()->width() - 1);

    // What is painted: the value's start and "…", never the whole value.
    const QStringList drawn = DrawnTexts(*view->viewport());
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_FALSE(drawn.contains(server)) << drawn.join(u' ').toStdString();
    const auto cut = std::find_if(drawn.begin(), drawn.end(), [&](const QString& text) {
        return text.size() > 1 && text.endsWith(QChar(0x2026)) &&
               server.startsWith(text.chopped(1));
    });
    EXPECT_NE(cut, drawn.end()) << drawn.join(u' ').toStdString();
    EXPECT_TRUE(drawn.contains(QStringLiteral("1")));

    EXPECT_EQ(ToolTipOver(*view, wide), server.toStdString());
    EXPECT_EQ(ToolTipOver(*view, narrow), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, PropertyGridTest,
                         ::testing::Values(engine::UiLanguage::English,
                                           engine::UiLanguage::Chinese));

}  // namespace
