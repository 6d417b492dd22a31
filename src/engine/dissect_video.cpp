// VIDEODATA (FLV 10.1, E.4.3): the legacy header and the headers of the legacy codecs, or the
// Enhanced RTMP header.

#include "engine/dissect_names.h"
#include "engine/dissect_parts.h"

namespace engine::dissect {
namespace {

constexpr std::uint32_t kSorensonH263 = 2;
constexpr std::uint32_t kScreenVideo = 3;
constexpr std::uint32_t kVp6 = 4;
constexpr std::uint32_t kVp6Alpha = 5;
constexpr std::uint32_t kScreenVideo2 = 6;
constexpr std::uint32_t kAvc = 7;
constexpr std::uint32_t kCommandFrame = 5;

void AvcVideoPacket(FieldReader& r, DissectContext& context) {
    const std::optional<std::uint32_t> packetType = r.Uint("AVCPacketType", 1, AvcPacketTypeText);
    if (!packetType || !r.Sint24("CompositionTime")) return;
    if (*packetType == 0) {
        FieldReader::Group record = r.RestStructure("AVCDecoderConfigurationRecord");
        AvcDecoderConfigurationRecord(record.reader, context);
    } else if (*packetType == 1) {
        AvcNalUnits(r, context);
    } else if (!r.atEnd()) {
        r.Raw("Data", r.remaining());
    }
}

}  // namespace

void VideoData(FieldReader& r, DissectContext& context) {
    if (r.atEnd()) {
        r.sink().Cut("FrameType", r.fileOffset(), 0);
        return;
    }
    const bool enhanced = (r.rest()[0] & 0x80) != 0;
    BitFieldReader flags = Bits(r, 1);
    if (enhanced) {
        flags.Flag("IsExHeader");
        const std::optional<std::uint32_t> frameType = flags.Bits("FrameType", 3, FrameTypeText);
        const std::optional<std::uint32_t> packetType =
            flags.Bits("PacketType", 4, VideoPacketTypeText);
        if (frameType && packetType) EnhancedVideo(r, *frameType, *packetType, context);
        return;
    }
    const std::optional<std::uint32_t> frameType = flags.Bits("FrameType", 4, FrameTypeText);
    const std::optional<std::uint32_t> codecId = flags.Bits("CodecID", 4, CodecIdText);
    if (!frameType || !codecId) return;
    // A video info/command frame holds one byte of command instead of a picture.
    if (*frameType == kCommandFrame && *codecId != kAvc) {
        r.Uint("VideoCommand", 1, VideoCommandText);
        return;
    }
    switch (*codecId) {
        case kAvc:
            AvcVideoPacket(r, context);
            return;
        case kSorensonH263: {
            FieldReader::Group packet = r.RestStructure("H263VIDEOPACKET");
            H263PictureHeader(packet.reader);
            return;
        }
        case kScreenVideo:
        case kScreenVideo2: {
            FieldReader::Group packet = r.RestStructure(
                *codecId == kScreenVideo ? "SCREENVIDEOPACKET" : "SCREENV2VIDEOPACKET");
            ScreenVideoHeader(packet.reader);
            return;
        }
        case kVp6:
        case kVp6Alpha: {
            BitFieldReader adjustment = Bits(r, 1);
            adjustment.Bits("HorizontalAdjustment", 4);
            adjustment.Bits("VerticalAdjustment", 4);
            if (*codecId == kVp6Alpha && !r.Uint("OffsetToAlpha", 3)) return;
            FieldReader::Group frame = r.RestStructure("VP6 frame");
            Vp6FrameHeader(frame.reader);
            return;
        }
        default:
            if (!r.atEnd()) r.Raw("VideoData", r.remaining());
            return;
    }
}

// The picture header of Sorenson H.263 (FLV 10.1, E.4.3.3) as far as the picture size and type.
void H263PictureHeader(FieldReader& r) {
    BitFieldReader b = Bits(r, r.remaining());
    b.Bits("PictureStartCode", 17);
    b.Bits("Version", 5);
    b.Bits("TemporalReference", 8);
    const std::optional<std::uint32_t> size = b.Bits("PictureSize", 3, H263PictureSizeText);
    if (!size) return;
    if (*size == 0 || *size == 1) {
        const int bits = *size == 0 ? 8 : 16;
        b.Bits("CustomWidth", bits);
        b.Bits("CustomHeight", bits);
    }
    b.Bits("PictureType", 2, H263PictureTypeText);
    b.Flag("DeblockingFlag");
    b.Bits("Quantizer", 5);
}

// The block and image sizes of Screen Video (E.4.3.4, E.4.3.5).
void ScreenVideoHeader(FieldReader& r) {
    BitFieldReader b = Bits(r, 4);
    b.Bits("BlockWidth", 4);
    b.Bits("ImageWidth", 12);
    b.Bits("BlockHeight", 4);
    b.Bits("ImageHeight", 12);
}

// The frame header of VP6 (as FFmpeg's vp6 decoder reads it): frame mode and quantizer, then
// for an intra frame the version and the macroblock rows and columns it codes and displays.
void Vp6FrameHeader(FieldReader& r) {
    BitFieldReader b = Bits(r, r.remaining());
    const std::optional<std::uint32_t> mode = b.Bits("FrameMode", 1);
    b.Bits("Qp", 6);
    const std::optional<bool> separated = b.Flag("Marker");
    if (!mode || !separated || *mode != 0) return;
    b.Bits("Version", 5);
    const std::optional<std::uint32_t> version2 = b.Bits("Version2", 2);
    b.Flag("Interlace");
    if (!version2) return;
    if (*separated || *version2 == 0) b.Bits("SecondPartitionOffset", 16);
    b.Bits("MacroblockRows", 8);
    b.Bits("MacroblockColumns", 8);
    b.Bits("DisplayRows", 8);
    b.Bits("DisplayColumns", 8);
}

}  // namespace engine::dissect
