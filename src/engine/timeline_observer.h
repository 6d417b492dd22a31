#pragma once
// The timeline as one more observer of the walk: it tells the tags that carry a coded frame
// from those that only configure a decoder, reads the picture type of H.264 and HEVC frames, and
// feeds the frames to its Timeline.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/hevc_slice.h"
#include "engine/tag_observer.h"
#include "engine/timeline.h"

namespace engine {

class TimelineObserver final : public TagObserver {
public:
    explicit TimelineObserver(std::uint32_t stepMs = Timeline::kDefaultStep);

    void OnFileHeader(const std::uint8_t*, std::size_t) override {}
    void OnTag(const ObservedTag& tag) override;
    void OnTagFault(std::int64_t, const std::uint8_t*, TagFault, std::int64_t) override {}
    void OnTrailingBytes(std::int64_t, std::size_t) override {}
    void OnSkipped(std::int64_t, std::int64_t, bool) override {}
    void OnWalkEnd(WalkEnd, std::int64_t) override {}

    const Timeline& timeline() const { return m_timeline; }
    Timeline& timeline() { return m_timeline; }

    // The coded frame a tag carries; nothing for a sequence header, an end of sequence, a video
    // command frame, Enhanced RTMP metadata or a tag too short to tell.
    std::optional<TimelineFrame> Frame(const ObservedTag& tag);

private:
    std::optional<TimelineFrame> VideoFrame(const ObservedTag& tag);
    std::optional<TimelineFrame> AudioFrame(const ObservedTag& tag);
    std::optional<TimelineFrame> EnhancedFrame(const ObservedTag& tag, bool video);
    void HevcConfiguration(const std::uint8_t* record, std::size_t size);

    Timeline m_timeline;
    // NAL length size of the latest AVC decoder configuration (AVCC), legacy or Enhanced.
    unsigned m_avcLengthSize = 4;
    // The same of the latest HEVC decoder configuration (hvcC), and its PPSs.
    unsigned m_hevcLengthSize = 4;
    HevcPpsBits m_hevcPps;
    std::vector<std::uint8_t> m_scratch;  // an Enhanced RTMP tag's data in one piece
};

}  // namespace engine
