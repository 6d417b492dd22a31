#include "presentation/chart/timeline_chart.h"

#include <cmath>

#include "engine/flv_format.h"
#include "engine/resource_strings.h"
#include "presentation/texts/timeline_texts.h"

namespace presentation {
namespace {

std::string_view Text(int id) {
    return engine::ResourceString(id);
}

double Seconds(std::uint32_t ms) {
    return ms / 1000.0;
}

void MeanSize(std::vector<ChartPoint>& series, double x, std::uint64_t bytes,
              std::uint32_t frames) {
    if (frames > 0) series.push_back({x, static_cast<double>(bytes) / frames});
}

}  // namespace

std::string_view TimelineMenuText() {
    return engine::ResourceString(engine::ids::kTimelineMenu);
}

std::string_view TimelineDialogTitle() {
    return engine::ResourceString(engine::ids::kTimelineDialogTitle);
}

TimelineChartTexts TimelineChartTextsOf(TimelineChartKind kind) {
    using namespace engine::ids;
    switch (kind) {
        case TimelineChartKind::Bitrate:
            return {Text(kTimelineBitrateTitle), Text(kTimelineBitrateUnit)};
        case TimelineChartKind::FrameRate:
            return {Text(kTimelineFrameRateTitle), Text(kTimelineFrameRateUnit)};
        case TimelineChartKind::Drift:
            return {Text(kTimelineDriftTitle), Text(kTimelineDriftUnit)};
        case TimelineChartKind::FrameSize:
            return {Text(kTimelineFrameSizeTitle), Text(kTimelineFrameSizeUnit)};
    }
    return {};
}

std::string_view TimelineTimeAxisTitle() {
    return Text(engine::ids::kTimelineTimeAxis);
}

std::vector<std::string_view> TimelineSeriesNames(TimelineChartKind kind) {
    using namespace engine::ids;
    switch (kind) {
        case TimelineChartKind::Bitrate:
            return {Text(kTimelineSeriesVideo), Text(kTimelineSeriesAudio)};
        case TimelineChartKind::FrameRate:
            return {Text(kTimelineSeriesFrameRate), Text(kTimelineSeriesKeyFrames)};
        case TimelineChartKind::Drift:
            return {Text(kTimelineSeriesDrift), Text(kTimelineSeriesThreshold),
                    Text(kTimelineSeriesMinusThreshold)};
        case TimelineChartKind::FrameSize:
            return {"I", "P", "B"};
    }
    return {};
}

TimelinePoints TimelineChartPoints(const engine::Timeline& timeline, TimelineChartKind kind,
                                   std::uint32_t driftThresholdMs) {
    TimelinePoints points;
    const std::uint32_t step = timeline.step();
    auto& series = points.series;
    switch (kind) {
        case TimelineChartKind::Bitrate:
            series.resize(2);
            timeline.ForEachRow([&](const engine::TimelineRow& row) {
                const double x = Seconds(row.start);
                series[0].push_back({x, KbitPerSecond(row.videoBytes, step)});
                series[1].push_back({x, KbitPerSecond(row.audioBytes, step)});
            });
            break;
        case TimelineChartKind::FrameRate:
            series.resize(2);
            timeline.ForEachRow([&](const engine::TimelineRow& row) {
                series[0].push_back({Seconds(row.start), FramesPerSecond(row.videoFrames, step)});
            });
            for (const engine::TimelineGop& gop : timeline.gops()) {
                const engine::TimelineRow row = timeline.rowAt(gop.timestamp / step);
                series[1].push_back(
                    {Seconds(gop.timestamp), FramesPerSecond(row.videoFrames, step)});
            }
            break;
        case TimelineChartKind::Drift: {
            series.resize(3);
            for (const auto& [index, row] : timeline.heldRows()) {
                if (const auto drift = row.avDrift())
                    series[0].push_back({Seconds(row.start), static_cast<double>(*drift)});
            }
            if (timeline.empty()) break;
            const double first = Seconds(timeline.heldRows().begin()->second.start);
            const double last = Seconds(timeline.heldRows().rbegin()->second.start + step);
            const double threshold = driftThresholdMs;
            series[1] = {{first, threshold}, {last, threshold}};
            series[2] = {{first, -threshold}, {last, -threshold}};
            break;
        }
        case TimelineChartKind::FrameSize:
            series.resize(3);
            for (const auto& [index, row] : timeline.heldRows()) {
                const double x = Seconds(row.start);
                MeanSize(series[0], x, row.iBytes, row.iFrames);
                MeanSize(series[1], x, row.pBytes, row.pFrames);
                MeanSize(series[2], x, row.bBytes, row.bFrames);
            }
            break;
    }
    return points;
}

std::string TimelineStepTip(const engine::TimelineRow& row, std::uint32_t stepMs) {
    return TimelineHeaderLine() + "\n" + TimelineRowLine(row, stepMs);
}

std::optional<std::int32_t> FirstRowOfStep(const TagRows& rows, double seconds,
                                           std::uint32_t stepMs) {
    if (seconds < 0 || seconds >= 4294967.296) return std::nullopt;
    const auto index = static_cast<std::uint32_t>(std::floor(seconds * 1000.0)) / stepMs;
    for (std::int32_t row = 0; row < rows.rowCount(); ++row) {
        const TagRecord& record = rows.record(row);
        if (record.tagType != engine::flv::kAudioTag && record.tagType != engine::flv::kVideoTag)
            continue;
        if (record.timestamp / stepMs == index) return row;
    }
    return std::nullopt;
}

}  // namespace presentation
