// The tag list: the model under QAbstractItemModelTester while an analysis fills it, rows
// announced in batches, colours that follow the type column wherever the user moved it, headers
// that move but never sort, and texts too wide for their column given whole as tooltip.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <algorithm>

#include "cell_text_probe.h"
#include "test_files.h"
#include "window/models/tag_list_model.h"
#include "window_test_support.h"

namespace {

using presentation::testing::AppendTagData;
using presentation::testing::Bytes;
using presentation::testing::EmptyOnMetaData;
using presentation::testing::TempFolder;
using windowtest::MakeWindow;
using windowtest::MessageRecorder;
using windowtest::ToolTipOver;

// A script tag, then `count` tags alternating Sorenson video and MP3 audio.
Bytes FileOfTags(int count) {
    Bytes file = presentation::testing::FlvHeader();
    AppendTagData(file, 18, 0, EmptyOnMetaData());
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0) {
            AppendTagData(file, 9, i * 20, {0x22, 0x00, 0x01, 0x02});
        } else {
            AppendTagData(file, 8, i * 20, {0x2E, 0xFF, 0xFB});
        }
    }
    return file;
}

class TagListTest : public ::testing::Test {
protected:
    TagListTest() : window(MakeWindow(folder.path())) {}

    QTableView& list() { return *window->controls().tagList; }

    TempFolder folder;
    MessageRecorder messages;
    std::unique_ptr<CVexlorDlg> window;
};

TEST_F(TagListTest, RowsOfALongAnalysisArriveInBatchesThatTheModelTesterAccepts) {
    QAbstractItemModelTester tester(window->tagListModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(window->tagListModel(), &QAbstractItemModel::rowsInserted);
    window->controls().limitCheck->setChecked(false);

    window->StartWith(QString::fromStdString(folder.write("long.flv", FileOfTags(20000)).string()));

    EXPECT_EQ(window->tagListModel()->rowCount(), 20001);
    EXPECT_GE(inserted.count(), 1);
    EXPECT_LT(inserted.count(), 100);
    EXPECT_EQ(messages.texts(), QStringList{"Finish!"});

    // A second Start resets the model before the rows it shows are gone.
    window->controls().limitCheck->setChecked(true);
    window->StartWith(QString::fromStdString(folder.path().string() + "/long.flv"));
    EXPECT_EQ(window->tagListModel()->rowCount(), 5001);
}

TEST_F(TagListTest, ColoursFollowTheTypeColumnAfterItMoved) {
    window->StartWith(QString::fromStdString(folder.write("few.flv", FileOfTags(4)).string()));
    QHeaderView* header = list().horizontalHeader();
    header->moveSection(header->visualIndex(1), 5);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    const QImage image = list().viewport()->grab().toImage();
    // Column 0 is now the first one on screen; its cells take the colour of their row's type.
    const int x = header->sectionViewportPosition(0) + 3;
    auto pixelOfRow = [&](int row) {
        return image.pixelColor(x, list().rowViewportPosition(row) + list().rowHeight(row) / 2);
    };
    EXPECT_EQ(pixelOfRow(0), QColor(255, 153, 0));  // script data
    EXPECT_EQ(pixelOfRow(1), QColor(0, 255, 255));  // video
    EXPECT_EQ(pixelOfRow(2), QColor(255, 255, 0));  // audio
    EXPECT_EQ(window->tagListModel()->index(1, 4).data(Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::black));
    EXPECT_EQ(window->tagListModel()->index(1, 4).data(Qt::TextAlignmentRole).toInt(),
              int(Qt::AlignCenter));
}

TEST_F(TagListTest, ATextWiderThanItsColumnIsCutAndWholeInItsTooltip) {
    // Nellymoser 16-kHz mono, 44 kHz, 16 bits, stereo: a first-byte text far wider than the 150
    // pixels of its column in any font.
    Bytes file = presentation::testing::FlvHeader();
    AppendTagData(file, 8, 0, {0x4F, 0x00});
    window->StartWith(QString::fromStdString(folder.write("wide.flv", file).string()));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    const QModelIndex firstByte = window->tagListModel()->index(0, 5);
    const QString text = firstByte.data().toString();
    ASSERT_TRUE(text.startsWith(QStringLiteral("Nellymoser"))) << text.toStdString();
    const QStringList drawn = windowtest::DrawnTexts(*list().viewport());
    EXPECT_FALSE(drawn.contains(text)) << drawn.join(u' ').toStdString();
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const QString& shown) {
        return shown.size() > 1 && shown.endsWith(QChar(0x2026)) &&
               text.startsWith(shown.chopped(1));
    })) << drawn.join(u' ').toStdString();

    EXPECT_EQ(ToolTipOver(list(), firstByte), text.toStdString());
    // The number "0" fits its column of 50 pixels.
    EXPECT_EQ(ToolTipOver(list(), window->tagListModel()->index(0, 0)), std::nullopt);
}

TEST_F(TagListTest, ColumnsHaveTheirWidthsAndAClickOnAHeaderDoesNotSort) {
    window->StartWith(QString::fromStdString(folder.write("few.flv", FileOfTags(4)).string()));
    QHeaderView* header = list().horizontalHeader();
    const int widths[] = {50, 75, 75, 75, 75, 150};
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(header->sectionSize(column), widths[column]) << column;
    }
    EXPECT_TRUE(header->sectionsMovable());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(3) + 10, header->height() / 2));
    EXPECT_EQ(window->tagListModel()->index(0, 0).data().toString(), QString("0"));
    EXPECT_EQ(window->tagListModel()->index(4, 0).data().toString(), QString("4"));

    // One whole row is selected at a time.
    QTest::mouseClick(
        list().viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(2) + 5, list().rowViewportPosition(2) + 3));
    const QModelIndexList selected = list().selectionModel()->selectedIndexes();
    EXPECT_EQ(selected.size(), 6);
    for (const QModelIndex& index : selected) EXPECT_EQ(index.row(), 2);
}

TEST_F(TagListTest, StartShowsTheListFromItsFirstRowWhereverTheLastOneWasScrolledTo) {
    const QString path = QString::fromStdString(folder.write("many.flv", FileOfTags(300)).string());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->StartWith(path);
    list().setFocus();
    QTest::keyClick(&list(), Qt::Key_End, Qt::ControlModifier);
    ASSERT_GT(list().verticalScrollBar()->value(), 0);
    ASSERT_GT(list().rowAt(0), 200);

    window->StartWith(path);
    QCoreApplication::processEvents();
    EXPECT_EQ(list().verticalScrollBar()->value(), 0);
    EXPECT_EQ(list().rowAt(0), 0);
}

}  // namespace
