#include "presentation/timeline_chart.h"

#include <cmath>

#include "engine/flv_format.h"
#include "engine/resource_strings.h"
#include "presentation/timeline_texts.h"

namespace presentation {
namespace {

bool Chinese() {
    return engine::CurrentUiLanguage() == engine::UiLanguage::Chinese;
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
    return Chinese() ? "时间线…" : "Timeline…";
}

std::string_view TimelineDialogTitle() {
    return Chinese() ? "时间线" : "Timeline";
}

TimelineChartTexts TimelineChartTextsOf(TimelineChartKind kind) {
    const bool zh = Chinese();
    switch (kind) {
        case TimelineChartKind::Bitrate:
            return zh ? TimelineChartTexts{"码率", "kbit/s"}
                      : TimelineChartTexts{"Bitrate", "kbit/s"};
        case TimelineChartKind::FrameRate:
            return zh ? TimelineChartTexts{"帧率与关键帧", "fps"}
                      : TimelineChartTexts{"Frame rate and key frames", "fps"};
        case TimelineChartKind::Drift:
            return zh ? TimelineChartTexts{"音视频偏差（音频减视频）", "ms"}
                      : TimelineChartTexts{"A/V drift (audio minus video)", "ms"};
        case TimelineChartKind::FrameSize:
            return zh ? TimelineChartTexts{"平均帧大小（按帧类型）", "字节"}
                      : TimelineChartTexts{"Mean frame size by frame type", "bytes"};
    }
    return {};
}

std::string_view TimelineTimeAxisTitle() {
    return Chinese() ? "媒体时间 (s)" : "media time (s)";
}

std::vector<std::string_view> TimelineSeriesNames(TimelineChartKind kind) {
    const bool zh = Chinese();
    switch (kind) {
        case TimelineChartKind::Bitrate:
            return zh ? std::vector<std::string_view>{"视频", "音频"}
                      : std::vector<std::string_view>{"video", "audio"};
        case TimelineChartKind::FrameRate:
            return zh ? std::vector<std::string_view>{"帧率", "关键帧"}
                      : std::vector<std::string_view>{"frame rate", "key frames"};
        case TimelineChartKind::Drift:
            return zh ? std::vector<std::string_view>{"偏差", "阈值", "-阈值"}
                      : std::vector<std::string_view>{"drift", "threshold", "-threshold"};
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
