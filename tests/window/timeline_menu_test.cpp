// "Timeline…" in the window: Start gathers the timeline in its own walk, the context menu's
// entry opens the charts, a click on a step selects the step's first row, and while a follow
// runs the open charts grow with the file.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "dialogs/timelinedlg.h"
#include "growing_file.h"
#include "test_files.h"
#include "window/models/tag_list_model.h"
#include "window_test_support.h"

namespace {

using presentation::TimelineChartKind;
using presentation::testing::AppendTagData;
using presentation::testing::Bytes;
using presentation::testing::TempFolder;
using windowtest::MakeWindow;
using windowtest::MessageRecorder;

TEST(TimelineMenuTest, ChartsOpenFromTheMenuAndAClickSelectsTheFirstRowOfTheStep) {
    TempFolder folder;
    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    window->show();
    EXPECT_FALSE(window->timelineAction()->isEnabled());

    // Video every 400 ms, audio at 1100 ms: the step from 1000 ms begins at row 3.
    Bytes file = presentation::testing::FlvHeader();
    AppendTagData(file, 9, 0, {0x12, 0x00, 0x01, 0x02});
    AppendTagData(file, 9, 400, {0x22, 0x00, 0x01, 0x02});
    AppendTagData(file, 9, 800, {0x22, 0x00, 0x01, 0x02});
    AppendTagData(file, 8, 1100, {0x2E, 0xFF, 0xFB});
    AppendTagData(file, 9, 1200, {0x22, 0x00, 0x01, 0x02});
    AppendTagData(file, 9, 2100, {0x12, 0x00, 0x01, 0x02});
    window->StartWith(QString::fromStdString(folder.write("steps.flv", file).string()));
    ASSERT_TRUE(window->timelineAction()->isEnabled());
    ASSERT_NE(window->session().timeline(), nullptr);
    EXPECT_EQ(window->session().timeline()->rowCount(), 3u);

    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        auto* dialog = qobject_cast<CTimelineDlg*>(QApplication::activeModalWidget());
        if (!dialog) return;
        opened = true;
        EXPECT_EQ(dialog->chart(TimelineChartKind::Bitrate)->points(0).size(), 3u);
        emit dialog->stepActivated(1.5, 1000);
        emit dialog->stepActivated(9.5, 1000);  // no row in that step: nothing changes
        dialog->close();
    });
    window->timelineAction()->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(window->controls().tagList->currentIndex().row(), 3);
    EXPECT_EQ(messages.texts(), QStringList{"Finish!"});
}

TEST(TimelineMenuTest, EntryTextFollowsTheLayoutsLanguage) {
    TempFolder folder;
    for (const auto& [language, text] :
         {std::pair{engine::UiLanguage::English, QString("Timeline…")},
          std::pair{engine::UiLanguage::Chinese, QString("时间线…")}}) {
        windowtest::LanguageScope scope(language);
        const auto window = MakeWindow(folder.path());
        EXPECT_EQ(window->timelineAction()->text(), text);
    }
}

TEST(TimelineMenuTest, OpenChartsGrowWhileFollowing) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "whole");
    std::filesystem::create_directories(folder.path() / "grown");
    const std::filesystem::path whole = folder.path() / "whole" / "made.flv";
    const std::filesystem::path grown = folder.path() / "grown" / "made.flv";
    const std::string make =
        "ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=25 -f lavfi -i "
        "sine=frequency=440:sample_rate=44100 -t 4 -c:v libx264 -preset ultrafast -c:a aac -y '" +
        whole.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);

    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    window->show();
    window->followAction()->setChecked(true);
    // Pauses long enough that the writer is still going when the dialog opens, even under a
    // sanitizer on a loaded machine: the test is of the charts growing after they opened.
    testing_growth::GrowingFile writer(whole, grown, 5, std::chrono::milliseconds(200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::file_size(grown) > 0; }, 10000));
    window->StartWith(QString::fromStdString(grown.string()));
    ASSERT_TRUE(window->session().following());

    std::size_t firstPoints = 0;
    std::size_t lastPoints = 0;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CTimelineDlg*>(QApplication::activeModalWidget());
        if (!dialog) return;
        const CTimelineChart* bitrate = dialog->chart(TimelineChartKind::Bitrate);
        firstPoints = bitrate->points(0).size();
        // The charts follow the walk at most once a second; bounded by the writer's end.
        EXPECT_TRUE(QTest::qWaitFor([&] { return writer.done(); }, 30000));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return bitrate->points(0).size() == window->session().timeline()->rowCount() &&
                       bitrate->points(0).size() >= 4;
            },
            10000));
        lastPoints = bitrate->points(0).size();
        dialog->close();
    });
    window->timelineAction()->trigger();
    EXPECT_LT(firstPoints, lastPoints);
    EXPECT_GE(lastPoints, 4u);
    window->followAction()->setChecked(false);
    EXPECT_FALSE(window->session().following());
}

}  // namespace
