// Start in the window: the path rules, the size test, the messages in order, the rows, the grid
// and the buttons that appear once an analysis has run.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <string>
#include <vector>

#include "test_files.h"
#include "window/main_controls.h"
#include "window/models/tag_list_model.h"
#include "window/widgets/property_grid.h"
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

namespace fifo {

// A FIFO as the path, once without a writer and once with one that has written a whole file
// into it: neither is opened for the analysis (which would wait for a writer, and would leave
// the hex load other bytes than the walk saw), and the window closes at once afterwards.
class StartFifoTest : public ::testing::TestWithParam<bool> {};

TEST_P(StartFifoTest, FifoIsRefusedWithoutOpeningItAndTheWindowCloses) {
    TempFolder folder;
    MessageRecorder messages;
    const std::filesystem::path fifo = folder.path() / "stream.flv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Bytes file = SmallFile();
    int writer = -1;
    if (GetParam()) {
        // Read and write: the FIFO then has a writer without waiting for a reader.
        writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::write(writer, file.data(), file.size()), static_cast<ssize_t>(file.size()));
    }
    auto window = MakeWindow(folder.path());
    window->show();

    window->StartWith(QString::fromStdString(fifo.string()));

    EXPECT_EQ(messages.texts(), QStringList{"Failed to open file!"});
    EXPECT_EQ(window->tagListModel()->rowCount(), 0);
    window->session().WaitForLoader();
    EXPECT_EQ(window->session().hexStore().bytesLoaded(), 0u);
    if (writer >= 0) {
        // Every byte is still in the FIFO: nothing read it.
        std::vector<std::uint8_t> left(file.size() + 1);
        EXPECT_EQ(::read(writer, left.data(), left.size()), static_cast<ssize_t>(file.size()));
        ::close(writer);
    }
    QTest::mouseClick(window->controls().exitButton, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    window.reset();
}

INSTANTIATE_TEST_SUITE_P(Window, StartFifoTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithAWriter" : "WithoutAWriter");
                         });

}  // namespace fifo

// The close box pressed while the analysis runs (at its first message, inside the walk, and at
// its last): the analysis and every message still come, then the window closes.
TEST(StartClose, CloseAskedForDuringTheAnalysisClosesTheWindowWhenItIsOver) {
    TempFolder folder;
    std::unique_ptr<CVexlorDlg> window;
    QStringList visibleAt;
    MessageRecorder messages([&](const QString& text) {
        QCloseEvent close;
        QApplication::sendEvent(window.get(), &close);
        if (window->isVisible()) visibleAt.append(text);
    });
    window = MakeWindow(folder.path());
    window->show();

    window->StartWith(QString::fromStdString(folder.write("bad.flv", SmallFile('X')).string()));

    EXPECT_EQ(messages.texts(), (QStringList{"Failed to parse flv header!", "Finish!"}));
    EXPECT_EQ(visibleAt, messages.texts());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

// No message box of the analysis has the progress bar standing behind it: files whose
// analysis ends with "Finish!", with a message inside the walk too, or with the size test.
struct ProgressCase {
    const char* name;
    Bytes file;
    QStringList messages;
};

class StartProgressTest : public StartCommandTest,
                          public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(StartProgressTest, ProgressBarIsHiddenBeforeEveryMessageOfTheAnalysis) {
    QStringList barShownAt;
    const QProgressBar& bar = *window->controls().analysisProgress;
    MessageRecorder recorder([&](const QString& text) {
        if (!bar.isHidden()) barShownAt.append(text);
    });
    window->show();
    window->StartWith(QString::fromStdString(folder.write("a.flv", GetParam().file).string()));

    EXPECT_EQ(recorder.texts(), GetParam().messages);
    EXPECT_EQ(barShownAt, QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Messages, StartProgressTest,
    ::testing::Values(ProgressCase{"Finish", SmallFile(), {"Finish!"}},
                      ProgressCase{
                          "BadHeader", SmallFile('X'), {"Failed to parse flv header!", "Finish!"}},
                      ProgressCase{"EmptyFile", Bytes(), {"error: file size = 0"}}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
