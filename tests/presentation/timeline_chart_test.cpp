// The timeline dialog's points, texts and the row a click selects, from timelines fed frame by
// frame.
#include <gtest/gtest.h>

#include "engine/resource_strings.h"
#include "presentation/chart/timeline_chart.h"
#include "presentation/texts/tag_rows.h"

namespace {

using engine::PictureType;
using engine::Timeline;
using presentation::ChartPoint;
using presentation::TimelineChartKind;
using presentation::TimelineChartPoints;

Timeline Sample() {
    Timeline timeline(500);
    timeline.Add({true, 0, 1000, true, PictureType::I});
    timeline.Add({false, 10, 100});
    timeline.Add({true, 40, 200, false, PictureType::P});
    timeline.Add({true, 80, 100, false, PictureType::B});
    timeline.Add({true, 120, 300, false, PictureType::B});
    // 500 to 999 holds nothing.
    timeline.Add({false, 1300, 50});
    timeline.Add({true, 1320, 2000, true, PictureType::I});
    return timeline;
}

TEST(TimelineChart, BitrateAndFrameRateHaveAPointPerStep) {
    const Timeline timeline = Sample();
    const auto bitrate = TimelineChartPoints(timeline, TimelineChartKind::Bitrate, 1000).series;
    ASSERT_EQ(bitrate.size(), 2u);
    // 1600 bytes in 500 ms: 25.6 kbit/s.
    EXPECT_EQ(bitrate[0], (std::vector<ChartPoint>{{0, 25.6}, {0.5, 0}, {1.0, 32}}));
    EXPECT_EQ(bitrate[1], (std::vector<ChartPoint>{{0, 1.6}, {0.5, 0}, {1.0, 0.8}}));
    const auto rate = TimelineChartPoints(timeline, TimelineChartKind::FrameRate, 1000).series;
    ASSERT_EQ(rate.size(), 2u);
    EXPECT_EQ(rate[0], (std::vector<ChartPoint>{{0, 8}, {0.5, 0}, {1.0, 2}}));
    // A mark per key frame, at its own time and its step's frame rate.
    EXPECT_EQ(rate[1], (std::vector<ChartPoint>{{0, 8}, {1.32, 2}}));
}

TEST(TimelineChart, DriftOfStepsWithBothStreamsAndTheThreshold) {
    const auto drift = TimelineChartPoints(Sample(), TimelineChartKind::Drift, 700).series;
    ASSERT_EQ(drift.size(), 3u);
    EXPECT_EQ(drift[0], (std::vector<ChartPoint>{{0, -110}, {1.0, -20}}));
    EXPECT_EQ(drift[1], (std::vector<ChartPoint>{{0, 700}, {1.5, 700}}));
    EXPECT_EQ(drift[2], (std::vector<ChartPoint>{{0, -700}, {1.5, -700}}));
}

TEST(TimelineChart, MeanFrameSizeOfEachPictureType) {
    const auto sizes = TimelineChartPoints(Sample(), TimelineChartKind::FrameSize, 1000).series;
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0], (std::vector<ChartPoint>{{0, 1000}, {1.0, 2000}}));
    EXPECT_EQ(sizes[1], (std::vector<ChartPoint>{{0, 200}}));
    EXPECT_EQ(sizes[2], (std::vector<ChartPoint>{{0, 200}}));
}

TEST(TimelineChart, EmptyTimelineHasNoPoints) {
    for (const TimelineChartKind kind : {TimelineChartKind::Bitrate, TimelineChartKind::FrameRate,
                                         TimelineChartKind::Drift, TimelineChartKind::FrameSize}) {
        for (const auto& series : TimelineChartPoints(Timeline(), kind, 1000).series)
            EXPECT_TRUE(series.empty());
        EXPECT_EQ(TimelineChartPoints(Timeline(), kind, 1000).series.size(),
                  presentation::TimelineSeriesNames(kind).size());
    }
}

TEST(TimelineChart, ClickSelectsTheFirstAudioOrVideoRowOfTheStep) {
    presentation::TagRows rows;
    rows.reset(false);
    rows.OnFlvTag(18, 10, 0, 0, 0, {});
    rows.OnFlvTag(9, 10, 0, 0, 0x17, {});
    rows.OnFlvTag(18, 10, 1200, 0, 0, {});  // a script tag is no step's first row
    rows.OnFlvTag(8, 10, 1300, 0, 0xAF, {});
    rows.OnFlvTag(9, 10, 1250, 0, 0x27, {});
    EXPECT_EQ(presentation::FirstRowOfStep(rows, 0.3, 1000), 1);
    EXPECT_EQ(presentation::FirstRowOfStep(rows, 1.999, 1000), 3);
    EXPECT_EQ(presentation::FirstRowOfStep(rows, 1.26, 250), 3);
    EXPECT_EQ(presentation::FirstRowOfStep(rows, 1.24, 250), std::nullopt);  // 1000 to 1249
    EXPECT_EQ(presentation::FirstRowOfStep(rows, 2.5, 1000), std::nullopt);
    EXPECT_EQ(presentation::FirstRowOfStep(rows, -1, 1000), std::nullopt);
    EXPECT_EQ(presentation::FirstRowOfStep(rows, 1e12, 1000), std::nullopt);
}

TEST(TimelineChart, TextsFollowTheLanguage) {
    engine::SetUiLanguage(engine::UiLanguage::Chinese);
    EXPECT_EQ(presentation::TimelineMenuText(), "时间线…");
    EXPECT_EQ(presentation::TimelineChartTextsOf(TimelineChartKind::Bitrate).title, "码率");
    engine::SetUiLanguage(engine::UiLanguage::English);
    EXPECT_EQ(presentation::TimelineMenuText(), "Timeline…");
    EXPECT_EQ(presentation::TimelineDialogTitle(), "Timeline");
    const std::string tip = presentation::TimelineStepTip(Sample().row(0), 500);
    EXPECT_EQ(tip.substr(0, 5), "start");
    EXPECT_NE(tip.find("\n0:00:00.000 "), std::string::npos) << tip;
}

}  // namespace
