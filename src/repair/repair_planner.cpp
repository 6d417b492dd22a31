#include "repair/repair_planner.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "engine/byte_reader.h"
#include "engine/check/check_codes.h"
#include "engine/check/check_text.h"
#include "engine/code_tables.h"
#include "engine/enhanced_fourcc.h"
#include "engine/enhanced_picture_size.h"
#include "engine/flv_format.h"
#include "engine/legacy_picture_size.h"
#include "engine/metadata_tag.h"

namespace repair {
namespace {

using engine::checktext::Say;
namespace codes = engine::codes;

constexpr std::size_t kRecentSteps = 15;
// A tag before any frame of its part: it is written at the part's start.
constexpr std::int64_t kNoTime = std::numeric_limits<std::int64_t>::min();
constexpr std::uint64_t kProgressEvery = 1024;
namespace flv = engine::flv;

const engine::CheckCode& ChangeCode(const std::string& configKey) {
    if (configKey == "avc") return codes::kAvcConfigChange;
    if (configKey == "aac") return codes::kAacConfigChange;
    return codes::kExConfigChange;
}
const engine::CheckCode& EarlyCode(const std::string& configKey) {
    if (configKey == "avc") return codes::kAvcBeforeConfig;
    if (configKey == "aac") return codes::kAacBeforeConfig;
    return codes::kExBeforeStart;
}
const engine::CheckCode& RepeatCode(const std::string& configKey) {
    if (configKey == "avc") return codes::kAvcConfigRepeated;
    if (configKey == "aac") return codes::kAacConfigRepeated;
    return codes::kExConfigRepeated;
}
const char* ConfigName(const std::string& configKey) {
    if (configKey == "avc") return "AVC sequence header";
    if (configKey == "aac") return "AudioSpecificConfig";
    return "Enhanced RTMP sequence start";
}

// An Enhanced audio sequence start that differs from the one before is no new stream: an encoder
// may send its configuration again with totals known only at the end (FFmpeg's FLAC encoder,
// STREAMINFO with the sample count and MD5). It is kept in place, as the check does not tell it.
bool ResentAtTheEnd(const std::string& configKey) {
    // The Enhanced audio keys have a six-character prefix before the FourCC; "avc" and "aac" do
    // not match it.
    return configKey.starts_with("audio ");
}

// Takes a copy because nth_element reorders it. An even count gives the upper middle: {33, 40}
// gives 40. The list must not be empty, or the end would be dereferenced; usualStep() checks that.
std::int64_t Median(std::vector<std::int64_t> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace

std::int64_t RepairPlanner::StreamState::usualStep() const {
    return steps.empty() ? defaultInterval : Median(steps);
}

RepairPlanner::RepairPlanner(const RepairOptions& options, std::vector<PartPlan>& parts,
                             std::vector<engine::CheckFinding>* changes, RepairSink* sink,
                             std::function<void(std::int64_t)> progress)
    : m_options(options),
      m_parts(parts),
      m_changes(changes),
      m_sink(sink),
      m_progress(std::move(progress)) {}

void RepairPlanner::Change(const engine::CheckCode& code, std::int64_t offset,
                           std::string message) {
    if (m_changes == nullptr) return;
    m_changes->push_back({code.level, code.code, offset, engine::kNoRow, std::move(message)});
}

// The first tag under a key adds a finding with an empty message, which fixes its place and
// offset; later ones only raise the count, and OnWalkEnd writes the text. The tally holds an
// index, not a pointer, because the list may move in memory as it grows.
void RepairPlanner::Count(const std::string& key, const engine::CheckCode& code,
                          std::int64_t offset, std::string what, std::string done) {
    if (m_changes == nullptr) return;
    auto [it, added] = m_tallies.try_emplace(key);
    if (added) {
        it->second.finding = m_changes->size();
        it->second.what = std::move(what);
        it->second.done = std::move(done);
        Change(code, offset, {});
    }
    ++it->second.count;
}

// Has to run before the first tag: part() indexes m_parts, which the measuring walk gives its
// first entry here.
void RepairPlanner::OnFileHeader(const std::uint8_t* bytes, std::size_t size) {
    m_signature = size >= 3 && bytes[0] == 'F' && bytes[1] == 'L' && bytes[2] == 'V';
    if (measuring()) {
        m_parts.clear();
        m_parts.emplace_back();
    } else if (!m_parts.empty()) {
        m_sink->BeginPart(0);
    }
    m_part = 0;
}

void RepairPlanner::OnTag(const engine::ObservedTag& tag) {
    if (m_parts.empty()) return;
    if (m_progress && ++m_tagsSeen % kProgressEvery == 0) m_progress(tag.offset);
    m_tagOffset = tag.offset;
    const std::uint8_t typeByte = tag.header[0];
    if (tag.previousTagSize != flv::kTagHeaderSize + tag.dataSize) {
        Count("E201", codes::kPreviousTagSize,
              tag.offset + static_cast<std::int64_t>(flv::kTagHeaderSize) + tag.dataSize,
              "PreviousTagSize not 11 + DataSize", "rewritten");
    }
    if (tag.header[8] != 0 || tag.header[9] != 0 || tag.header[10] != 0) {
        Count("W202", codes::kStreamId, tag.offset + 8, "StreamID not 0", "set to 0");
    }
    if ((typeByte & flv::kReservedTagBits) != 0) {
        Count("W203", codes::kTypeReserved, tag.offset, "reserved bits of the type byte set",
              "cleared");
    }
    const auto cleared = static_cast<std::uint8_t>(typeByte & ~flv::kReservedTagBits);
    if (tag.tagType == flv::kScriptTag) {
        Script(tag, cleared);
        return;
    }
    const Stream stream = tag.tagType == flv::kAudioTag ? Stream::Audio : Stream::Video;
    StreamState& own = stream == Stream::Video ? m_video : m_audio;
    StreamState& other = stream == Stream::Video ? m_audio : m_video;
    const bool repeated = m_repeats.Repeats(tag);
    const char* streamName = own.name;
    auto dropRepeat = [&] {
        Count(Say("W210 ", streamName), codes::kTagRepeated, tag.offset,
              Say(streamName, " tags repeated with the timestamp and bytes of the one before"),
              "dropped");
    };
    const std::uint8_t flags = tag.dataByte(0);
    if (stream == Stream::Video && !engine::VideoFlagsNamed(flags) &&
        !engine::IsEnhancedVideo(flags)) {
        Count("W211", codes::kVideoFlagsUnnamed, tag.offset + 11,
              "video tags of a FrameType or CodecID no table names", "copied unchanged");
    }
    if ((typeByte & flv::kFilterBit) != 0) {
        if (repeated) return dropRepeat();
        // Encrypted data cannot be read; it goes on as it is, in its place in time.
        Count("W204", codes::kFilter, tag.offset, "encrypted tags (Filter bit)",
              "copied unchanged");
        const std::int64_t ts = FrameTimestamp(own, other, tag);
        Emit(cleared, ts, tag, stream, false, false);
        return;
    }
    TagKind kind = ClassifyTag(tag, stream, m_avcLengthSize, m_scratch);
    if (kind.broken != nullptr) {
        Change(*kind.broken, kind.brokenOffset, Say(kind.brokenWhy, ": tag dropped"));
        return;
    }
    if (kind.isConfig) {
        Config(tag, stream, kind, cleared);
        return;
    }
    if (repeated) return dropRepeat();
    ConfigState* config = nullptr;
    if (kind.needsConfig) {
        config = &m_configs[kind.configKey];
        if (!config->have) {
            Count("early " + kind.configKey, EarlyCode(kind.configKey), tag.offset,
                  Say("frames before the first ", ConfigName(kind.configKey)), "dropped");
            return;
        }
    }
    if (kind.isFrame) m_pushPending = false;
    const std::int64_t ts = kind.isFrame ? FrameTimestamp(own, other, tag) : SideTimestamp(own);
    // A part that begins after a change of the other stream repeats this stream's
    // configuration, so that each file holds its own.
    if (config != nullptr && !config->inPart) {
        config->inPart = true;
        EmitBytes(config->typeByte, ts, nullptr, 0, config->tagData.data(), config->tagData.size(),
                  stream, false, false);
    }
    Emit(cleared, ts, tag, stream, kind.isFrame, kind.isKey);
    // A classic codec without a sequence header carries its size in its frames.
    if (measuring() && stream == Stream::Video && kind.isKey && !part().picture &&
        !engine::IsEnhancedVideo(flags) &&
        engine::LegacyPictureSource(static_cast<unsigned>(flv::CodecId(flags))) != nullptr) {
        part().picture = engine::LegacyTagPictureSize(tag);
    }
    if (kind.codecId) {
        auto& codec = stream == Stream::Video ? part().videoCodec : part().audioCodec;
        if (!codec && measuring()) codec = kind.codecId;
    }
}

void RepairPlanner::Script(const engine::ObservedTag& tag, std::uint8_t typeByte) {
    if (engine::IsOnMetaData(tag.rest, tag.restSize)) {
        // Every onMetaData is replaced by the one written at the front of its part.
        ++m_metaDataSeen;
        if (!m_firstKeysTaken) {
            m_firstKeysTaken = true;
            if (measuring()) part().kept = KeepOtherKeys(*tag.script);
        } else if (m_options.split) {
            m_pushPending = true;
            m_pushOffset = tag.offset;
            if (measuring()) m_pushKeys = KeepOtherKeys(*tag.script);
        }
        return;
    }
    const std::int64_t ts = std::max(SideTimestamp(m_video), SideTimestamp(m_audio));
    EmitBytes(typeByte, ts, tag.head, tag.headSize, tag.rest, tag.restSize, std::nullopt, false,
              false);
}

void RepairPlanner::Config(const engine::ObservedTag& tag, Stream stream, TagKind& kind,
                           std::uint8_t typeByte) {
    ConfigState& config = m_configs[kind.configKey];
    // Compared before the push is handled and before the stored bytes are replaced. If StartPart
    // then clears inPart, an identical header is neither dropped nor reported but emitted into the
    // new part.
    const bool same = config.have && config.bytes == kind.config;
    if (m_pushPending) {
        // Cleared at the first header, so that the other stream's header of the same push does not
        // start yet another part.
        m_pushPending = false;
        // A new push: its onMetaData, then its sequence headers.
        if (m_partHasMedia) {
            StartPart(m_pushOffset);
            if (measuring()) {
                part().kept = std::move(m_pushKeys);
                Change(codes::kMetaRepeated, m_pushOffset,
                       Say("onMetaData again, followed by sequence headers: a new push, split "
                           "here (part ",
                           m_part + 1, ")"));
            }
        }
    }
    if (same && config.inPart) {
        Count("same " + kind.configKey, RepeatCode(kind.configKey), tag.offset,
              Say("identical ", ConfigName(kind.configKey), "s repeated"), "dropped");
        return;
    } else if (config.have && !same && config.inPart && !ResentAtTheEnd(kind.configKey)) {
        if (m_options.split) {
            // Runs before the message is built, so that m_part + 1 names the new part: from index
            // 0 it becomes 1, told as part 2.
            StartPart(tag.offset);
            Change(ChangeCode(kind.configKey), tag.offset,
                   Say(ConfigName(kind.configKey), " changes mid-stream: split here (part ",
                       m_part + 1, ")"));
        } else {
            Change(ChangeCode(kind.configKey), tag.offset,
                   Say(ConfigName(kind.configKey),
                       " changes mid-stream: kept in place (--split starts a new file here)"));
        }
    }
    config.have = true;
    config.inPart = true;
    config.bytes = std::move(kind.config);
    config.typeByte = typeByte;
    // Copied whole, so OnTag can repeat the header in a later part.
    config.tagData.assign(tag.head, tag.head + tag.headSize);
    config.tagData.insert(config.tagData.end(), tag.rest, tag.rest + tag.restSize);
    // ClassifyTag reads the frames that follow with this length size.
    if (kind.configKey == "avc") m_avcLengthSize = AvcLengthSize(config.bytes);
    if (measuring() && stream == Stream::Video && !part().picture) {
        // An AVC sequence header is avc1's sequence start without the Enhanced packet header.
        const std::string_view fourCc = kind.configKey == "avc"
                                            ? std::string_view("avc1")
                                            : std::string_view(kind.configKey).substr(6);
        part().picture = engine::SequenceStartPictureSize(fourCc, config.bytes);
    }
    if (kind.codecId && measuring()) {
        auto& codec = stream == Stream::Video ? part().videoCodec : part().audioCodec;
        if (!codec) codec = kind.codecId;
    }
    // The header's own timestamp is ignored; it stands at the last time written for its stream and
    // does not count as a step.
    Emit(typeByte, SideTimestamp(stream == Stream::Video ? m_video : m_audio), tag, stream, false,
         false);
}

std::int64_t RepairPlanner::FrameTimestamp(StreamState& s, StreamState& other,
                                           const engine::ObservedTag& tag) {
    const auto t = static_cast<std::int64_t>(tag.timestamp);
    const auto threshold = static_cast<std::int64_t>(m_options.jumpMs);
    const bool afterSkip = std::exchange(s.afterSkip, false);
    if (s.haveLast) {
        const std::int64_t step = t - s.lastIn;
        if (afterSkip && step > threshold) {
            // The bytes a resync skipped held this much of the stream: the gap is kept.
            std::string& gap = m_gaps[m_skipBegin];
            gap += Say(gap.empty() ? "" : ", ", s.name, " ", step, " ms");
        } else if (step < 0 || step > threshold) {
            // Both streams jumped at a reconnect: the second follows the first's shift, so
            // that audio and video stay as aligned as they were.
            const bool near =
                other.jump.pending && std::llabs(step - other.jump.rawStep) <= threshold;
            const std::int64_t own = s.lastOut + s.usualStep() - (t + s.shift);
            bool together = near && t + s.shift + other.jump.delta >= s.lastOut;
            if (near && !together) {
                // Under the first's shift this one would step back: both take this one's.
                RaiseJump(other, own - other.jump.delta);
                together = true;
            }
            const std::int64_t delta = together ? other.jump.delta : own;
            s.shift += delta;
            if (together) {
                other.jump.pending = false;
                s.jump = {};
            } else {
                s.jump = {true,
                          step,
                          delta,
                          0,
                          tag.offset,
                          m_changes != nullptr ? m_changes->size() : 0,
                          part().keyFrames.size(),
                          {}};
                if (!measuring()) {
                    // The first walk raised it for the other stream's sake.
                    const auto raised = part().raisedJumps.find(tag.offset);
                    if (raised != part().raisedJumps.end()) {
                        s.jump.delta += raised->second;
                        s.shift += raised->second;
                    }
                }
            }
            const std::string how =
                step < 0 ? Say(s.name, " timestamp goes back from ", s.lastIn, " to ", t, " ms")
                         : Say(s.name, " timestamp jumps by ", step, " ms, from ", s.lastIn, " to ",
                               t, " ms");
            s.jump.how = how;
            Change(step < 0 ? codes::kTimestampBack : codes::kTimestampJump, tag.offset + 4,
                   Say(how, ": shifted by ", delta, " ms from here on",
                       together ? Say(", as the ", other.name, " timestamps were")
                                : Say(" (a step of ", s.usualStep(), " ms)")));
        } else {
            s.steps.push_back(step);
            if (s.steps.size() > kRecentSteps) s.steps.erase(s.steps.begin());
            if (other.jump.pending && ++other.jump.normalSteps >= 3) other.jump.pending = false;
        }
    }
    s.haveLast = true;
    s.lastIn = t;
    s.lastOut = t + s.shift;
    return s.lastOut;
}

void RepairPlanner::RaiseJump(StreamState& first, std::int64_t extra) {
    first.jump.delta += extra;
    first.shift += extra;
    first.lastOut += extra;
    if (!measuring()) return;
    // What the first walk measured of that stream since its jump moves with it.
    PartPlan& p = part();
    p.raisedJumps[first.jump.offset] += extra;
    if (&first == &m_video) {
        p.lastVideo += extra;
        for (std::size_t k = first.jump.keyFrames; k < p.keyFrames.size(); ++k) {
            p.keyFrames[k].timestamp += extra;
        }
    } else {
        p.lastAudio += extra;
    }
    if (m_changes != nullptr && first.jump.change < m_changes->size()) {
        (*m_changes)[first.jump.change].message = Say(
            first.jump.how, ": shifted by ", first.jump.delta, " ms from here on, as the ",
            &first == &m_video ? "audio" : "video", " timestamps were, which would else step back");
    }
}

void RepairPlanner::OnSkipped(std::int64_t begin, std::int64_t, bool found) {
    if (!found) return;
    m_skipBegin = begin;
    m_video.afterSkip = true;
    m_audio.afterSkip = true;
}

// Changes no state. The other stream is found by address, so the argument must be m_video or
// m_audio itself, not a copy.
std::int64_t RepairPlanner::SideTimestamp(const StreamState& stream) const {
    if (stream.haveLast) return stream.lastOut;
    const StreamState& other = &stream == &m_video ? m_audio : m_video;
    return other.haveLast ? other.lastOut : kNoTime;
}

void RepairPlanner::EndPart() {
    if (!measuring()) {
        if (m_partBytes != part().tagBytes) m_diverged = true;
        return;
    }
    // Read before StartPart clears the steps.
    part().videoInterval = m_video.usualStep();
    part().audioInterval = m_audio.usualStep();
}

// EndPart comes first because it works on the part being left. On the measuring walk the list may
// move as it grows, so a PartPlan reference taken earlier must not be used afterwards.
void RepairPlanner::StartPart(std::int64_t offset) {
    EndPart();
    ++m_part;
    if (measuring()) {
        m_parts.emplace_back();
        part().beginOffset = offset;
    } else if (m_part < m_parts.size()) {
        m_sink->BeginPart(m_part);
    } else {
        m_diverged = true;
        // More parts than were measured: staying on the last one keeps part() within the list.
        m_part = m_parts.size() - 1;
    }
    m_partHasMedia = false;
    m_partBytes = 0;
    // A new push starts its own timeline.
    for (StreamState* s : {&m_video, &m_audio}) {
        s->haveLast = false;
        s->shift = 0;
        s->steps.clear();
        s->jump = {};
    }
    // Only inPart is reset. The configuration stays known, so frames are still accepted and OnTag
    // repeats it ahead of them.
    for (auto& [key, config] : m_configs) config.inPart = false;
}

void RepairPlanner::Emit(std::uint8_t typeByte, std::int64_t timestamp,
                         const engine::ObservedTag& tag, Stream stream, bool frame, bool key) {
    EmitBytes(typeByte, timestamp, tag.head, tag.headSize, tag.rest, tag.restSize, stream, frame,
              key);
}

void RepairPlanner::EmitBytes(std::uint8_t typeByte, std::int64_t timestamp,
                              const std::uint8_t* head, std::size_t headSize,
                              const std::uint8_t* rest, std::size_t restSize,
                              std::optional<Stream> stream, bool frame, bool key) {
    const std::uint64_t dataSize = headSize + restSize;
    const std::uint64_t size = flv::kTagOverhead + dataSize;
    PartPlan& p = part();
    if (stream) m_partHasMedia = true;
    if (measuring()) {
        if (stream == Stream::Video) {
            p.hasVideo = true;
            p.videoBytes += dataSize;
        } else if (stream == Stream::Audio) {
            p.hasAudio = true;
            p.audioBytes += dataSize;
        }
        if (frame && stream) {
            const bool video = *stream == Stream::Video;
            std::uint64_t& frames = video ? p.videoFrames : p.audioFrames;
            if (frames++ == 0) {
                (video ? p.firstVideo : p.firstAudio) = timestamp;
                (video ? p.firstVideoOffset : p.firstAudioOffset) = m_tagOffset;
            }
            (video ? p.lastVideo : p.lastAudio) = timestamp;
            if (!p.firstTimestamp || timestamp < *p.firstTimestamp) p.firstTimestamp = timestamp;
        }
        if (key) p.keyFrames.push_back({p.tagBytes, timestamp});
        p.tagBytes += size;
        ++p.emittedTags;
        return;
    }
    // Before the first frame of its part a tag stands at the part's start.
    const std::int64_t in = timestamp == kNoTime ? p.firstTimestamp.value_or(p.base) : timestamp;
    const std::int64_t out = std::clamp<std::int64_t>(in - p.base, 0, 0xFFFFFFFF);
    const auto ts = static_cast<std::uint32_t>(out);
    const std::uint8_t header[11] = {
        typeByte,
        static_cast<std::uint8_t>(dataSize >> 16),
        static_cast<std::uint8_t>(dataSize >> 8),
        static_cast<std::uint8_t>(dataSize),
        static_cast<std::uint8_t>(ts >> 16),
        static_cast<std::uint8_t>(ts >> 8),
        static_cast<std::uint8_t>(ts),
        static_cast<std::uint8_t>(ts >> 24),
        0,
        0,
        0,
    };
    m_sink->Tag(header, head, headSize, rest, restSize);
    m_partBytes += size;
}

void RepairPlanner::OnWalkEnd(engine::WalkEnd, std::int64_t) {
    if (m_parts.empty()) return;
    EndPart();
    if (m_changes == nullptr) return;
    // The counts are final only now, so the messages left empty by Count are filled in here.
    for (auto& [key, tally] : m_tallies) {
        (*m_changes)[tally.finding].message =
            Say(tally.what, ": ", tally.done, " in ", tally.count, " tag(s), the first here");
    }
}

}  // namespace repair
