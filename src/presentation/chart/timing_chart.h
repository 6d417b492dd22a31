#pragma once
// The two timing charts: their fixed texts and settings, and their points, read from the
// latest analysis each time a chart opens.

#include <string>
#include <string_view>
#include <vector>

#include "engine/flv_parser.h"
#include "presentation/chart/chart_decimation.h"

namespace presentation {

enum class TimingSeries { Video, Audio };

struct TimingChartTexts {
    std::string_view title;
    std::string_view seriesTitle;
    std::string_view bottomAxisTitle;
    std::string_view leftAxisTitle;
};

// From the string table; both charts share their axes' titles.
TimingChartTexts TimingChartTextsOf(TimingSeries series);

// The bottom axis opens on x from 0 to 50, labelled at least every 1; the left axis spans the
// data with 50 pixels to spare above and below and is labelled at least every 1.
inline constexpr double kBottomAxisMin = 0;
inline constexpr double kBottomAxisMax = 50;
inline constexpr double kAxisIncrement = 1;
inline constexpr double kLeftAxisMarginPixels = 50;

// How long the mouse rests on a point before its tip shows, and how near it must be.
inline constexpr int kPointTipDelayMs = 100;
inline constexpr double kPointTipRadiusPixels = 5;

// Point i of the chart is x = i, y = interval i of the series (Video: GetVideoIntervals, Audio:
// GetAudioIntervals), in order.
std::vector<ChartPoint> TimingChartPoints(const engine::FlvParser& parser, TimingSeries series);

// The tip of one point: its x and y.
std::string PointTipText(const ChartPoint& point);

// Whether a chart draws its points as markers besides the line: a series of one interval has
// no line to draw, and would otherwise show nothing.
bool DrawsPointMarkers(std::size_t pointCount);

}  // namespace presentation
