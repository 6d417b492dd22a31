// The stream check over media time: what no single tag shows, a drift between the streams that
// lasts, and a key frame that does not come when the stream's cadence says it should (from the
// timeline of the walk's GOPs).

#include <algorithm>
#include <cstdlib>
#include <map>

#include "engine/check/check_codes.h"
#include "engine/check/check_text.h"
#include "engine/check/stream_check.h"

namespace engine {

using checktext::Say;

namespace {

// The streams apart for at least this much media time: players resynchronise a short drift, a
// long one the viewer sees.
constexpr std::int64_t kLastingDriftMs = 5000;

// GOP durations are compared in buckets of this size, so that timestamps rounded to the
// millisecond still fall together.
constexpr std::int64_t kGopBucketMs = 10;
// A cadence is the stream's when at least half of its closed GOPs, and at least this many,
// share it.
constexpr std::size_t kCadenceGops = 3;
// A GOP is far longer than the cadence at 1.5 times it and half a second more: a key frame the
// encoder dropped or a relay lost doubles one.
constexpr double kLongGopFactor = 1.5;
constexpr std::int64_t kLongGopExtraMs = 500;

}  // namespace

void StreamCheck::EndDrift() {
    if (!m_driftEpisode) return;
    const DriftEpisode& e = *m_driftEpisode;
    const std::int64_t lasted = std::int64_t{e.newest} - e.from;
    if (lasted >= kLastingDriftMs) {
        Add(codes::kLastingDrift, e.offset, e.row,
            Say("audio and video stay more than ", m_options.jumpThresholdMs, " ms apart for ",
                lasted, " ms of media time from ", e.from, " ms (at most ", e.largest,
                " ms apart, audio ", e.audioAhead ? "ahead" : "behind", ")"));
    }
    m_driftEpisode.reset();
}

void StreamCheck::CheckTimeline() {
    CheckGops(m_timeline.timeline());
}

void StreamCheck::CheckGops(const Timeline& timeline) {
    const std::vector<TimelineGop>& gops = timeline.gops();
    // The last GOP ends with the walk, not with a key frame.
    if (gops.size() < kCadenceGops + 1) return;
    const std::size_t closed = gops.size() - 1;
    std::map<std::int64_t, std::size_t> buckets;
    for (std::size_t i = 0; i < closed; ++i) ++buckets[gops[i].duration / kGopBucketMs];
    const auto mode =
        std::max_element(buckets.begin(), buckets.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    if (mode->second < kCadenceGops || mode->second * 2 < closed) return;
    std::int64_t usual = 0;
    std::size_t usualCount = 0;
    for (std::size_t i = 0; i < closed; ++i) {
        if (gops[i].duration / kGopBucketMs != mode->first) continue;
        usual += gops[i].duration;
        ++usualCount;
    }
    usual /= static_cast<std::int64_t>(usualCount);
    const double longest = std::max(usual * kLongGopFactor, double(usual + kLongGopExtraMs));

    std::size_t finding = 0;
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < closed; ++i) {
        const TimelineGop& gop = gops[i];
        if (gop.duration <= longest) continue;
        if (++count == 1) {
            finding = Add(codes::kLongGop, gop.offset, gop.tag, "");
            m_findings[finding].message =
                Say("GOP of ", gop.duration, " ms (", gop.frames, " frames) from the key frame at ",
                    gop.timestamp, " ms; the stream's key frames come every ", usual, " ms");
        }
    }
    if (count > 1) m_findings[finding].message += Say("; ", count, " such GOPs, the first here");
}

}  // namespace engine
