#pragma once
// The stream check: what is wrong with a file, found during the walk that lists it. A
// StreamCheck is the walk's TagObserver for one analysis; afterwards findings() holds every
// finding in file order. See docs/checks.md for the codes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/avc_sps.h"
#include "engine/check/check_finding.h"
#include "engine/repeated_tag.h"
#include "engine/tag_observer.h"
#include "engine/timeline_observer.h"

namespace engine {

class ByteReader;

struct CheckOptions {
    // A step between two timestamps of one stream larger than this is a jump; a first
    // timestamp above it is far from 0; audio and video further apart than it drift.
    std::uint32_t jumpThresholdMs = 1000;
};

// The words of W211 for a classic video tag's first byte.
std::string UnnamedVideoText(std::uint8_t flags);

class StreamCheck final : public TagObserver {
public:
    explicit StreamCheck(CheckOptions options = {});

    void OnFileHeader(const std::uint8_t* bytes, std::size_t size) override;
    void OnTag(const ObservedTag& tag) override;
    void OnTagFault(std::int64_t offset, const std::uint8_t* header, TagFault fault,
                    std::int64_t endOfData) override;
    void OnTrailingBytes(std::int64_t offset, std::size_t count) override;
    void OnSkipped(std::int64_t begin, std::int64_t end, bool found) override;
    void OnWalkEnd(WalkEnd walkEnd, std::int64_t endOfData) override;

    // A copy of this check, ended as if the walk ended now with `walkEnd` at `endOfData`: the
    // findings so far of a walk that goes on (a file still being written). onMetaData's
    // duration, filesize and data rates describe the finished file, so they are not held
    // against the part written so far.
    StreamCheck FinishedCopy(WalkEnd walkEnd, std::int64_t endOfData) const;
    // Leaves out the findings of what onMetaData says of the finished file (duration,
    // filesize, data rates), for a check of only part of it.
    void LeaveOutFinishedFileClaims();

    // The timeline the check gathers for its GOP findings, at Timeline::kDefaultStep from every
    // tag the walk reads: what a TimelineObserver of that step beside it would gather.
    const Timeline& timeline() const { return m_timeline.timeline(); }

    // In file order once the walk has ended (in the order found while it runs).
    const std::vector<CheckFinding>& findings() const { return m_findings; }
    std::size_t errorCount() const;
    std::size_t warningCount() const;

    // The one way a finding is added; returns its index, so that a count can be written into
    // its message later.
    std::size_t Add(const CheckCode& code, std::int64_t offset, std::int32_t row,
                    std::string message);

private:
    // Timestamps of one stream, sequence headers left out.
    struct StreamTimes {
        const char* name;
        bool seen = false;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::uint64_t tags = 0;
    };
    // What one track of a stream holds, for the rates onMetaData claims: the legacy tags and
    // the Enhanced RTMP tags without a multitrack header are track 0.
    struct TrackTimes {
        bool seen = false;  // a frame, sequence headers left out
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::uint64_t frames = 0;
        std::uint64_t bytes = 0;  // its share of the DataSize of every tag of the track
    };
    // The last sequence start of an Enhanced RTMP video track, to tell when it changes.
    struct ExConfig {
        std::vector<std::uint8_t> bytes;
        std::optional<SpsPictureSize> picture;
    };
    // A key video tag, and where a writer may point to it from the keyframes index: FFmpeg
    // points to the Enhanced RTMP metadata tag (colour information) that comes before it.
    struct KeyFrame {
        std::int64_t offset = 0;
        std::int64_t lead = -1;
        std::uint32_t timestamp = 0;
    };
    // Frames that came before the decoder configuration they need: counted into one finding.
    struct EarlyFrames {
        bool configSeen = false;
        std::size_t finding = 0;
        std::uint64_t count = 0;
    };
    struct AvcConfig {
        std::uint8_t profile = 0;
        std::uint8_t level = 0;
        std::uint8_t lengthSize = 4;
        std::vector<std::uint8_t> parameterSets;  // SPS and PPS bytes with their lengths
        std::vector<std::uint8_t> record;         // the whole AVCDecoderConfigurationRecord
        std::optional<SpsPictureSize> picture;
    };
    struct AacConfig {
        std::uint32_t objectType = 0;
        std::uint32_t sampleRate = 0;
        std::uint32_t channels = 0;
        std::vector<std::uint8_t> bytes;
    };
    struct MetaData {
        std::int64_t offset = 0;
        std::int32_t row = kNoRow;
        std::optional<double> duration, filesize, width, height, framerate, videodatarate,
            audiodatarate;
        bool hasKeyframes = false;
        std::vector<double> times;
        std::vector<double> filepositions;
    };

    void Timestamp(StreamTimes& stream, const ObservedTag& tag);
    void Drift(const ObservedTag& tag);
    void CheckVideo(const ObservedTag& tag, bool& sequenceHeader);
    void CheckAudio(const ObservedTag& tag, bool& sequenceHeader);
    void CheckAvcConfig(const ObservedTag& tag);
    static const char* ReadAvcConfig(const ObservedTag& tag, AvcConfig& config);
    void CompareAvcConfig(const ObservedTag& tag, const AvcConfig& before, const AvcConfig& config);
    void CheckNalUnits(const ObservedTag& tag);
    void CheckAacConfig(const ObservedTag& tag);
    // Enhanced RTMP; `video` tells which of the two tag headers.
    void CheckEnhanced(const ObservedTag& tag, bool video, bool& sequenceHeader);
    struct ExHeader;
    // What an Enhanced RTMP packet type makes of the tag.
    struct ExPacket {
        bool start = false;   // a sequence start
        bool frames = false;  // coded frames
        bool config = false;  // no frame: a start, an end, metadata, a channel configuration
    };
    bool ReadExHeader(const ObservedTag& tag, bool video, ByteReader& reader, ExHeader& header);
    void ExCut(const ObservedTag& tag, bool video, const ByteReader& reader);
    void CheckExTracks(const ObservedTag& tag, bool video, const ExHeader& header, ExPacket packet,
                       ByteReader& reader);
    void CompareSequenceStart(const ObservedTag& tag, bool video, const std::string& fourCc,
                              const ByteReader& reader);
    void CheckScript(const ObservedTag& tag);
    void CountTrack(bool video, std::uint8_t track, std::uint64_t bytes, const ObservedTag& tag,
                    bool config);
    void AddKeyFrame(const ObservedTag& tag);
    // An Enhanced RTMP track's sequence start, or a coded key frame that gives a size.
    void CheckExSequenceStart(const ObservedTag& tag, const std::string& fourCc, std::uint8_t track,
                              std::span<const std::uint8_t> body);
    void CheckExKeyFrame(const std::string& fourCc, std::uint8_t track,
                         std::span<const std::uint8_t> frame);
    void FirstPicture(const std::optional<SpsPictureSize>& picture, const char* source);
    void CompareMetaData(std::int64_t endOfData);
    // What the timeline of the walk shows: a drift that lasts, GOPs far longer than usual.
    void CheckTimeline();
    void CheckGops(const Timeline& timeline);
    // The end of a time the streams were apart: W305 when it lasted.
    void EndDrift();
    void CompareDuration(const MetaData& meta);
    void CompareRates(const MetaData& meta);
    void CompareKeyframes(const MetaData& meta);
    void CountEarly(EarlyFrames& early, const CheckCode& code, const ObservedTag& tag,
                    const std::string& what);
    void FinishEarly(const EarlyFrames& early, const std::string& what);
    // A decoder configuration repeated byte for byte: counted into one finding.
    void CountRepeat(EarlyFrames& repeats, const CheckCode& code, const ObservedTag& tag,
                     const std::string& what);
    void FinishRepeat(const EarlyFrames& repeats, const std::string& what);

    CheckOptions m_options;
    std::vector<CheckFinding> m_findings;

    bool m_headerRead = false;
    std::uint8_t m_typeFlags = 0;
    StreamTimes m_video{"video"};
    StreamTimes m_audio{"audio"};
    bool m_drifting = false;
    // The streams apart beyond the threshold since this tag, in file order.
    struct DriftEpisode {
        std::int64_t offset = 0;
        std::int32_t row = kNoRow;
        std::uint32_t from = 0;    // the newest timestamp of either stream when it began
        std::uint32_t newest = 0;  // and now
        std::int64_t largest = 0;
        bool audioAhead = false;
    };
    std::optional<DriftEpisode> m_driftEpisode;
    std::int32_t m_tags = 0;

    EarlyFrames m_avcEarly;
    bool m_avcFrameSeen = false;
    std::optional<AvcConfig> m_avcConfig;
    // The picture size of the first video sequence header of track 0, and what gave it.
    std::optional<SpsPictureSize> m_firstPicture;
    const char* m_firstPictureSource = "";
    bool m_firstPictureTaken = false;
    std::map<std::pair<bool, std::uint8_t>, TrackTimes> m_tracks;  // by (video?, track id)
    bool m_trackCounted = false;  // the Enhanced RTMP check counted the tag into its tracks
    EarlyFrames m_aacEarly;
    std::optional<AacConfig> m_aacConfig;
    EarlyFrames m_avcRepeats;
    EarlyFrames m_aacRepeats;
    RepeatedTags m_repeats;
    EarlyFrames m_tagRepeats[2];  // audio, video
    // Classic video tags whose FrameType or CodecID no table names, and the first one's byte.
    EarlyFrames m_unnamedVideo;
    std::uint8_t m_unnamedFlags = 0;

    // Enhanced RTMP, by (video?, track id, FourCC).
    std::map<std::pair<bool, std::string>, EarlyFrames> m_exEarly;
    std::map<std::pair<bool, std::string>, bool> m_exNamed;
    // The latest sequence start of each single-track FourCC, and its repeats.
    std::map<std::pair<bool, std::string>, std::vector<std::uint8_t>> m_exStarts;
    std::map<std::pair<bool, std::string>, EarlyFrames> m_exRepeats;
    bool m_multitrackNamed[2] = {false, false};
    std::map<std::pair<std::uint8_t, std::string>, ExConfig> m_exConfigs;  // video tracks
    std::vector<std::uint8_t> m_scratch;  // an Enhanced RTMP tag's data in one piece

    std::vector<KeyFrame> m_keyFrames;
    // The Enhanced RTMP metadata tag just before, while no other video tag came after it.
    std::optional<std::pair<std::int64_t, std::uint32_t>> m_videoMetadataTag;
    std::optional<MetaData> m_metaData;
    // The timeline at its default step, for the findings over media time.
    TimelineObserver m_timeline;
    std::uint32_t m_metaDataCount = 0;
    // The body of the latest onMetaData, and its byte-for-byte repeats (a live muxer's resends).
    std::vector<std::uint8_t> m_lastMetaData;
    EarlyFrames m_metaRepeats;
};

}  // namespace engine
