#pragma once
// The timeline dialog without its widgets: its texts in the running language, the points of its
// charts (one point per step of media time, at the step's start), the tip of a step and the
// list row a click on a step selects.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/timeline.h"
#include "presentation/chart/chart_decimation.h"
#include "presentation/texts/tag_rows.h"

namespace presentation {

std::string_view TimelineMenuText();
std::string_view TimelineDialogTitle();

// The four charts of the dialog, top to bottom.
enum class TimelineChartKind { Bitrate, FrameRate, Drift, FrameSize };
inline constexpr int kTimelineChartCount = 4;

struct TimelineChartTexts {
    std::string_view title;
    std::string_view leftAxisTitle;
};
TimelineChartTexts TimelineChartTextsOf(TimelineChartKind kind);
// The time axis under every chart.
std::string_view TimelineTimeAxisTitle();

// The names of the series (their legend), in the order TimelinePoints gives them.
std::vector<std::string_view> TimelineSeriesNames(TimelineChartKind kind);

// x is media time in seconds, y the series' value. Bitrate: video and audio kbit/s; frame rate:
// video frames per second, then the key frames as marks (one point per GOP, at its timestamp,
// y the frame rate of its step); drift: the A/V drift in ms of the steps that hold both
// streams, then the check's threshold above and below; frame size: the mean DataSize in bytes
// of the I, P and B frames of each step that holds any. A series a step has nothing for leaves
// the step out, except the rates, which are 0 there.
struct TimelinePoints {
    std::vector<std::vector<ChartPoint>> series;
};
TimelinePoints TimelineChartPoints(const engine::Timeline& timeline, TimelineChartKind kind,
                                   std::uint32_t driftThresholdMs);

// The tip of a step under the mouse: its line of the --timeline table, with the header.
std::string TimelineStepTip(const engine::TimelineRow& row, std::uint32_t stepMs);

// The first list row whose audio or video tag has a timestamp in the step that holds
// `seconds`; nothing when the list holds none (the limit, or a step of no frames).
std::optional<std::int32_t> FirstRowOfStep(const TagRows& rows, double seconds,
                                           std::uint32_t stepMs);

}  // namespace presentation
