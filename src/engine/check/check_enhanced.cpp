// The stream check of Enhanced RTMP tags (the extended video and audio tag headers that
// Enhanced RTMP defines): the FourCC that names the codec, the packet type, the
// ModEx prefixes and the multitrack layouts. The tag list shows only the FourCC and packet type
// of these tags; the check names the codecs and sees that each track's sequence start comes
// before its frames.

#include <algorithm>
#include <span>

#include "engine/byte_reader.h"
#include "engine/check/check_codes.h"
#include "engine/check/check_text.h"
#include "engine/check/stream_check.h"
#include "engine/enhanced_fourcc.h"
#include "engine/enhanced_picture_size.h"

namespace engine {

using checktext::Say;

namespace {

// Packet types of the two headers (VideoPacketType, AudioPacketType).
constexpr std::uint32_t kSequenceStart = 0;
constexpr std::uint32_t kCodedFrames = 1;
constexpr std::uint32_t kSequenceEnd = 2;
constexpr std::uint32_t kVideoCodedFramesX = 3;
constexpr std::uint32_t kVideoMetadata = 4;
constexpr std::uint32_t kVideoMpeg2TsSequenceStart = 5;
constexpr std::uint32_t kVideoMultitrack = 6;
constexpr std::uint32_t kAudioMultichannelConfig = 4;
constexpr std::uint32_t kAudioMultitrack = 5;
constexpr std::uint32_t kModEx = 7;

// AvMultitrackType.
constexpr std::uint32_t kOneTrack = 0;
constexpr std::uint32_t kManyTracksManyCodecs = 2;

constexpr std::uint32_t kVideoCommandFrame = 5;
constexpr std::uint32_t kKeyFrame = 1;

struct FourCcName {
    std::string_view fourCc;
    std::string_view name;
};
constexpr FourCcName kVideoFourCcs[] = {
    {"avc1", "H.264/AVC"}, {"hvc1", "HEVC"}, {"vp08", "VP8"}, {"vp09", "VP9"}, {"av01", "AV1"},
};
constexpr FourCcName kAudioFourCcs[] = {
    {"mp4a", "AAC"}, {"Opus", "Opus"}, {"fLaC", "FLAC"},
    {".mp3", "MP3"}, {"ac-3", "AC-3"}, {"ec-3", "E-AC-3"},
};

std::string_view CodecName(bool video, std::string_view fourCc) {
    const auto names = video ? std::span<const FourCcName>(kVideoFourCcs)
                             : std::span<const FourCcName>(kAudioFourCcs);
    for (const FourCcName& entry : names) {
        if (entry.fourCc == fourCc) return entry.name;
    }
    return {};
}

// The FourCC as text, with bytes outside printable ASCII as '?'.
std::string FourCcText(const std::uint8_t* bytes) {
    std::string text(4, '?');
    for (int i = 0; i < 4; ++i) {
        if (bytes[i] >= 0x20 && bytes[i] < 0x7F)
            text[static_cast<std::size_t>(i)] = static_cast<char>(bytes[i]);
    }
    return text;
}

const char* MultitrackText(std::uint32_t type) {
    switch (type) {
        case kOneTrack:
            return "one track";
        case 1:
            return "many tracks of one codec";
        case kManyTracksManyCodecs:
            return "many tracks of many codecs";
        default:
            return "an unknown track layout";
    }
}

// What gives a video FourCC's picture size, in the words of the W702 message: its sequence
// start, or (for VP8 and VP9, whose records hold no size) its first key frame.
const char* SequenceStartSource(std::string_view fourCc) {
    if (fourCc == "avc1") return "the H.264 SPS";
    if (fourCc == "hvc1") return "the HEVC SPS";
    if (fourCc == "av01") return "the AV1 sequence header";
    return nullptr;
}
const char* KeyFrameSource(std::string_view fourCc) {
    if (fourCc == "vp09") return "the first VP9 key frame";
    if (fourCc == "vp08") return "the first VP8 key frame";
    return nullptr;
}

std::string PictureText(const std::optional<SpsPictureSize>& picture) {
    if (!picture) return "unreadable";
    return Say(picture->width, "x", picture->height);
}

}  // namespace

// A single-track sequence start byte for byte the same as the one before it of the same FourCC
// is a repeat; a changed video one is told by CheckExSequenceStart, with what changed.
void StreamCheck::CompareSequenceStart(const ObservedTag& tag, bool video,
                                       const std::string& fourCc, const ByteReader& reader) {
    const std::vector<std::uint8_t> payload(reader.current(),
                                            reader.current() + reader.remaining());
    const std::pair<bool, std::string> key{video, fourCc};
    const auto before = m_exStarts.find(key);
    if (before != m_exStarts.end() && before->second == payload) {
        CountRepeat(m_exRepeats[key], codes::kExConfigRepeated, tag,
                    Say(fourCc, " sequence start"));
    }
    m_exStarts[key] = payload;
}

// The header before the first track: the frame type, the packet type after any ModEx prefixes,
// the multitrack layout and the FourCC.
struct StreamCheck::ExHeader {
    std::uint32_t frameType = 0;
    std::uint32_t packetType = 0;
    bool multitrack = false;
    std::uint32_t multitrackType = kOneTrack;
    const std::uint8_t* fourCc = nullptr;
    // A command frame carries a command byte and no body.
    bool command = false;
};

void StreamCheck::CheckEnhanced(const ObservedTag& tag, bool video, bool& config) {
    m_scratch.resize(tag.dataSize);
    std::copy(tag.head, tag.head + tag.headSize, m_scratch.begin());
    std::copy(tag.rest, tag.rest + tag.restSize,
              m_scratch.begin() + static_cast<std::ptrdiff_t>(tag.headSize));
    ByteReader reader(m_scratch.data(), m_scratch.size());
    ExHeader header;
    if (!ReadExHeader(tag, video, reader, header)) return ExCut(tag, video, reader);
    if (header.command) return;

    const std::uint32_t packetType = header.packetType;
    const bool known = video ? packetType <= kVideoMultitrack - 1 && packetType != kModEx
                             : packetType <= kAudioMultichannelConfig && packetType != 3;
    if (!known) {
        Add(codes::kExUnknown, tag.offset + 11, tag.row,
            Say("Enhanced RTMP ", video ? "video" : "audio", " packet type ", packetType,
                " is unknown"));
        return;
    }
    const bool start =
        packetType == kSequenceStart || (video && packetType == kVideoMpeg2TsSequenceStart);
    const bool frames = packetType == kCodedFrames || (video && packetType == kVideoCodedFramesX);
    config = start || packetType == kSequenceEnd || packetType == kVideoMetadata ||
             (!video && packetType == kAudioMultichannelConfig);
    if (video) {
        const bool keyFrame = !config && frames && header.frameType == kKeyFrame;
        if (keyFrame) AddKeyFrame(tag);
        if (packetType == kVideoMetadata) {
            m_videoMetadataTag.emplace(tag.offset, tag.timestamp);
        } else {
            m_videoMetadataTag.reset();
        }
    }
    CheckExTracks(tag, video, header, {start, frames, config}, reader);
}

// False when the tag ends inside the header.
bool StreamCheck::ReadExHeader(const ObservedTag& tag, bool video, ByteReader& reader,
                               ExHeader& header) {
    std::uint8_t first = 0;
    reader.u8(first);
    header.frameType = (first >> 4) & 0x07;
    header.packetType = first & 0x0F;
    if (!SkipModExPrefixes(reader, header.packetType)) return false;
    if (video && header.frameType == kVideoCommandFrame && header.packetType != kVideoMetadata) {
        header.command = true;
        return true;
    }
    if (header.packetType != (video ? kVideoMultitrack : kAudioMultitrack))
        return reader.bytes(4, header.fourCc);
    std::uint8_t layout = 0;
    if (!reader.u8(layout)) return false;
    header.multitrack = true;
    header.multitrackType = layout >> 4;
    header.packetType = layout & 0x0F;
    if (!m_multitrackNamed[video ? 1 : 0]) {
        m_multitrackNamed[video ? 1 : 0] = true;
        Add(codes::kExMultitrack, tag.offset + 11, tag.row,
            Say("Enhanced RTMP multitrack ", video ? "video" : "audio", ": ",
                MultitrackText(header.multitrackType)));
    }
    return header.multitrackType == kManyTracksManyCodecs || reader.bytes(4, header.fourCc);
}

void StreamCheck::ExCut(const ObservedTag& tag, bool video, const ByteReader& reader) {
    Add(codes::kExCut, tag.offset + 11 + static_cast<std::int64_t>(reader.position()), tag.row,
        Say("Enhanced RTMP ", video ? "video" : "audio", " header cut short at byte ",
            reader.position(), " of DataSize ", tag.dataSize));
}

// One pass per track: a single body, or (track id, [FourCC], [size], body) after each other.
void StreamCheck::CheckExTracks(const ObservedTag& tag, bool video, const ExHeader& header,
                                ExPacket packet, ByteReader& reader) {
    const char* kind = video ? "video" : "audio";
    const CheckCode& named = video ? codes::kExVideo : codes::kExAudio;
    const std::uint8_t* fourCc = header.fourCc;
    for (;;) {
        std::uint8_t trackId = 0;
        std::uint32_t trackSize = 0;
        if (header.multitrack) {
            if (header.multitrackType == kManyTracksManyCodecs && !reader.bytes(4, fourCc))
                return ExCut(tag, video, reader);
            if (!reader.u8(trackId)) return ExCut(tag, video, reader);
            if (header.multitrackType != kOneTrack && !reader.u24(trackSize))
                return ExCut(tag, video, reader);
        }
        const std::string fourCcText = FourCcText(fourCc);
        const std::pair<bool, std::string> codecKey{video, fourCcText};
        if (!m_exNamed[codecKey]) {
            m_exNamed[codecKey] = true;
            const std::string_view name = CodecName(video, fourCcText);
            if (name.empty()) {
                Add(codes::kExUnknown, tag.offset + 11, tag.row,
                    Say("Enhanced RTMP ", kind, " FourCC '", fourCcText, "' is unknown"));
            } else {
                Add(named, tag.offset + 11, tag.row,
                    Say("Enhanced RTMP ", kind, ": FourCC ", fourCcText, " (", name, ")"));
            }
        }
        if (packet.start && !header.multitrack)
            CompareSequenceStart(tag, video, fourCcText, reader);
        EarlyFrames& early = m_exEarly[{video, Say(fourCcText, "/", trackId)}];
        if (packet.start) early.configSeen = true;
        if (packet.frames && !early.configSeen) {
            CountEarly(early, codes::kExBeforeStart, tag,
                       Say(fourCcText, " frame before the first ", fourCcText, " sequence start"));
        }
        const bool wholeTag = !header.multitrack || header.multitrackType == kOneTrack;
        const std::size_t bodySize = wholeTag ? reader.remaining() : trackSize;
        if (bodySize > reader.remaining()) return ExCut(tag, video, reader);
        const std::span<const std::uint8_t> body(reader.current(), bodySize);
        CountTrack(video, trackId, wholeTag ? tag.dataSize : trackSize, tag, packet.config);
        if (packet.start && video) CheckExSequenceStart(tag, fourCcText, trackId, body);
        if (video && packet.frames && header.frameType == kKeyFrame)
            CheckExKeyFrame(fourCcText, trackId, body);
        if (wholeTag) return;
        if (!reader.skip(trackSize)) return ExCut(tag, video, reader);
        if (reader.atEnd()) return;
    }
}

// Video only: an audio encoder may send its configuration again with totals it knows only at
// the end (FFmpeg's FLAC encoder, STREAMINFO with the sample count and MD5), which is no change
// of the stream.
void StreamCheck::CheckExSequenceStart(const ObservedTag& tag, const std::string& fourCc,
                                       std::uint8_t track, std::span<const std::uint8_t> body) {
    ExConfig config;
    config.bytes.assign(body.begin(), body.end());
    config.picture = SequenceStartPictureSize(fourCc, body);
    const char* source = SequenceStartSource(fourCc);
    if (track == 0 && source != nullptr) FirstPicture(config.picture, source);
    auto [known, first] = m_exConfigs.try_emplace({track, fourCc});
    if (!first) {
        const ExConfig& before = known->second;
        std::string changes;
        auto change = [&](const std::string& text) {
            changes += changes.empty() ? "" : ", ";
            changes += text;
        };
        const auto profileBefore = SequenceStartProfileLevel(fourCc, before.bytes);
        const auto profileNow = SequenceStartProfileLevel(fourCc, body);
        if (profileBefore && profileNow) {
            if (profileBefore->profile != profileNow->profile)
                change(Say("profile ", profileBefore->profile, " to ", profileNow->profile));
            if (profileBefore->level != profileNow->level)
                change(Say("level ", profileBefore->level, " to ", profileNow->level));
        }
        if (before.picture != config.picture) {
            change(
                Say("picture ", PictureText(before.picture), " to ", PictureText(config.picture)));
        }
        if (changes.empty() && before.bytes != config.bytes) change("the record's other bytes");
        if (!changes.empty()) {
            Add(codes::kExConfigChange, tag.offset, tag.row,
                Say(fourCc, " sequence start of video track ", track,
                    " changes mid-stream: ", changes));
        }
    }
    known->second = std::move(config);
}

void StreamCheck::CheckExKeyFrame(const std::string& fourCc, std::uint8_t track,
                                  std::span<const std::uint8_t> frame) {
    const char* source = KeyFrameSource(fourCc);
    if (track != 0 || source == nullptr || m_firstPictureTaken) return;
    FirstPicture(KeyFramePictureSize(fourCc, frame), source);
}

}  // namespace engine
