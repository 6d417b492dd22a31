#include "engine/check/stream_check.h"

#include <algorithm>
#include <cstdlib>

#include "engine/byte_reader.h"
#include "engine/check/check_codes.h"
#include "engine/check/check_text.h"
#include "engine/code_tables.h"
#include "engine/flv_format.h"

namespace engine {

using checktext::Hex;
using checktext::HexByte;
using checktext::Say;

std::string_view LevelName(CheckLevel level) {
    switch (level) {
        case CheckLevel::Error:
            return "error";
        case CheckLevel::Warning:
            return "warning";
        case CheckLevel::Info:
            return "info";
    }
    return "info";
}

namespace {

constexpr std::size_t kHeaderWithSize0 = flv::kFileHeaderSize + flv::kPreviousTagSizeSize;
constexpr std::uint8_t kAudioFlag = flv::kHasAudio;
constexpr std::uint8_t kVideoFlag = flv::kHasVideo;

// What W210 counts, in its first copy and with the count.
const char* TagRepeatWhat(bool video) {
    return video ? "video tag (the timestamp and bytes of the one before it)"
                 : "audio tag (the timestamp and bytes of the one before it)";
}

const char* TagTypeWord(int tagType) {
    switch (tagType) {
        case flv::kAudioTag:
            return "audio";
        case flv::kVideoTag:
            return "video";
        case flv::kScriptTag:
            return "script";
        default:
            return "unknown";
    }
}

}  // namespace

std::string UnnamedVideoText(std::uint8_t flags) {
    return Say("video tag of FrameType ", flags >> 4, " and CodecID ", flags & 0x0F,
               ": no table names one of them, so no player can tell what it holds");
}

StreamCheck::StreamCheck(CheckOptions options) : m_options(options) {}

std::size_t StreamCheck::Add(const CheckCode& code, std::int64_t offset, std::int32_t row,
                             std::string message) {
    m_findings.push_back({code.level, code.code, offset, row, std::move(message)});
    return m_findings.size() - 1;
}

StreamCheck StreamCheck::FinishedCopy(WalkEnd walkEnd, std::int64_t endOfData) const {
    StreamCheck copy(*this);
    copy.OnWalkEnd(walkEnd, endOfData);
    copy.LeaveOutFinishedFileClaims();
    return copy;
}

void StreamCheck::LeaveOutFinishedFileClaims() {
    // These hold onMetaData against the whole file: the data rates of the first seconds of a
    // live stream are far from its average, so mid-walk they would be false alarms.
    std::erase_if(m_findings, [](const CheckFinding& f) {
        return f.code == codes::kMetaDuration.code || f.code == codes::kMetaFilesize.code ||
               f.code == codes::kMetaVideoRate.code || f.code == codes::kMetaAudioRate.code;
    });
}

std::size_t StreamCheck::errorCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_findings.begin(), m_findings.end(),
                      [](const CheckFinding& f) { return f.level == CheckLevel::Error; }));
}

std::size_t StreamCheck::warningCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_findings.begin(), m_findings.end(),
                      [](const CheckFinding& f) { return f.level == CheckLevel::Warning; }));
}

void StreamCheck::OnFileHeader(const std::uint8_t* bytes, std::size_t size) {
    if (size < 9) {
        Add(codes::kHeaderCut, 0, kNoRow,
            Say("file header cut short: ", size, " of its 9 bytes are there"));
        return;
    }
    const bool signature = bytes[0] == 'F' && bytes[1] == 'L' && bytes[2] == 'V';
    if (!signature) {
        Add(codes::kSignature, 0, kNoRow,
            Say("signature is ", HexByte(bytes[0]), " ", HexByte(bytes[1]), " ", HexByte(bytes[2]),
                ", not 46 4c 56 (\"FLV\")"));
    }
    const std::uint8_t version = bytes[3];
    if (version != 1) Add(codes::kVersion, 3, kNoRow, Say("version is ", version, ", not 1"));
    m_typeFlags = bytes[4];
    if ((m_typeFlags & ~(kAudioFlag | kVideoFlag)) != 0) {
        Add(codes::kFlagsReserved, 4, kNoRow,
            Say("TypeFlags 0x", HexByte(m_typeFlags), " set reserved bits"));
    }
    const std::uint32_t dataOffset = ReadBE32(bytes + 5);
    const bool offsetBad = version == 1 ? dataOffset != 9 : dataOffset < 9;
    if (offsetBad) {
        Add(codes::kDataOffset, 5, kNoRow,
            Say("DataOffset is ", dataOffset,
                ", not 9: a reader that seeks by it misses the first tag"));
    }
    m_headerRead = signature;
    if (size < kHeaderWithSize0) {
        // The header step ends before PreviousTagSize0 only when the file does, or after a
        // failed test reported above.
        if (signature && !offsetBad) {
            Add(codes::kHeaderCut, 9, kNoRow,
                Say("PreviousTagSize0 cut short: ", size - 9, " of its 4 bytes are there"));
        }
        return;
    }
    const std::uint32_t previousTagSize0 = ReadBE32(bytes + 9);
    if (previousTagSize0 != 0) {
        Add(codes::kPreviousTagSize0, 9, kNoRow,
            Say("PreviousTagSize0 is ", previousTagSize0, ", not 0"));
    }
}

void StreamCheck::OnTag(const ObservedTag& tag) {
    ++m_tags;
    m_timeline.OnTag(tag);
    if (tag.previousTagSize != tag.dataSize + 11) {
        Add(codes::kPreviousTagSize, tag.offset + 11 + tag.dataSize, tag.row,
            Say("PreviousTagSize is ", tag.previousTagSize, ", expected 11 + DataSize ",
                tag.dataSize, " = ", tag.dataSize + 11));
    }
    const std::uint32_t streamId = ReadBE24(tag.header + 8);
    if (streamId != 0) {
        Add(codes::kStreamId, tag.offset + 8, tag.row, Say("StreamID is ", streamId, ", not 0"));
    }
    if ((tag.header[0] & flv::kReservedTagBits) != 0) {
        Add(codes::kTypeReserved, tag.offset, tag.row,
            Say("reserved bits of the tag type byte 0x", HexByte(tag.header[0]), " are set"));
    }
    if ((tag.header[0] & flv::kFilterBit) != 0) {
        Add(codes::kFilter, tag.offset, tag.row,
            "Filter bit set: the tag's data is encrypted or pre-processed, players cannot decode "
            "it");
    }

    bool config = false;
    m_trackCounted = false;
    const bool repeated = m_repeats.Repeats(tag);
    switch (tag.tagType) {
        case flv::kAudioTag:
            CheckAudio(tag, config);
            ++m_audio.tags;
            if (!config) Timestamp(m_audio, tag);
            if (!m_trackCounted) CountTrack(false, 0, tag.dataSize, tag, config);
            break;
        case flv::kVideoTag:
            CheckVideo(tag, config);
            ++m_video.tags;
            if (!config) Timestamp(m_video, tag);
            if (!m_trackCounted) CountTrack(true, 0, tag.dataSize, tag, config);
            break;
        default:
            CheckScript(tag);
            return;
    }
    // A repeated sequence header is I406's, I504's or I608's.
    if (repeated && !config)
        CountRepeat(m_tagRepeats[tag.tagType == flv::kVideoTag ? 1 : 0], codes::kTagRepeated, tag,
                    TagRepeatWhat(tag.tagType == flv::kVideoTag));
    if (!config) Drift(tag);
}

void StreamCheck::CountTrack(bool video, std::uint8_t track, std::uint64_t bytes,
                             const ObservedTag& tag, bool config) {
    m_trackCounted = true;
    TrackTimes& times = m_tracks[{video, track}];
    times.bytes += bytes;
    if (config) return;
    ++times.frames;
    if (!times.seen) {
        times.seen = true;
        times.first = tag.timestamp;
    }
    times.last = std::max(times.last, tag.timestamp);
}

void StreamCheck::AddKeyFrame(const ObservedTag& tag) {
    KeyFrame key{tag.offset, -1, tag.timestamp};
    if (m_videoMetadataTag && m_videoMetadataTag->second == tag.timestamp)
        key.lead = m_videoMetadataTag->first;
    m_keyFrames.push_back(key);
}

void StreamCheck::FirstPicture(const std::optional<SpsPictureSize>& picture, const char* source) {
    if (m_firstPictureTaken) return;
    m_firstPictureTaken = true;
    m_firstPicture = picture;
    m_firstPictureSource = source;
}

void StreamCheck::Timestamp(StreamTimes& stream, const ObservedTag& tag) {
    const std::uint32_t ts = tag.timestamp;
    if (!stream.seen) {
        stream.seen = true;
        stream.first = stream.last = ts;
        if (ts > m_options.jumpThresholdMs) {
            Add(codes::kFirstTimestamp, tag.offset + 4, tag.row,
                Say("first ", stream.name, " timestamp is ", ts, " ms, far from 0 (threshold ",
                    m_options.jumpThresholdMs, " ms)"));
        }
        return;
    }
    if (ts < stream.last) {
        Add(codes::kTimestampBack, tag.offset + 4, tag.row,
            Say(stream.name, " timestamp goes back from ", stream.last, " to ", ts, " ms"));
    } else if (ts - stream.last > m_options.jumpThresholdMs) {
        Add(codes::kTimestampJump, tag.offset + 4, tag.row,
            Say(stream.name, " timestamp jumps by ", ts - stream.last, " ms, from ", stream.last,
                " to ", ts, " ms (threshold ", m_options.jumpThresholdMs, " ms)"));
    }
    stream.last = ts;
}

void StreamCheck::Drift(const ObservedTag& tag) {
    if (!m_audio.seen || !m_video.seen) return;
    const std::int64_t apart = std::llabs(static_cast<std::int64_t>(m_audio.last) -
                                          static_cast<std::int64_t>(m_video.last));
    if (apart <= m_options.jumpThresholdMs) {
        m_drifting = false;
        // A drift that lasts ends once the streams are well together again, not at every tag
        // that brings them just within the threshold.
        if (apart <= m_options.jumpThresholdMs / 2) EndDrift();
        return;
    }
    const std::uint32_t newest = std::max(m_audio.last, m_video.last);
    if (m_driftEpisode) {
        m_driftEpisode->newest = std::max(m_driftEpisode->newest, newest);
        m_driftEpisode->largest = std::max(m_driftEpisode->largest, apart);
    } else {
        m_driftEpisode = DriftEpisode{tag.offset + 4, tag.row, newest,
                                      newest,         apart,   m_audio.last > m_video.last};
    }
    // One finding for each time the streams come apart, not one per tag while they are.
    if (m_drifting) return;
    m_drifting = true;
    Add(codes::kDrift, tag.offset + 4, tag.row,
        Say("audio and video drift apart: audio at ", m_audio.last, " ms, video at ", m_video.last,
            " ms (", apart, " ms apart, threshold ", m_options.jumpThresholdMs, " ms)"));
}

void StreamCheck::OnTagFault(std::int64_t offset, const std::uint8_t* header, TagFault fault,
                             std::int64_t endOfData) {
    const int tagType = header[0] & flv::kTagTypeMask;
    const std::uint32_t dataSize = ReadBE24(header + 1);
    switch (fault) {
        case TagFault::UnknownType:
            Add(codes::kUnknownType, offset, kNoRow,
                Say("unknown tag type ", tagType, " (type byte 0x", HexByte(header[0]),
                    "): the tag cannot be read"));
            return;
        case TagFault::TooSmall:
            Add(codes::kTagTooSmall, offset, kNoRow,
                Say(TagTypeWord(tagType), " tag with DataSize ", dataSize,
                    ", too small for its own header fields"));
            return;
        case TagFault::CutShort:
            Add(codes::kTagCut, offset, kNoRow,
                Say(TagTypeWord(tagType), " tag of DataSize ", dataSize,
                    " cut by the end of the file: ", endOfData - offset, " of its ",
                    std::uint64_t{dataSize} + 15, " bytes are there"));
            return;
    }
}

void StreamCheck::OnTrailingBytes(std::int64_t offset, std::size_t count) {
    Add(codes::kTrailingBytes, offset, kNoRow,
        Say(count, count == 1 ? " byte" : " bytes",
            " after the last tag, too few for a tag header"));
}

void StreamCheck::OnSkipped(std::int64_t begin, std::int64_t end, bool found) {
    if (found) {
        Add(codes::kSkipped, begin, kNoRow,
            Say("resync: ", end - begin, " bytes skipped, from ", Hex(begin),
                " to the next tag at ", Hex(end)));
    } else {
        Add(codes::kSkipped, begin, kNoRow,
            Say("resync: no tag stands after the one that failed; its ", end - begin,
                " bytes to the end of the file are skipped"));
    }
}

// The first copy of a counted finding is what a follow shows at once: it says what it counts,
// and the end of the walk writes the count in.
void StreamCheck::CountEarly(EarlyFrames& early, const CheckCode& code, const ObservedTag& tag,
                             const std::string& what) {
    if (early.count++ == 0)
        early.finding = Add(code, tag.offset, tag.row, Say(what, " (so far 1)"));
}

void StreamCheck::FinishEarly(const EarlyFrames& early, const std::string& what) {
    if (early.count == 0) return;
    // "3 AVC frames before ...": the noun is the first word of `what`, made plural.
    const std::size_t blank = what.find(' ', what.find(' ') + 1);
    std::string noun = what.substr(0, blank);
    if (early.count != 1) noun += "s";
    m_findings[early.finding].message = Say(early.count, " ", noun, what.substr(blank));
}

void StreamCheck::CountRepeat(EarlyFrames& repeats, const CheckCode& code, const ObservedTag& tag,
                              const std::string& what) {
    if (repeats.count++ == 0) {
        repeats.finding =
            Add(code, tag.offset, tag.row, Say(what, " repeated unchanged (so far 1)"));
    }
}

void StreamCheck::FinishRepeat(const EarlyFrames& repeats, const std::string& what) {
    if (repeats.count == 0) return;
    m_findings[repeats.finding].message =
        Say(what, " repeated unchanged ", repeats.count, " time(s), the first here");
}

void StreamCheck::OnWalkEnd(WalkEnd walkEnd, std::int64_t endOfData) {
    FinishRepeat(m_avcRepeats, "AVC sequence header");
    FinishRepeat(m_aacRepeats, "AudioSpecificConfig");
    FinishRepeat(m_metaRepeats, "onMetaData");
    FinishRepeat(m_tagRepeats[0], TagRepeatWhat(false));
    FinishRepeat(m_tagRepeats[1], TagRepeatWhat(true));
    if (m_unnamedVideo.count > 0) {
        m_findings[m_unnamedVideo.finding].message =
            Say(UnnamedVideoText(m_unnamedFlags), "; ", m_unnamedVideo.count,
                " such tag(s), the first here");
    }
    for (const auto& [key, repeats] : m_exRepeats) {
        FinishRepeat(repeats, Say(key.second, " sequence start"));
    }
    FinishEarly(m_avcEarly, "AVC frame before the first AVC sequence header");
    FinishEarly(m_aacEarly, "AAC frame before the first AudioSpecificConfig");
    for (const auto& [key, early] : m_exEarly) {
        const std::string fourCc = key.second.substr(0, key.second.find('/'));
        FinishEarly(early, Say(fourCc, " frame before the first ", fourCc, " sequence start"));
    }
    if (walkEnd == WalkEnd::TagLimit) {
        // What the file as a whole must show cannot be told from part of it.
        Add(codes::kPartialWalk, endOfData, kNoRow,
            Say("the walk stopped after 5000 audio and video tags: the check covers the first ",
                m_tags, " tags only"));
    } else {
        if (m_headerRead) {
            const bool audioFlag = (m_typeFlags & kAudioFlag) != 0;
            const bool videoFlag = (m_typeFlags & kVideoFlag) != 0;
            if (audioFlag && m_audio.tags == 0) {
                Add(codes::kAudioFlag, 4, kNoRow,
                    "TypeFlags announce audio, but the file has no audio tag");
            } else if (!audioFlag && m_audio.tags > 0) {
                Add(codes::kAudioFlag, 4, kNoRow,
                    Say("TypeFlags do not announce audio, but the file has ", m_audio.tags,
                        " audio tags"));
            }
            if (videoFlag && m_video.tags == 0) {
                Add(codes::kVideoFlag, 4, kNoRow,
                    "TypeFlags announce video, but the file has no video tag");
            } else if (!videoFlag && m_video.tags > 0) {
                Add(codes::kVideoFlag, 4, kNoRow,
                    Say("TypeFlags do not announce video, but the file has ", m_video.tags,
                        " video tags"));
            }
        }
        CompareMetaData(endOfData);
    }
    EndDrift();
    CheckTimeline();
    std::stable_sort(
        m_findings.begin(), m_findings.end(),
        [](const CheckFinding& a, const CheckFinding& b) { return a.offset < b.offset; });
}

}  // namespace engine
