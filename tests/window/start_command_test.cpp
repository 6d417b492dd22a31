// Start in the window: the path rules, the size test, the messages in order, the rows, the grid
// and the buttons that appear once an analysis has run.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <string>
#include <vector>

#include "test_files.h"
#include "window/main_controls.h"
#include "window/property_grid.h"
#include "window/tag_list_model.h"
#include "window_test_support.h"

namespace {

using presentation::testing::AppendTagData;
using presentation::testing::Bytes;
using presentation::testing::EmptyOnMetaData;
using presentation::testing::TempFolder;
using windowtest::MakeWindow;
using windowtest::MessageRecorder;

// One script tag, then 3 Sorenson video and 5 MP3 audio tags.
Bytes SmallFile(const char signature = 'F') {
    Bytes file = presentation::testing::FlvHeader();
    file[0] = static_cast<std::uint8_t>(signature);
    AppendTagData(file, 18, 0, EmptyOnMetaData());
    for (int i = 0; i < 8; ++i) {
        if (i < 3) {
            AppendTagData(file, 9, i * 40, {0x22, 0x00, 0x01, 0x02});
        } else {
            AppendTagData(file, 8, i * 23, {0x2E, 0xFF, 0xFB});
        }
    }
    return file;
}

// The grid as name/value texts: a group's name, then its items as "name=value".
std::vector<std::string> GridTexts(const PropertyGrid& grid) {
    std::vector<std::string> texts;
    const QStandardItemModel& model = *grid.model();
    for (int g = 0; g < model.rowCount(); ++g) {
        const QStandardItem* group = model.item(g);
        texts.push_back(group->text().toStdString());
        for (int i = 0; i < group->rowCount(); ++i) {
            texts.push_back(group->child(i, 0)->text().toStdString() + "=" +
                            group->child(i, 1)->text().toStdString());
        }
    }
    return texts;
}

bool AnalysisButtonsShown(const MainControls& c) {
    return !c.videoAnalysisButton->isHidden() && !c.audioAnalysisButton->isHidden() &&
           !c.showAllButton->isHidden();
}

class StartCommandTest : public ::testing::Test {
protected:
    StartCommandTest() : window(MakeWindow(folder.path())) {}

    TempFolder folder;
    MessageRecorder messages;
    std::unique_ptr<CVexlorDlg> window;
};

TEST_F(StartCommandTest, StartListsTheTagsFillsTheGridAndShowsTheAnalysisButtons) {
    EXPECT_FALSE(AnalysisButtonsShown(window->controls()));
    window->StartWith(QString::fromStdString(folder.write("small.flv", SmallFile()).string()));

    EXPECT_EQ(messages.texts(), QStringList{"Finish!"});
    const TagListModel& model = *window->tagListModel();
    ASSERT_EQ(model.rowCount(), 9);
    EXPECT_EQ(model.index(0, 1).data().toString(), QString("Script Data"));
    EXPECT_EQ(model.index(1, 1).data().toString(), QString("Video"));
    EXPECT_EQ(model.index(8, 0).data().toString(), QString("8"));
    EXPECT_EQ(model.index(8, 3).data().toString(), QString("161"));

    std::vector<std::string> expected{"MetaData"};
    for (const presentation::GridItem& item : window->session().metaDataItems()) {
        expected.push_back(item.name + "=" + item.value);
    }
    expected.insert(expected.end(), {"StatisticsData", "视频tags=3", "音频tags=5"});
    EXPECT_EQ(GridTexts(*window->controls().propertyGrid), expected);
    EXPECT_EQ(expected.size(), 14u);
    EXPECT_EQ(expected[6], "frameratee=-1");
    EXPECT_TRUE(AnalysisButtonsShown(window->controls()));
    EXPECT_TRUE(window->controls().analysisProgress->isHidden());
    EXPECT_TRUE(window->controls().startButton->isEnabled());
}

TEST_F(StartCommandTest, SecondStartShowsTheSameRowsAndGridNotTwice) {
    const QString path = QString::fromStdString(folder.write("small.flv", SmallFile()).string());
    window->StartWith(path);
    const std::vector<std::string> grid = GridTexts(*window->controls().propertyGrid);
    window->StartWith(path);

    EXPECT_EQ(messages.texts(), (QStringList{"Finish!", "Finish!"}));
    EXPECT_EQ(window->tagListModel()->rowCount(), 9);
    EXPECT_EQ(GridTexts(*window->controls().propertyGrid), grid);
    EXPECT_EQ(window->controls().propertyGrid->model()->rowCount(), 2);
}

struct PathCase {
    const char* name;
    std::string pathText;  // "FILE" stands for the small file, "EMPTY" for an empty one
    bool captureRan;       // whether a capture file (the small file) exists
    QStringList messages;
    int rows;
    int gridGroups;
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.name;
}

class StartPathTest : public StartCommandTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(StartPathTest, PathBoxDecidesTheFileAndTheMessages) {
    const PathCase& c = GetParam();
    const std::string small = folder.write("small.flv", SmallFile()).string();
    const std::string empty = folder.write("empty.flv", std::string()).string();
    const std::string bad = folder.write("bad.flv", SmallFile('X')).string();
    if (c.captureRan) window->session().setCaptureFilePath(small);
    std::string text = c.pathText;
    if (text == "FILE") text = small;
    if (text == "EMPTY") text = empty;
    if (text == "BAD") text = bad;

    window->StartWith(QString::fromStdString(text));

    EXPECT_EQ(messages.texts(), c.messages);
    EXPECT_EQ(window->tagListModel()->rowCount(), c.rows);
    EXPECT_EQ(window->controls().propertyGrid->model()->rowCount(), c.gridGroups);
    // The size test ends the first Start before anything is shown.
    EXPECT_EQ(AnalysisButtonsShown(window->controls()), c.gridGroups == 2);
}

INSTANTIATE_TEST_SUITE_P(
    PathBox, StartPathTest,
    ::testing::Values(
        PathCase{"File", "FILE", false, {"Finish!"}, 9, 2},
        PathCase{"CaptureUrlAnalysesTheCaptureFile",
                 "rtmp://127.0.0.1/live/test",
                 true,
                 {"Finish!"},
                 9,
                 2},
        PathCase{"CaptureUrlWithoutCaptureIsTheEmptyPath",
                 "rtmp://127.0.0.1/live/test",
                 false,
                 {"Failed to open file!"},
                 0,
                 2},
        PathCase{"UpperCaseRtmpIsAPath",
                 "RTMP://127.0.0.1/live/test",
                 true,
                 {"Failed to open file!"},
                 0,
                 2},
        PathCase{"EmptyFile", "EMPTY", false, {"error: file size = 0"}, 0, 0},
        // The walk goes on where the header step stopped, inside PreviousTagSize0, and finds no
        // tag there.
        PathCase{
            "BadHeaderStillWalks", "BAD", false, {"Failed to parse flv header!", "Finish!"}, 0, 2}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST_F(StartCommandTest, EmptyFileAfterAnAnalysisEmptiesTheViewsAndKeepsTheButtons) {
    window->StartWith(QString::fromStdString(folder.write("small.flv", SmallFile()).string()));
    window->StartWith(QString::fromStdString(folder.write("empty.flv", std::string()).string()));

    EXPECT_EQ(messages.texts(), (QStringList{"Finish!", "error: file size = 0"}));
    EXPECT_EQ(window->tagListModel()->rowCount(), 0);
    EXPECT_EQ(window->controls().propertyGrid->model()->rowCount(), 0);
    EXPECT_TRUE(AnalysisButtonsShown(window->controls()));
}

}  // namespace
