#pragma once
// The decisions of the repair, tag by tag, as a TagObserver of the engine's walk. The same
// planner runs on both walks and decides the same way: on the first it measures each output
// part (sizes, key frames, timestamps) and records the changes; on the second it hands the
// kept tags, as they are to be written, to a sink.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/avc_sps.h"
#include "engine/check/check_finding.h"
#include "engine/repeated_tag.h"
#include "engine/tag_observer.h"
#include "repair/metadata_body.h"
#include "repair/repair.h"
#include "repair/tag_kind.h"

namespace repair {

// One output file as the first walk measured it. Timestamps are the mended ones before the
// part's base is taken off.
struct PartPlan {
    std::int64_t beginOffset = 0;  // where it begins in the input
    std::uint64_t tagBytes = 0;    // its tags after onMetaData, PreviousTagSizes included
    std::uint64_t emittedTags = 0;
    bool hasVideo = false;
    bool hasAudio = false;
    std::uint64_t videoBytes = 0;  // DataSize of every video tag
    std::uint64_t audioBytes = 0;
    std::uint64_t videoFrames = 0;
    std::uint64_t audioFrames = 0;
    std::int64_t firstVideo = 0, lastVideo = 0, firstAudio = 0, lastAudio = 0;
    std::int64_t firstVideoOffset = 0, firstAudioOffset = 0;  // their tags in the input
    std::int64_t videoInterval = 0, audioInterval = 0;        // usual steps at its end
    std::optional<std::int64_t> firstTimestamp;
    std::optional<std::uint32_t> videoCodec, audioCodec;
    std::optional<engine::SpsPictureSize> picture;
    struct KeyFrame {
        std::uint64_t position;  // from the first byte after onMetaData
        std::int64_t timestamp;
    };
    std::vector<KeyFrame> keyFrames;
    KeptKeys kept;
    // A stream's jump at a reconnect, by its input offset, whose shift the other stream's jump
    // soon after had to raise so that neither steps back: ms added to it.
    std::map<std::int64_t, std::int64_t> raisedJumps;

    // Between the walks: what is taken off every timestamp, and the onMetaData body.
    std::int64_t base = 0;
    std::vector<std::uint8_t> metadata;
};

// Where the second walk's tags go.
class RepairSink {
public:
    virtual ~RepairSink() = default;
    virtual void BeginPart(std::size_t index) = 0;
    // The 11 header bytes and the data in two pieces; the PreviousTagSize is the sink's.
    virtual void Tag(const std::uint8_t* header, const std::uint8_t* head, std::size_t headSize,
                     const std::uint8_t* rest, std::size_t restSize) = 0;
};

class RepairPlanner final : public engine::TagObserver {
public:
    // Measuring: `parts` is filled and `changes` recorded. Writing: `parts` is the first
    // walk's, and every kept tag goes to `sink`.
    RepairPlanner(const RepairOptions& options, std::vector<PartPlan>& parts,
                  std::vector<engine::CheckFinding>* changes, RepairSink* sink,
                  std::function<void(std::int64_t)> progress = {});

    void OnFileHeader(const std::uint8_t* bytes, std::size_t size) override;
    void OnTag(const engine::ObservedTag& tag) override;
    void OnTagFault(std::int64_t, const std::uint8_t*, engine::TagFault, std::int64_t) override {}
    void OnTrailingBytes(std::int64_t, std::size_t) override {}
    void OnSkipped(std::int64_t begin, std::int64_t end, bool found) override;
    void OnWalkEnd(engine::WalkEnd walkEnd, std::int64_t endOfData) override;

    // The header read began with "FLV".
    bool signatureFound() const { return m_signature; }
    // The second walk met other tags than the first (the input changed in between).
    bool diverged() const { return m_diverged; }
    // Whether the input had an onMetaData (plain or after "@setDataFrame").
    bool metaDataSeen() const { return m_metaDataSeen > 0; }
    // What the timestamps did after bytes a resync skipped, by the offset where the skip began.
    const std::map<std::int64_t, std::string>& gaps() const { return m_gaps; }

private:
    struct Jump {
        bool pending = false;
        std::int64_t rawStep = 0;
        std::int64_t delta = 0;
        int normalSteps = 0;
        std::int64_t offset = 0;    // of its tag in the input
        std::size_t change = 0;     // its change, to say a raised shift
        std::size_t keyFrames = 0;  // the part's key frames before it
        std::string how;            // what the timestamp did
    };
    struct StreamState {
        StreamState(const char* streamName, std::int64_t interval)
            : name(streamName), defaultInterval(interval) {}
        const char* name;
        std::int64_t defaultInterval;
        bool haveLast = false;
        std::int64_t lastIn = 0;
        std::int64_t lastOut = 0;
        std::int64_t shift = 0;
        std::vector<std::int64_t> steps;  // the latest few, oldest first
        Jump jump;
        // The next frame follows bytes a resync skipped: a step forward is the lost time.
        bool afterSkip = false;
        std::int64_t usualStep() const;
    };
    struct ConfigState {
        bool have = false;
        bool inPart = false;  // this part holds it already
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint8_t> tagData;  // to repeat it at the start of a part
        std::uint8_t typeByte = 0;
    };
    // A change counted over many tags: one finding, its count written at the end.
    struct Tally {
        std::size_t finding = 0;
        std::uint64_t count = 0;
        std::string what;
        std::string done;
    };

    void Script(const engine::ObservedTag& tag, std::uint8_t typeByte);
    void Config(const engine::ObservedTag& tag, Stream stream, TagKind& kind,
                std::uint8_t typeByte);
    std::int64_t FrameTimestamp(StreamState& stream, StreamState& other,
                                const engine::ObservedTag& tag);
    std::int64_t SideTimestamp(const StreamState& stream) const;
    // The other stream jumped first by less than this one needs: both get this one's shift.
    void RaiseJump(StreamState& first, std::int64_t extra);
    void StartPart(std::int64_t offset);
    void EndPart();
    void Emit(std::uint8_t typeByte, std::int64_t timestamp, const engine::ObservedTag& tag,
              Stream stream, bool frame, bool key);
    void EmitBytes(std::uint8_t typeByte, std::int64_t timestamp, const std::uint8_t* head,
                   std::size_t headSize, const std::uint8_t* rest, std::size_t restSize,
                   std::optional<Stream> stream, bool frame, bool key);
    void Change(const engine::CheckCode& code, std::int64_t offset, std::string message);
    void Count(const std::string& key, const engine::CheckCode& code, std::int64_t offset,
               std::string what, std::string done);
    PartPlan& part() { return m_parts[m_part]; }

    RepairOptions m_options;
    std::vector<PartPlan>& m_parts;
    std::vector<engine::CheckFinding>* m_changes;
    RepairSink* m_sink;
    std::function<void(std::int64_t)> m_progress;
    bool measuring() const { return m_sink == nullptr; }

    bool m_signature = false;
    bool m_diverged = false;
    std::size_t m_part = 0;
    bool m_partHasMedia = false;       // an audio or video tag went to the current part
    std::uint64_t m_partBytes = 0;     // second walk: bytes written to the current part
    StreamState m_video{"video", 40};  // until steps are seen: 25 frames a second
    StreamState m_audio{"audio", 23};  // AAC's 1024 samples at 44.1 kHz
    std::map<std::string, ConfigState> m_configs;
    unsigned m_avcLengthSize = 4;  // of the latest AVC sequence header
    std::uint32_t m_metaDataSeen = 0;
    bool m_firstKeysTaken = false;
    // A later onMetaData: with --split the sequence header after it begins a new part.
    bool m_pushPending = false;
    std::int64_t m_pushOffset = 0;
    KeptKeys m_pushKeys;
    std::map<std::string, Tally> m_tallies;
    engine::RepeatedTags m_repeats;
    std::map<std::int64_t, std::string> m_gaps;
    std::int64_t m_skipBegin = 0;
    std::vector<std::uint8_t> m_scratch;
    std::uint64_t m_tagsSeen = 0;
    std::int64_t m_tagOffset = 0;
};

}  // namespace repair
