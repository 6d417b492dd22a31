// Follow in the window: a file that a writer appends to in random pieces, and a real RTMP or
// HTTP-FLV capture, followed after Start; when the follow ends the window shows what Start on the
// finished file shows.

#include <gtest/gtest.h>

#include <QAction>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "capture/capture_watcher.h"
#include "dialogs/check_findings_model.h"
#include "dialogs/checkdlg.h"
#include "growing_file.h"
#include "http_server.h"
#include "presentation/texts/follow_texts.h"
#include "rtmp_server.h"
#include "test_files.h"
#include "window/models/tag_list_model.h"
#include "window/widgets/path_edit.h"
#include "window/widgets/property_grid.h"
#include "window_test_support.h"

namespace {

using presentation::testing::TempFolder;
using testing_growth::GrowingFile;
using windowtest::BoxCloser;
using windowtest::MakeWindow;
using windowtest::MessageRecorder;

// Display texts row by row, so cell (row, column) lands at row * columnCount + column. Comparing
// two such lists also catches a differing number of cells.
QStringList Cells(const TagListModel& model) {
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            cells.append(model.index(row, column).data().toString());
        }
    }
    return cells;
}

// One "code offset message" text for each finding, in the order of the check. The result is empty
// both when the session has no check and when the check found nothing.
std::vector<std::string> Findings(const CVexlorDlg& window) {
    std::vector<std::string> texts;
    if (const engine::StreamCheck* check = window.session().check()) {
        for (const engine::CheckFinding& f : check->findings()) {
            texts.push_back(std::string(f.code) + " " + std::to_string(f.offset) + " " + f.message);
        }
    }
    return texts;
}

// Binary mode keeps the bytes as they are, without newline translation. A file that cannot be
// opened gives an empty string.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A row that is partly visible counts as in view, since the rectangles need only intersect. The
// test uses the cell in column 0, and an empty list gives false.
bool LastRowInView(const CVexlorDlg& window) {
    const QTableView* list = window.controls().tagList;
    const int rows = window.tagListModel()->rowCount();
    if (rows == 0) return false;
    const QRect last = list->visualRect(window.tagListModel()->index(rows - 1, 0));
    return list->viewport()->rect().intersects(last);
}

TEST(FollowWindow, FollowIsUncheckedAtStartUpAndInTheContextMenu) {
    TempFolder folder;
    auto window = MakeWindow(folder.path());
    ASSERT_NE(window->followAction(), nullptr);
    EXPECT_TRUE(window->followAction()->isCheckable());
    EXPECT_FALSE(window->followAction()->isChecked());
    EXPECT_EQ(window->followAction()->text(), "Follow");
}

TEST(FollowWindow, GrowingFileEndsAsAStartOnTheWholeFile) {
    // The shell returns non-zero when ffmpeg is not on the path, and the test is then skipped
    // rather than failed.
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
    TempFolder folder;
    // Two folders with the same file name: the .264 and .pcm outputs lie beside their input, so in
    // one folder the two runs would write over each other.
    std::filesystem::create_directories(folder.path() / "whole");
    std::filesystem::create_directories(folder.path() / "grown");
    const std::filesystem::path whole = folder.path() / "whole" / "made.flv";
    const std::filesystem::path grown = folder.path() / "grown" / "made.flv";
    // Four seconds at 25 frames a second give 100 video frames, besides the audio, so the wait for
    // more than 20 rows can end well before the file is complete.
    const std::string make =
        "ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=25 -f lavfi -i "
        "sine=frequency=440:sample_rate=44100 -t 4 -c:v libx264 -preset "
        "ultrafast -c:a aac -b:a 64k -y '" +
        whole.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);

    MessageRecorder messages;
    auto reference = MakeWindow(folder.path());
    // Both windows get the same output boxes checked before Start, or the comparison of the
    // extracted files below would not be like with like.
    reference->controls().videoOutCheck->setChecked(true);
    reference->controls().audioOutCheck->setChecked(true);
    reference->StartWith(QString::fromStdString(whole.string()));
    ASSERT_EQ(messages.texts(), QStringList{"Finish!"});
    // Both windows share this recorder, so the reference's "Finish!" has to go before the followed
    // window's messages are checked.
    messages.clear();

    auto window = MakeWindow(folder.path());
    window->show();
    window->controls().videoOutCheck->setChecked(true);
    window->controls().audioOutCheck->setChecked(true);
    window->followAction()->setChecked(true);
    {
        GrowingFile writer(whole, grown, 11, std::chrono::milliseconds(30));
        // Start waits for the first bytes, so that it does not open an empty file.
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::file_size(grown) > 0; }, 10000));
        window->StartWith(QString::fromStdString(grown.string()));
        ASSERT_TRUE(window->session().following());
        // Rows come while the file is written, and the newest stays in view.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window->tagListModel()->rowCount() > 20; }, 20000));
        EXPECT_TRUE(LastRowInView(*window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return writer.done(); }, 30000));
    }
    // Still following: no "Finish!" until the follow ends.
    EXPECT_TRUE(window->session().following());
    EXPECT_TRUE(messages.texts().isEmpty());
    // Unchecking ends the follow within this call: the session's state and the "Finish!" message
    // are checked right after it, with no wait.
    window->followAction()->setChecked(false);
    EXPECT_FALSE(window->session().following());
    EXPECT_EQ(messages.texts(), QStringList{"Finish!"});

    EXPECT_EQ(Cells(*window->tagListModel()), Cells(*reference->tagListModel()));
    EXPECT_EQ(window->session().metaDataItems(), reference->session().metaDataItems());
    EXPECT_EQ(window->session().statisticsItems(), reference->session().statisticsItems());
    EXPECT_EQ(Findings(*window), Findings(*reference));
    EXPECT_TRUE(LastRowInView(*window));
    for (const char* extension : {"264", "pcm"}) {
        // replace_extension changes the path it is called on, so each pass works on fresh copies.
        std::filesystem::path a = whole, b = grown;
        EXPECT_EQ(ReadAll(b.replace_extension(extension)), ReadAll(a.replace_extension(extension)))
            << extension;
    }
}

TEST(FollowWindow, ScrolledAwayFromTheEndTheListStaysWhereTheUserPutIt) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
    TempFolder folder;
    const std::filesystem::path whole = folder.path() / "whole.flv";
    const std::filesystem::path grown = folder.path() / "grown.flv";
    const std::string make =
        "ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=25 -t 8 -c:v "
        "libx264 -preset ultrafast -y '" +
        whole.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    // The window has to be shown for the list to have a laid-out viewport, on which the scroll
    // position and LastRowInView depend.
    window->show();
    window->followAction()->setChecked(true);
    GrowingFile writer(whole, grown, 12, std::chrono::milliseconds(30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::file_size(grown) > 0; }, 10000));
    window->StartWith(QString::fromStdString(grown.string()));
    // Eight seconds at 25 frames a second give 200 video frames. Going on at 60 rows leaves many
    // still to come after the list is scrolled to the top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->tagListModel()->rowCount() > 60; }, 20000));
    QScrollBar* bar = window->controls().tagList->verticalScrollBar();
    bar->setValue(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer.done(); }, 30000));
    // The writer being done does not mean that the window has read the last piece. The pause gives
    // late rows a chance to arrive and move the list.
    QTest::qWait(300);
    EXPECT_EQ(bar->value(), 0);
    // Shows that the list is longer than its viewport, so a scroll value of 0 really means that it
    // stayed at the top.
    EXPECT_FALSE(LastRowInView(*window));
}

// A followed file cut to nothing (a copytruncate, its writer gone on elsewhere): one message box
// says so and the follow ends with the rows it walked.
TEST(FollowWindow, AFileCutUnderTheFollowEndsItWithOneMessage) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
    TempFolder folder;
    const std::filesystem::path whole = folder.path() / "whole.flv";
    const std::filesystem::path cut = folder.path() / "cut.flv";
    const std::string make =
        "ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=25 -t 2 -c:v libx264 -preset "
        "ultrafast -y '" +
        whole.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    const std::string bytes = ReadAll(whole);
    std::ofstream(cut, std::ios::binary).write(bytes.data(), 4000);

    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    window->show();
    window->followAction()->setChecked(true);
    window->StartWith(QString::fromStdString(cut.string()));
    ASSERT_TRUE(window->session().following());
    const QStringList walked = Cells(*window->tagListModel());
    ASSERT_FALSE(walked.isEmpty());

    std::filesystem::resize_file(cut, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->session().following(); }, 10000));
    EXPECT_EQ(messages.texts(),
              (QStringList{QString::fromStdString(cut.string() + ": file truncated"), "Finish!"}));
    EXPECT_EQ(Cells(*window->tagListModel()), walked);
    // The cut is told once, and nothing is walked after it.
    std::ofstream(cut, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    QTest::qWait(500);
    EXPECT_EQ(messages.texts().size(), 2);
    EXPECT_EQ(Cells(*window->tagListModel()), walked);
}

// An ffmpeg file into `path` with the lavfi sources and codec arguments `arguments`.
bool MakeFile(const std::filesystem::path& path, const std::string& arguments) {
    const std::string make = "ffmpeg -v error " + arguments + " -y '" + path.string() + "'";
    return std::system(make.c_str()) == 0;
}

bool HaveFfmpeg() {
    return std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
}

// Whatever the list showed before, a Start with Follow checked opens at the newest row: after a
// Start without Follow scrolled to the middle, on a finished file and on a growing one.
TEST(FollowWindow, EveryStartWithFollowKeepsTheNewestRowInView) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
    TempFolder folder;
    const std::filesystem::path whole = folder.path() / "whole.flv";
    const std::filesystem::path grown = folder.path() / "grown.flv";
    ASSERT_TRUE(MakeFile(whole,
                         "-f lavfi -i testsrc=size=176x144:rate=25 -t 8 -c:v libx264 -preset "
                         "ultrafast"));
    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->StartWith(QString::fromStdString(whole.string()));
    QScrollBar* bar = window->controls().tagList->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000));
    bar->setValue(bar->maximum() / 2);

    window->followAction()->setChecked(true);
    window->StartWith(QString::fromStdString(whole.string()));
    ASSERT_TRUE(window->session().following());
    EXPECT_TRUE(LastRowInView(*window));

    {
        GrowingFile writer(whole, grown, 5, std::chrono::milliseconds(30));
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::file_size(grown) > 0; }, 10000));
        window->StartWith(QString::fromStdString(grown.string()));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window->tagListModel()->rowCount() > 60; }, 20000));
        EXPECT_TRUE(LastRowInView(*window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return writer.done(); }, 30000));
    }
    QTest::qWait(2 * presentation::kFollowIntervalMs);
    EXPECT_TRUE(LastRowInView(*window));
}

// The grid is brought up to date while following without being rebuilt: the item the user
// selected and the place the grid was scrolled to stay, and the counts change in place.
TEST(FollowWindow, TheGridKeepsItsScrollAndSelectionWhileItsCountsGrow) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
    TempFolder folder;
    const std::filesystem::path whole = folder.path() / "whole.flv";
    const std::filesystem::path grown = folder.path() / "grown.flv";
    ASSERT_TRUE(MakeFile(whole,
                         "-f lavfi -i testsrc=size=176x144:rate=25 -t 8 -c:v libx264 -preset "
                         "ultrafast"));
    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    window->show();
    window->followAction()->setChecked(true);
    GrowingFile writer(whole, grown, 7, std::chrono::milliseconds(40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::file_size(grown) > 0; }, 10000));
    window->StartWith(QString::fromStdString(grown.string()));
    ASSERT_TRUE(window->session().following());

    PropertyGrid& grid = *window->controls().propertyGrid;
    QStandardItemModel& model = *grid.model();
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex statistics = model.index(1, 0);
    ASSERT_EQ(statistics.data().toString(), "StatisticsData");
    ASSERT_GE(model.rowCount(statistics), 1);
    // A rebuilt grid makes these invalid.
    const QPersistentModelIndex group(statistics);
    const QPersistentModelIndex videoCount(model.index(0, 1, statistics));
    const QString firstCount = videoCount.data().toString();
    grid.view()->setCurrentIndex(videoCount);
    QScrollBar* bar = grid.view()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the grid must be scrollable for this test";
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();

    // The grid follows once a second; the writer takes several.
    ASSERT_TRUE(QTest::qWaitFor([&] { return videoCount.data().toString() != firstCount; }, 20000));
    EXPECT_TRUE(group.isValid());
    ASSERT_TRUE(videoCount.isValid());
    EXPECT_EQ(grid.view()->currentIndex(), QModelIndex(videoCount));
    EXPECT_EQ(bar->value(), scrolled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer.done(); }, 30000));
    window->followAction()->setChecked(false);
    ASSERT_TRUE(videoCount.isValid());
    EXPECT_EQ(videoCount.data().toString(),
              QString::fromStdString(window->session().statisticsItems().front().value));
    EXPECT_EQ(grid.view()->currentIndex(), QModelIndex(videoCount));
}

// "Limit 5000 items" ends the follow when the walk reaches it, with the "Finish!" a Start on
// the same file shows, and the list is that Start's list.
TEST(FollowWindow, TheLimitEndsTheFollowWithItsFinish) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "whole");
    std::filesystem::create_directories(folder.path() / "grown");
    const std::filesystem::path whole = folder.path() / "whole" / "many.flv";
    const std::filesystem::path grown = folder.path() / "grown" / "many.flv";
    // 4800 video and about 520 audio tags.
    ASSERT_TRUE(MakeFile(whole,
                         "-f lavfi -i testsrc=size=32x32:rate=400 -f lavfi -i sine -t 12 -c:v "
                         "libx264 -preset ultrafast -c:a aac"));
    MessageRecorder messages;
    auto reference = MakeWindow(folder.path());
    reference->StartWith(QString::fromStdString(whole.string()));
    ASSERT_TRUE(reference->session().limited());
    const QStringList startMessages = messages.texts();
    messages.clear();

    auto window = MakeWindow(folder.path());
    window->show();
    window->followAction()->setChecked(true);
    // Reached within the first walk: the follow ends with the Start.
    window->StartWith(QString::fromStdString(whole.string()));
    EXPECT_FALSE(window->session().following());
    EXPECT_EQ(messages.texts(), startMessages);
    messages.clear();

    // Reached by a step of the follow.
    GrowingFile writer(whole, grown, 3, std::chrono::milliseconds(5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::file_size(grown) > 0; }, 10000));
    window->StartWith(QString::fromStdString(grown.string()));
    ASSERT_TRUE(window->session().following());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->session().following(); }, 30000));
    EXPECT_EQ(messages.texts(), startMessages);
    EXPECT_TRUE(window->session().limited());
    EXPECT_EQ(Cells(*window->tagListModel()), Cells(*reference->tagListModel()));
    EXPECT_TRUE(window->followAction()->isChecked());
    // The last row's bytes are there to inspect, without "Warning:tag idx exceeds.".
    messages.clear();
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    EXPECT_TRUE(window->session().RowSegment(window->tagListModel()->rowCount() - 1, begin, end));
    EXPECT_TRUE(messages.texts().isEmpty());
}

// "Check…" during a follow stands beside the window: the follow goes on, the end's "Finish!"
// is shown above the dialog and closes with Return, and the dialog shows the final findings,
// among them the data rate that only the whole file tells.
TEST(FollowWindow, TheFindingsDialogOfAFollowTakesTheFinalFindings) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg";
    TempFolder folder;
    const std::filesystem::path whole = folder.path() / "whole.flv";
    const std::filesystem::path grown = folder.path() / "grown.flv";
    // onMetaData's videodatarate is the encoder's target, far above what the frames take.
    ASSERT_TRUE(MakeFile(whole,
                         "-f lavfi -i testsrc=size=176x144:rate=25 -t 6 -c:v libx264 -preset "
                         "ultrafast -b:v 5M"));
    auto window = MakeWindow(folder.path());
    window->show();
    window->followAction()->setChecked(true);
    {
        MessageRecorder messages;
        GrowingFile writer(whole, grown, 9, std::chrono::milliseconds(30));
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::file_size(grown) > 0; }, 10000));
        window->StartWith(QString::fromStdString(grown.string()));
        ASSERT_TRUE(window->session().following());
        window->OnCheck();
        CCheckDlg* dialog = window->followFindings();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isModal());
        // The window goes on following beside it.
        const int rows = window->tagListModel()->rowCount();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window->tagListModel()->rowCount() > rows; }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return writer.done(); }, 30000));
        QTest::qWait(2 * presentation::kFollowIntervalMs);
        for (int row = 0; row < dialog->model()->rowCount(); ++row) {
            EXPECT_NE(dialog->model()->finding(row).code, "W704");
        }
        EXPECT_TRUE(messages.texts().isEmpty());
    }
    CCheckDlg* dialog = window->followFindings();
    ASSERT_NE(dialog, nullptr);
    BoxCloser closer(Qt::Key_Return);
    window->followAction()->setChecked(false);
    ASSERT_EQ(closer.seen().size(), 1u);
    EXPECT_EQ(closer.seen().front().text, "Finish!");
    EXPECT_TRUE(closer.seen().front().active);
    EXPECT_EQ(closer.seen().front().transientParent, dialog->windowHandle());
    EXPECT_EQ(closer.stuck(), 0);
    ASSERT_EQ(window->followFindings(), dialog);
    EXPECT_TRUE(dialog->isVisible());

    const engine::StreamCheck* check = window->session().check();
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(dialog->model()->rowCount(), static_cast<int>(check->findings().size()));
    bool rate = false;
    for (int row = 0; row < dialog->model()->rowCount(); ++row) {
        EXPECT_EQ(dialog->model()->finding(row).message, check->findings()[row].message);
        rate = rate || dialog->model()->finding(row).code == "W704";
    }
    EXPECT_TRUE(rate);
    // The next Start is another file's: the dialog goes.
    {
        MessageRecorder messages;
        window->StartWith(QString::fromStdString(whole.string()));
    }
    EXPECT_EQ(window->followFindings(), nullptr);
}

// A capture of `url` into the file `name` of the data folder, then Start with Follow checked: the
// list grows while the capture records, and the stop ends the follow with what a Start on the
// finished capture shows.
void ExpectFollowedDuringTheCapture(CVexlorDlg& window, const MessageRecorder& messages,
                                    const std::string& url, const std::string& name) {
    // The function returns void because the ASSERT macros need it. A failed one leaves this
    // function alone, not the test that called it.
    const MainControls& c = window.controls();
    c.pathEdit->setText(QString::fromStdString(url));
    QTest::mouseClick(c.rtmpStartButton, Qt::LeftButton);
    // The name is joined on without a separator, so dataFolder() has to end with one.
    const std::string file = window.dataFolder() + name;
    // Start needs a file to follow, so the capture must have written something first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture::CaptureFileSize(file) > 0; }, 20000));

    window.followAction()->setChecked(true);
    QTest::mouseClick(c.startButton, Qt::LeftButton);
    ASSERT_TRUE(window.session().following());
    // Rows that Start itself put in the list. Waiting for 20 more than these proves that later
    // ones came from the growing file.
    const int first = window.tagListModel()->rowCount();
    // The list grows while the capture records.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.tagListModel()->rowCount() > first + 20; }, 20000));
    EXPECT_TRUE(window.session().following());

    // The stop must end the follow before the click returns, since nothing is waited for before
    // the checks. Follow is still checked at this point.
    QTest::mouseClick(c.rtmpStopButton, Qt::LeftButton);
    EXPECT_FALSE(window.session().following());
    EXPECT_TRUE(messages.texts().contains("Finish!"));
    // Copied now because the second Start below refills the same model and session.
    const QStringList followed = Cells(*window.tagListModel());
    const auto statistics = window.session().statisticsItems();

    // A Start on the finished capture shows the same.
    window.followAction()->setChecked(false);
    QTest::mouseClick(c.startButton, Qt::LeftButton);
    // The test gave the path box the URL and never this path, so the window itself has to lead
    // Start to the captured file.
    EXPECT_EQ(window.session().filePath(), file);
    EXPECT_EQ(Cells(*window.tagListModel()), followed);
    EXPECT_EQ(window.session().statisticsItems(), statistics);
}

class FollowCaptureTest : public ::testing::Test {
protected:
    // This is in SetUp because a skip or a fatal failure here keeps the test body from running,
    // which would otherwise use a null window. The skip is asked for first, so a machine that
    // cannot run the server does not count as a failure.
    void SetUp() override {
        m_live = std::make_unique<capturetest::LiveStream>(m_serverFolder.path());
        if (m_live->skipReason()) GTEST_SKIP() << *m_live->skipReason();
        ASSERT_TRUE(m_live->ready()) << m_live->failure();
        window = MakeWindow(m_folder.path());
        window->show();
    }

    // Members are destroyed from last to first: the window goes while the server still runs, and
    // the server goes before its folder.
    TempFolder m_serverFolder;
    TempFolder m_folder;
    std::unique_ptr<capturetest::LiveStream> m_live;
    MessageRecorder messages;
    std::unique_ptr<CVexlorDlg> window;
};

TEST_F(FollowCaptureTest, RowsComeDuringTheCaptureAndTheStopEndsTheFollow) {
    // The window is given just the URL, so the name has to be the one it picks for the capture.
    ExpectFollowedDuringTheCapture(*window, messages, m_live->url(), "test.flv");
}

TEST(FollowHttpCapture, RowsComeDuringTheCaptureAndTheStopEndsTheFollow) {
    TempFolder serverFolder;
    // Created before the window and so destroyed after it, which keeps the source there for as
    // long as the window may read from it.
    capturetest::HttpFlvSource source(serverFolder.path());
    ASSERT_TRUE(source.ready()) << source.failure();
    TempFolder folder;
    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    window->show();
    ExpectFollowedDuringTheCapture(*window, messages, source.url(), "room.flv");
}

}  // namespace
