#include "engine/flv_parser.h"

namespace engine {
namespace {

void AppendIntervals(const TimestampList& timestamps, std::vector<std::int32_t>& series) {
    if (timestamps.size() < 2) return;
    series.reserve(series.size() + timestamps.size() - 1);
    ForEachInterval(timestamps, [&series](std::int32_t interval) { series.push_back(interval); });
}

}  // namespace

void FlvParser::GetTagCounts(std::uint64_t& video, std::uint64_t& audio) const {
    video = m_state.videoTagCount;
    audio = m_state.audioTagCount;
}

void FlvParser::GetVideoIntervals(std::vector<std::int32_t>& series) const {
    AppendIntervals(m_state.videoTimestamps, series);
}

void FlvParser::GetAudioIntervals(std::vector<std::int32_t>& series) const {
    AppendIntervals(m_state.audioTimestamps, series);
}

}  // namespace engine
