// Follow in the window: a file that a writer appends to in random pieces, and a real RTMP or
// HTTP-FLV capture, followed after Start; when the follow ends the window shows what Start on the
// finished file shows.

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "capture/capture_watcher.h"
#include "growing_file.h"
#include "http_server.h"
#include "rtmp_server.h"
#include "test_files.h"
#include "window/models/tag_list_model.h"
#include "window/widgets/path_edit.h"
#include "window_test_support.h"

namespace {

using presentation::testing::TempFolder;
using testing_growth::GrowingFile;
using windowtest::MakeWindow;
using windowtest::MessageRecorder;

QStringList Cells(const TagListModel& model) {
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            cells.append(model.index(row, column).data().toString());
        }
    }
    return cells;
}

std::vector<std::string> Findings(const CVexlorDlg& window) {
    std::vector<std::string> texts;
    if (const engine::StreamCheck* check = window.session().check()) {
        for (const engine::CheckFinding& f : check->findings()) {
            texts.push_back(std::string(f.code) + " " + std::to_string(f.offset) + " " + f.message);
        }
    }
    return texts;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "whole");
    std::filesystem::create_directories(folder.path() / "grown");
    const std::filesystem::path whole = folder.path() / "whole" / "made.flv";
    const std::filesystem::path grown = folder.path() / "grown" / "made.flv";
    const std::string make =
        "ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=25 -f lavfi -i "
        "sine=frequency=440:sample_rate=44100 -t 4 -c:v libx264 -preset "
        "ultrafast -c:a aac -b:a 64k -y '" +
        whole.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);

    MessageRecorder messages;
    auto reference = MakeWindow(folder.path());
    reference->controls().videoOutCheck->setChecked(true);
    reference->controls().audioOutCheck->setChecked(true);
    reference->StartWith(QString::fromStdString(whole.string()));
    ASSERT_EQ(messages.texts(), QStringList{"Finish!"});
    messages.clear();

    auto window = MakeWindow(folder.path());
    window->show();
    window->controls().videoOutCheck->setChecked(true);
    window->controls().audioOutCheck->setChecked(true);
    window->followAction()->setChecked(true);
    {
        GrowingFile writer(whole, grown, 11, std::chrono::milliseconds(30));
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
    window->followAction()->setChecked(false);
    EXPECT_FALSE(window->session().following());
    EXPECT_EQ(messages.texts(), QStringList{"Finish!"});

    EXPECT_EQ(Cells(*window->tagListModel()), Cells(*reference->tagListModel()));
    EXPECT_EQ(window->session().metaDataItems(), reference->session().metaDataItems());
    EXPECT_EQ(window->session().statisticsItems(), reference->session().statisticsItems());
    EXPECT_EQ(Findings(*window), Findings(*reference));
    EXPECT_TRUE(LastRowInView(*window));
    for (const char* extension : {"264", "pcm"}) {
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
    window->show();
    window->followAction()->setChecked(true);
    GrowingFile writer(whole, grown, 12, std::chrono::milliseconds(30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::file_size(grown) > 0; }, 10000));
    window->StartWith(QString::fromStdString(grown.string()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->tagListModel()->rowCount() > 60; }, 20000));
    QScrollBar* bar = window->controls().tagList->verticalScrollBar();
    bar->setValue(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer.done(); }, 30000));
    QTest::qWait(300);
    EXPECT_EQ(bar->value(), 0);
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

// A capture of `url` into the file `name` of the data folder, then Start with Follow checked: the
// list grows while the capture records, and the stop ends the follow with what a Start on the
// finished capture shows.
void ExpectFollowedDuringTheCapture(CVexlorDlg& window, const MessageRecorder& messages,
                                    const std::string& url, const std::string& name) {
    const MainControls& c = window.controls();
    c.pathEdit->setText(QString::fromStdString(url));
    QTest::mouseClick(c.rtmpStartButton, Qt::LeftButton);
    const std::string file = window.dataFolder() + name;
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture::CaptureFileSize(file) > 0; }, 20000));

    window.followAction()->setChecked(true);
    QTest::mouseClick(c.startButton, Qt::LeftButton);
    ASSERT_TRUE(window.session().following());
    const int first = window.tagListModel()->rowCount();
    // The list grows while the capture records.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.tagListModel()->rowCount() > first + 20; }, 20000));
    EXPECT_TRUE(window.session().following());

    QTest::mouseClick(c.rtmpStopButton, Qt::LeftButton);
    EXPECT_FALSE(window.session().following());
    EXPECT_TRUE(messages.texts().contains("Finish!"));
    const QStringList followed = Cells(*window.tagListModel());
    const auto statistics = window.session().statisticsItems();

    // A Start on the finished capture shows the same.
    window.followAction()->setChecked(false);
    QTest::mouseClick(c.startButton, Qt::LeftButton);
    EXPECT_EQ(window.session().filePath(), file);
    EXPECT_EQ(Cells(*window.tagListModel()), followed);
    EXPECT_EQ(window.session().statisticsItems(), statistics);
}

class FollowCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_live = std::make_unique<capturetest::LiveStream>(m_serverFolder.path());
        if (m_live->skipReason()) GTEST_SKIP() << *m_live->skipReason();
        ASSERT_TRUE(m_live->ready()) << m_live->failure();
        window = MakeWindow(m_folder.path());
        window->show();
    }

    TempFolder m_serverFolder;
    TempFolder m_folder;
    std::unique_ptr<capturetest::LiveStream> m_live;
    MessageRecorder messages;
    std::unique_ptr<CVexlorDlg> window;
};

TEST_F(FollowCaptureTest, RowsComeDuringTheCaptureAndTheStopEndsTheFollow) {
    ExpectFollowedDuringTheCapture(*window, messages, m_live->url(), "test.flv");
}

TEST(FollowHttpCapture, RowsComeDuringTheCaptureAndTheStopEndsTheFollow) {
    TempFolder serverFolder;
    capturetest::HttpFlvSource source(serverFolder.path());
    ASSERT_TRUE(source.ready()) << source.failure();
    TempFolder folder;
    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    window->show();
    ExpectFollowedDuringTheCapture(*window, messages, source.url(), "room.flv");
}

}  // namespace
