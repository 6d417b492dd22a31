#pragma once
// The measured facts of a whole file, as a media information tool gives them: per stream the
// codec, frames, key frames, picture size or sample rate and channels, the span of its
// timestamps and the rates they give. An observer of the walk that keeps a few numbers per
// stream and nothing per tag, so that a file of any length costs the same.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/tag_observer.h"
#include "engine/timeline_observer.h"

namespace engine {

struct StreamSummary {
    // The codec: the grid's name of a legacy codec id, the FourCC of an Enhanced RTMP one.
    std::string codec;
    std::uint64_t frames = 0;  // tags carrying a coded frame (no sequence headers)
    std::uint64_t keyFrames = 0;
    std::uint64_t frameBytes = 0;  // the DataSize of those tags
    // Of the first and the last frame in file order, and the lowest and highest of all.
    std::uint32_t firstTimestamp = 0;
    std::uint32_t lastTimestamp = 0;
    std::uint32_t lowestTimestamp = 0;
    std::uint32_t highestTimestamp = 0;
    // Video, from the first sequence header that gives it (or a VP8/VP9 key frame).
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    // Audio, from the first AudioSpecificConfig, else from the legacy flags.
    std::optional<std::uint32_t> sampleRate;
    std::optional<std::uint32_t> channels;

    // Frames a second, and bits a second of the frames' DataSize, over the span of the
    // timestamps and one mean frame interval more (each frame lasts until the next): nothing
    // with fewer than two frames or a span of 0.
    std::optional<double> FrameRate() const;
    std::optional<double> Bitrate() const;
};

class FileSummary final : public TagObserver {
public:
    void OnFileHeader(const std::uint8_t*, std::size_t) override {}
    void OnTag(const ObservedTag& tag) override;
    void OnTagFault(std::int64_t, const std::uint8_t*, TagFault, std::int64_t) override {}
    void OnTrailingBytes(std::int64_t, std::size_t) override {}
    void OnSkipped(std::int64_t, std::int64_t, bool) override {}
    void OnWalkEnd(WalkEnd, std::int64_t endOfData) override { m_size = endOfData; }

    // The bytes the walk found in the file.
    std::int64_t size() const { return m_size; }
    std::uint64_t videoTags() const { return m_videoTags; }
    std::uint64_t audioTags() const { return m_audioTags; }
    std::uint64_t scriptTags() const { return m_scriptTags; }
    std::uint64_t tags() const { return m_videoTags + m_audioTags + m_scriptTags; }
    // Nothing for a stream without a tag.
    const std::optional<StreamSummary>& video() const { return m_video; }
    const std::optional<StreamSummary>& audio() const { return m_audio; }
    // Seconds from the lowest timestamp of a frame to the highest, both streams together.
    std::optional<double> Duration() const;
    // The first video frame's timestamp less the first audio frame's, in milliseconds: positive
    // when the audio starts first. Nothing unless both streams have frames.
    std::optional<std::int64_t> StartOffset() const;

private:
    void Video(const ObservedTag& tag);
    void Audio(const ObservedTag& tag);
    // The stream's picture size, sample rate and channels from a tag of it, while unknown.
    void VideoFormat(const ObservedTag& tag, StreamSummary& stream);
    void AudioFormat(const ObservedTag& tag, StreamSummary& stream);
    void EnhancedFormat(const ObservedTag& tag, bool video, StreamSummary& stream);

    TimelineObserver m_frames;  // tells the tags that carry a frame, nothing kept
    std::optional<StreamSummary> m_video;
    std::optional<StreamSummary> m_audio;
    std::uint64_t m_videoTags = 0;
    std::uint64_t m_audioTags = 0;
    std::uint64_t m_scriptTags = 0;
    std::int64_t m_size = 0;
    std::vector<std::uint8_t> m_scratch;  // an Enhanced RTMP tag's data in one piece
};

}  // namespace engine
