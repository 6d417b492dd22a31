#include "presentation/chart/timing_chart.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/resource_strings.h"

namespace presentation {

TimingChartTexts TimingChartTextsOf(TimingSeries series) {
    using namespace engine::ids;
    const bool video = series == TimingSeries::Video;
    return {engine::ResourceString(video ? kVideoChartTitle : kAudioChartTitle),
            engine::ResourceString(video ? kVideoChartSeries : kAudioChartSeries),
            engine::ResourceString(kChartBottomAxis), engine::ResourceString(kChartLeftAxis)};
}

std::vector<ChartPoint> TimingChartPoints(const engine::FlvParser& parser, TimingSeries series) {
    std::vector<std::int32_t> intervals;
    if (series == TimingSeries::Video) {
        parser.GetVideoIntervals(intervals);
    } else {
        parser.GetAudioIntervals(intervals);
    }
    std::vector<ChartPoint> points;
    points.reserve(intervals.size());
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        points.push_back({static_cast<double>(i), static_cast<double>(intervals[i])});
    }
    return points;
}

std::string PointTipText(const ChartPoint& point) {
    // Chart points are whole numbers (an index and milliseconds); shown without decimals.
    return "x = " + std::to_string(std::llround(point.x)) +
           ", y = " + std::to_string(std::llround(point.y));
}

bool DrawsPointMarkers(std::size_t pointCount) {
    return pointCount == 1;
}

}  // namespace presentation
