#pragma once
// The stream check: what is wrong with a file, found during the walk that lists it. A
// StreamCheck is the walk's TagObserver for one analysis; afterwards findings() holds every
// finding in file order. See docs/checks.md for the codes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/avc_sps.h"
#include "engine/check_finding.h"
#include "engine/tag_observer.h"

namespace engine {

struct CheckOptions {
    // A step between two timestamps of one stream larger than this is a jump; a first
    // timestamp above it is far from 0; audio and video further apart than it drift.
    std::uint32_t jumpThresholdMs = 1000;
};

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
    // findings so far of a walk that goes on (a file still being written).
    StreamCheck FinishedCopy(WalkEnd walkEnd, std::int64_t endOfData) const {
        StreamCheck copy(*this);
        copy.OnWalkEnd(walkEnd, endOfData);
        return copy;
    }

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
        std::uint64_t frames = 0;
        std::uint64_t bytes = 0;  // DataSize of every tag of the stream
        std::uint64_t tags = 0;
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
    void CheckNalUnits(const ObservedTag& tag);
    void CheckAacConfig(const ObservedTag& tag);
    // Enhanced RTMP; `video` tells which of the two tag headers.
    void CheckEnhanced(const ObservedTag& tag, bool video, bool& sequenceHeader);
    void CheckScript(const ObservedTag& tag);
    void CompareMetaData(std::int64_t endOfData);
    void CountEarly(EarlyFrames& early, const CheckCode& code, const ObservedTag& tag,
                    const std::string& what);
    void FinishEarly(const EarlyFrames& early, const std::string& what);

    CheckOptions m_options;
    std::vector<CheckFinding> m_findings;

    bool m_headerRead = false;
    std::uint8_t m_typeFlags = 0;
    StreamTimes m_video{"video"};
    StreamTimes m_audio{"audio"};
    bool m_drifting = false;
    std::int32_t m_tags = 0;

    EarlyFrames m_avcEarly;
    bool m_avcFrameSeen = false;
    std::optional<AvcConfig> m_avcConfig;
    std::optional<SpsPictureSize> m_firstPicture;
    EarlyFrames m_aacEarly;
    std::optional<AacConfig> m_aacConfig;

    // Enhanced RTMP, by (video?, track id, FourCC).
    std::map<std::pair<bool, std::string>, EarlyFrames> m_exEarly;
    std::map<std::pair<bool, std::string>, bool> m_exNamed;
    bool m_multitrackNamed[2] = {false, false};
    std::vector<std::uint8_t> m_scratch;  // an Enhanced RTMP tag's data in one piece

    std::vector<std::pair<std::int64_t, std::uint32_t>> m_keyFrames;  // offset, timestamp
    std::optional<MetaData> m_metaData;
    std::uint32_t m_metaDataCount = 0;
};

}  // namespace engine
