#include "engine/flv_parser.h"

namespace engine {
namespace {

void AppendIntervals(const TimestampList& timestamps, std::vector<std::int32_t>& series) {
    if (timestamps.size() < 2) return;
    series.reserve(series.size() + timestamps.size() - 1);
    std::uint32_t previous = timestamps[0];
    for (std::size_t i = 1; i < timestamps.size(); ++i) {
        std::uint32_t current = timestamps[i];
        // Modulo 2^32: a step across the wrap of the 32-bit timestamp stays small and
        // positive, a timestamp that goes back gives a negative interval.
        series.push_back(static_cast<std::int32_t>(current - previous));
        previous = current;
    }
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
