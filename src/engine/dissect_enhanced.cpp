// Enhanced RTMP (v2): the ModEx prefixes, the multitrack layouts and the FourCC before each
// track's body, and the body of each codec's packet types.

#include <algorithm>
#include <string>

#include "engine/dissect_names.h"
#include "engine/dissect_parts.h"

namespace engine::dissect {
namespace {

constexpr std::uint32_t kModEx = 7;
constexpr std::uint32_t kVideoMultitrack = 6;
constexpr std::uint32_t kAudioMultitrack = 5;
constexpr std::uint32_t kVideoMetadata = 4;
constexpr std::uint32_t kCommandFrame = 5;
constexpr std::uint32_t kSequenceStart = 0;
constexpr std::uint32_t kCodedFrames = 1;
constexpr std::uint32_t kCodedFramesX = 3;
constexpr std::uint32_t kMultichannelConfig = 4;
constexpr std::uint32_t kOneTrack = 0;
constexpr std::uint32_t kManyTracksManyCodecs = 2;

void VideoBody(FieldReader& r, const std::string& fourCc, std::uint32_t packetType,
               DissectContext& context) {
    const bool avc = fourCc == "avc1";
    const bool hevc = fourCc == "hvc1";
    if (packetType == kSequenceStart) {
        if (avc) {
            {
                FieldReader::Group g = r.RestStructure("AVCDecoderConfigurationRecord");
                AvcDecoderConfigurationRecord(g.reader, context);
            }
        } else if (hevc) {
            {
                FieldReader::Group g = r.RestStructure("HEVCDecoderConfigurationRecord");
                HevcDecoderConfigurationRecord(g.reader, context);
            }
        } else if (fourCc == "av01") {
            {
                FieldReader::Group g = r.RestStructure("AV1CodecConfigurationRecord");
                Av1CodecConfigurationRecord(g.reader);
            }
        } else if (fourCc == "vp09" || fourCc == "vp08") {
            {
                FieldReader::Group g = r.RestStructure("VPCodecConfigurationRecord");
                VpCodecConfigurationRecord(g.reader);
            }
        } else if (!r.atEnd()) {
            r.Raw("SequenceStart", r.remaining());
        }
        return;
    }
    if (packetType == kVideoMetadata) {
        ScriptData(r);
        return;
    }
    if (packetType != kCodedFrames && packetType != kCodedFramesX) {
        if (!r.atEnd()) r.Raw("Data", r.remaining());
        return;
    }
    // Only AVC and HEVC CodedFrames carry a CompositionTime; CodedFramesX is the same without.
    if ((avc || hevc) && packetType == kCodedFrames && !r.Sint24("CompositionTime")) return;
    if (avc) {
        AvcNalUnits(r, context);
    } else if (hevc) {
        HevcNalUnits(r, context);
    } else if (fourCc == "av01") {
        Av1Obus(r);
    } else if (!r.atEnd()) {
        r.Raw("Data", r.remaining(), "coded frame");
    }
}

void AudioBody(FieldReader& r, const std::string& fourCc, std::uint32_t packetType) {
    if (packetType == kSequenceStart) {
        if (fourCc == "mp4a") {
            {
                FieldReader::Group g = r.RestStructure("AudioSpecificConfig");
                AudioSpecificConfig(g.reader);
            }
        } else if (fourCc == "Opus") {
            {
                FieldReader::Group g = r.RestStructure("OpusHead");
                OpusHead(g.reader);
            }
        } else if (fourCc == "fLaC") {
            {
                FieldReader::Group g = r.RestStructure("FLACConfig");
                FlacConfig(g.reader);
            }
        } else if (!r.atEnd()) {
            r.Raw("SequenceStart", r.remaining());
        }
        return;
    }
    if (packetType == kMultichannelConfig) {
        const std::optional<std::uint32_t> order = r.Uint("AudioChannelOrder", 1);
        const std::optional<std::uint32_t> count = r.Uint("ChannelCount", 1);
        if (!order || !count) return;
        if (*order == 1) r.Uint("AudioChannelFlags", 4);
        if (*order == 2) r.Raw("AudioChannelMapping", *count);
        return;
    }
    if (packetType == kCodedFrames && (fourCc == "ac-3" || fourCc == "ec-3")) {
        {
            FieldReader::Group g = r.RestStructure("syncframe");
            Ac3SyncFrame(g.reader);
        }
        return;
    }
    if (!r.atEnd()) r.Raw("Data", r.remaining(), packetType == kCodedFrames ? "coded frame" : "");
}

// The tracks after the first byte and the ModEx prefixes: one FourCC and body, or a multitrack
// layout and its tracks.
template <class Body>
void Tracks(FieldReader& r, std::uint32_t packetType, std::uint32_t multitrack, Body body) {
    if (packetType != multitrack) {
        const std::optional<std::string> fourCc = r.Chars("FourCC", 4);
        if (fourCc) body(r, *fourCc, packetType);
        return;
    }
    BitFieldReader layout = Bits(r, 1);
    const std::optional<std::uint32_t> type =
        layout.Bits("AvMultitrackType", 4, MultitrackTypeText);
    const std::optional<std::uint32_t> trackPacketType =
        layout.Bits("PacketType", 4,
                    multitrack == kVideoMultitrack ? VideoPacketTypeText : AudioPacketTypeText);
    if (!type || !trackPacketType) return;
    std::optional<std::string> fourCc;
    if (*type != kManyTracksManyCodecs && !(fourCc = r.Chars("FourCC", 4))) return;
    while (!r.atEnd() && !r.ended()) {
        // Each track as one structure: its FourCC (with many codecs), TrackId, size and body.
        std::optional<std::string> trackFourCc = fourCc;
        std::uint32_t size = 0;
        std::size_t headerSize = 1;
        const std::span<const std::uint8_t> rest = r.rest();
        if (*type == kManyTracksManyCodecs) headerSize += 4;
        if (*type != kOneTrack) headerSize += 3;
        if (rest.size() < headerSize) {
            r.sink().Cut("Track", r.fileOffset(), r.remaining());
            return;
        }
        if (*type != kOneTrack) {
            size = ReadBE24(rest.data() + headerSize - 3);
        } else {
            size = static_cast<std::uint32_t>(rest.size() - headerSize);
        }
        std::optional<FieldReader::Group> track =
            r.Structure("Track", std::min<std::size_t>(headerSize + size, r.remaining()));
        if (!track) return;
        FieldReader& t = track->reader;
        if (*type == kManyTracksManyCodecs) trackFourCc = t.Chars("FourCC", 4);
        const std::optional<std::uint32_t> trackId = t.Uint("TrackId", 1);
        if (*type != kOneTrack) t.Uint("SizeOfTrack", 3);
        if (!trackFourCc || !trackId) return;
        track->field->value = std::int64_t{*trackId};
        if (headerSize + size > rest.size()) {
            t.sink().Cut("TrackBody", t.fileOffset(), t.remaining());
            return;
        }
        body(t, *trackFourCc, *trackPacketType);
        if (*type == kOneTrack) return;
    }
}

}  // namespace

bool ModExPrefixes(FieldReader& r, std::uint32_t& packetType, bool video) {
    while (packetType == kModEx) {
        std::optional<std::uint32_t> size = r.Uint("ModExDataSize", 1);
        if (!size) return false;
        *size += 1;
        // 256 escapes to a 16-bit size.
        if (*size == 256) {
            size = r.Uint("ModExDataSize", 2);
            if (!size) return false;
            *size += 1;
        }
        std::optional<FieldReader::Group> data = r.Structure("ModExData", *size);
        if (!data) return false;
        // TimestampOffsetNano (ModExType 0 in the byte after the data): nanoseconds added to the
        // tag's millisecond timestamp.
        if (*size >= 3 && !r.atEnd() && (r.rest()[0] >> 4) == 0) {
            data->reader.Uint("TimestampOffsetNano", 3);
        }
        BitFieldReader next = Bits(r, 1);
        const std::optional<std::uint32_t> type = next.Bits("ModExType", 4, ModExTypeText);
        const std::optional<std::uint32_t> nextType =
            next.Bits("PacketType", 4, video ? VideoPacketTypeText : AudioPacketTypeText);
        if (!type || !nextType) return false;
        packetType = *nextType;
    }
    return true;
}

void EnhancedVideo(FieldReader& r, std::uint32_t frameType, std::uint32_t packetType,
                   DissectContext& context) {
    if (!ModExPrefixes(r, packetType, true)) return;
    // A command frame holds a command instead of a FourCC, unless it is metadata.
    if (frameType == kCommandFrame && packetType != kVideoMetadata) {
        r.Uint("VideoCommand", 1, VideoCommandText);
        return;
    }
    Tracks(r, packetType, kVideoMultitrack,
           [&](FieldReader& t, const std::string& fourCc, std::uint32_t type) {
               VideoBody(t, fourCc, type, context);
           });
}

void EnhancedAudio(FieldReader& r, std::uint32_t packetType, DissectContext&) {
    if (!ModExPrefixes(r, packetType, false)) return;
    Tracks(r, packetType, kAudioMultitrack,
           [&](FieldReader& t, const std::string& fourCc, std::uint32_t type) {
               AudioBody(t, fourCc, type);
           });
}

}  // namespace engine::dissect
