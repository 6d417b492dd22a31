// The timeline dialog under the offscreen platform: its four charts hold the timeline's points,
// drawn decimated; a drag pans and the wheel zooms every chart's time axis together; a click
// names the step under the mouse; a grown timeline is drawn again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QSignalSpy>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>
#include <QXYSeries>

#include "dialogs/timelinedlg.h"
#include "presentation/chart/timeline_chart.h"

namespace {

using engine::PictureType;
using engine::Timeline;
using presentation::TimelineChartKind;

constexpr TimelineChartKind kKinds[] = {TimelineChartKind::Bitrate, TimelineChartKind::FrameRate,
                                        TimelineChartKind::Drift, TimelineChartKind::FrameSize};

// `seconds` of 25 fps video, a key frame every 2 s, and audio every 23 ms.
Timeline Stream(std::uint32_t seconds) {
    Timeline timeline;
    for (std::uint32_t t = 0; t < seconds * 1000; t += 40) {
        const bool key = t % 2000 == 0;
        timeline.Add({true, t, key ? 5000u : 800u, key, key ? PictureType::I : PictureType::P});
    }
    for (std::uint32_t t = 0; t < seconds * 1000; t += 23) timeline.Add({false, t, 200});
    return timeline;
}

void Show(QDialog& dialog) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(50);
}

TEST(TimelineDialog, ChartsHoldThePointsOfTheTimelineOverItsWholeTime) {
    const Timeline timeline = Stream(30);
    CTimelineDlg dialog(timeline, 1000);
    Show(dialog);
    for (const TimelineChartKind kind : kKinds) {
        CTimelineChart* chart = dialog.chart(kind);
        const auto expected = presentation::TimelineChartPoints(timeline, kind, 1000).series;
        ASSERT_EQ(chart->seriesCount(), static_cast<int>(expected.size()));
        for (int i = 0; i < chart->seriesCount(); ++i) {
            EXPECT_EQ(chart->points(i), expected[static_cast<std::size_t>(i)]);
            EXPECT_FALSE(chart->series(i)->name().isEmpty());
        }
        EXPECT_EQ(chart->timeAxis()->min(), 0);
        EXPECT_EQ(chart->timeAxis()->max(), 30);
    }
    // The drift chart shows its threshold lines.
    EXPECT_GE(dialog.chart(TimelineChartKind::Drift)->valueAxis()->max(), 1000);
}

TEST(TimelineDialog, LongTimelinesAreDrawnDecimated) {
    const Timeline timeline = Stream(20'000);
    CTimelineDlg dialog(timeline, 1000);
    Show(dialog);
    CTimelineChart* chart = dialog.chart(TimelineChartKind::Bitrate);
    ASSERT_EQ(chart->points(0).size(), 20'000u);
    const double columns = chart->chart()->plotArea().width();
    EXPECT_LE(chart->series(0)->count(), 4 * (columns + 1) + 2);
    EXPECT_GT(chart->series(0)->count(), 0);
}

TEST(TimelineDialog, DragPansAndTheWheelZoomsEveryChartTogether) {
    const Timeline timeline = Stream(60);
    CTimelineDlg dialog(timeline, 1000);
    Show(dialog);
    CTimelineChart* bitrate = dialog.chart(TimelineChartKind::Bitrate);
    QWidget* surface = bitrate->viewport();
    const QPoint centre = bitrate->chart()->plotArea().center().toPoint();

    QTest::mouseMove(surface, centre);
    QTest::mousePress(surface, Qt::LeftButton, {}, centre);
    QTest::mouseMove(surface, centre + QPoint(-100, 0));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, centre + QPoint(-100, 0));
    const double min = bitrate->timeAxis()->min();
    EXPECT_GT(min, 0);
    EXPECT_NEAR(bitrate->timeAxis()->max() - min, 60, 1e-6);
    for (const TimelineChartKind kind : kKinds)
        EXPECT_DOUBLE_EQ(dialog.chart(kind)->timeAxis()->min(), min);

    QWheelEvent wheel(centre, surface->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &wheel);
    const double span = bitrate->timeAxis()->max() - bitrate->timeAxis()->min();
    EXPECT_NEAR(span, 60 / 1.25, 1e-6);
    for (const TimelineChartKind kind : kKinds) {
        EXPECT_DOUBLE_EQ(
            dialog.chart(kind)->timeAxis()->max() - dialog.chart(kind)->timeAxis()->min(), span);
    }
    // A view the user moved stays where it is when the timeline grows.
    const Timeline grown = Stream(90);
    dialog.setTimeline(grown, true);
    EXPECT_DOUBLE_EQ(bitrate->timeAxis()->max() - bitrate->timeAxis()->min(), span);
    EXPECT_EQ(bitrate->points(0).size(), 90u);
}

TEST(TimelineDialog, AClickNamesTheStepUnderTheMouse) {
    const Timeline timeline = Stream(10);
    CTimelineDlg dialog(timeline, 1000);
    Show(dialog);
    QSignalSpy activated(&dialog, &CTimelineDlg::stepActivated);
    CTimelineChart* chart = dialog.chart(TimelineChartKind::FrameSize);
    const QRectF plot = chart->chart()->plotArea();
    // A quarter of the way along 0 to 10 s.
    const QPoint at(static_cast<int>(plot.left() + plot.width() / 4),
                    static_cast<int>(plot.center().y()));
    QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_NEAR(activated[0][0].toDouble(), 2.5, 0.1);
    EXPECT_EQ(activated[0][1].toUInt(), 1000u);
    // Outside the plot nothing is named.
    QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(activated.count(), 1);
}

TEST(TimelineDialog, AGrownTimelineShownWholeStaysWhole) {
    const Timeline first = Stream(5);
    CTimelineDlg dialog(first, 1000);
    Show(dialog);
    const Timeline grown = Stream(12);
    dialog.setTimeline(grown, true);
    for (const TimelineChartKind kind : kKinds) {
        EXPECT_EQ(dialog.chart(kind)->timeAxis()->max(), 12);
    }
    EXPECT_EQ(dialog.chart(TimelineChartKind::Bitrate)->points(0).size(), 12u);
}

}  // namespace
