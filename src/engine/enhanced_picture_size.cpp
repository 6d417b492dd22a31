#include "engine/enhanced_picture_size.h"

#include "engine/bit_reader.h"
#include "engine/byte_reader.h"

namespace engine {
namespace {

// No codec of these FourCCs codes a picture wider or higher than this.
constexpr std::uint32_t kMaxSide = 65536;

std::optional<SpsPictureSize> Checked(std::uint32_t width, std::uint32_t height, bool failed) {
    if (failed || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return std::nullopt;
    return SpsPictureSize{width, height};
}

// AVCDecoderConfigurationRecord (ISO/IEC 14496-15 5.3.3.1): the first SPS.
std::optional<SpsPictureSize> AvcRecordSize(std::span<const std::uint8_t> record) {
    ByteReader reader(record.data(), record.size());
    std::uint8_t count = 0;
    std::uint32_t size = 0;
    const std::uint8_t* sps = nullptr;
    if (!reader.skip(5) || !reader.u8(count) || (count & 0x1F) == 0 || !reader.u16(size) ||
        !reader.bytes(size, sps)) {
        return std::nullopt;
    }
    return ParseSpsPictureSize(sps, size);
}

// profile_tier_level() of H.265 7.3.3 with profilePresentFlag 1: the general fields (88 bits
// and the level), then what each sub-layer announces.
void SkipProfileTierLevel(BitReader& r, std::uint32_t maxSubLayersMinus1) {
    r.skip(88 + 8);
    bool profilePresent[8] = {};
    bool levelPresent[8] = {};
    for (std::uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        profilePresent[i] = r.bit() != 0;
        levelPresent[i] = r.bit() != 0;
    }
    if (maxSubLayersMinus1 > 0) r.skip(2 * (8 - maxSubLayersMinus1));
    for (std::uint32_t i = 0; i < maxSubLayersMinus1; ++i) {
        if (profilePresent[i]) r.skip(88);
        if (levelPresent[i]) r.skip(8);
    }
}

// seq_parameter_set_rbsp() of H.265 7.3.2.2 up to the conformance window; `nal` with its
// two-byte header.
std::optional<SpsPictureSize> HevcSpsSize(const std::uint8_t* nal, std::size_t size) {
    constexpr unsigned kSpsNut = 33;
    if (size < 3 || ((nal[0] >> 1) & 0x3F) != kSpsNut) return std::nullopt;
    BitReader r(NalPayload(nal + 2, size - 2));
    r.skip(4);  // sps_video_parameter_set_id
    const std::uint32_t maxSubLayersMinus1 = r.bits(3);
    r.skip(1);  // sps_temporal_id_nesting_flag
    if (maxSubLayersMinus1 > 6) return std::nullopt;
    SkipProfileTierLevel(r, maxSubLayersMinus1);
    r.ue();  // sps_seq_parameter_set_id
    const std::uint32_t chromaFormat = r.ue();
    bool separateColourPlanes = false;
    if (chromaFormat == 3) separateColourPlanes = r.bit() != 0;
    const std::uint32_t width = r.ue();
    const std::uint32_t height = r.ue();
    std::uint64_t cropX = 0, cropY = 0;
    if (r.bit() != 0) {  // conformance_window_flag
        // Offsets count in chroma samples (Table 6-1): SubWidthC, SubHeightC.
        const std::uint32_t chroma = separateColourPlanes ? 0 : chromaFormat;
        const std::uint64_t unitX = (chroma == 1 || chroma == 2) ? 2 : 1;
        const std::uint64_t unitY = chroma == 1 ? 2 : 1;
        const std::uint64_t left = r.ue(), right = r.ue(), top = r.ue(), bottom = r.ue();
        cropX = unitX * (left + right);
        cropY = unitY * (top + bottom);
    }
    if (chromaFormat > 3 || cropX >= width || cropY >= height) return std::nullopt;
    return Checked(width - static_cast<std::uint32_t>(cropX),
                   height - static_cast<std::uint32_t>(cropY), r.failed);
}

// HEVCDecoderConfigurationRecord (ISO/IEC 14496-15 8.3.3.1): 22 fixed bytes, then arrays of
// NAL units by type; the first SPS.
std::optional<SpsPictureSize> HevcRecordSize(std::span<const std::uint8_t> record) {
    ByteReader reader(record.data(), record.size());
    std::uint8_t arrays = 0;
    if (!reader.skip(22) || !reader.u8(arrays)) return std::nullopt;
    for (unsigned a = 0; a < arrays; ++a) {
        std::uint8_t type = 0;
        std::uint32_t count = 0;
        if (!reader.u8(type) || !reader.u16(count)) return std::nullopt;
        for (std::uint32_t n = 0; n < count; ++n) {
            std::uint32_t size = 0;
            const std::uint8_t* nal = nullptr;
            if (!reader.u16(size) || !reader.bytes(size, nal)) return std::nullopt;
            if ((type & 0x3F) == 33) return HevcSpsSize(nal, size);
        }
    }
    return std::nullopt;
}

// sequence_header_obu() of the AV1 bitstream (section 5.5) up to max_frame_height_minus_1.
std::optional<SpsPictureSize> Av1SequenceHeaderSize(const std::uint8_t* data, std::size_t size) {
    BitReader r(data, size);
    r.skip(3);  // seq_profile
    r.skip(1);  // still_picture
    const bool reducedStillPictureHeader = r.bit() != 0;
    if (reducedStillPictureHeader) {
        r.skip(5);  // seq_level_idx[0]
    } else {
        // Without timing information there is no decoder model either.
        const bool timingInfo = r.bit() != 0;
        if (timingInfo) {
            r.skip(64);                // num_units_in_display_tick, time_scale
            if (r.bit() != 0) r.ue();  // equal_picture_interval: num_ticks_per_picture_minus_1
        }
        const bool decoderModelInfo = timingInfo && r.bit() != 0;
        std::uint32_t bufferDelayLength = 0;
        if (decoderModelInfo) {
            bufferDelayLength = r.bits(5) + 1;
            r.skip(32 + 5 + 5);  // num_units_in_decoding_tick, two more lengths
        }
        const bool initialDisplayDelay = r.bit() != 0;
        const std::uint32_t operatingPoints = r.bits(5) + 1;
        for (std::uint32_t i = 0; i < operatingPoints && !r.failed; ++i) {
            r.skip(12);                    // operating_point_idc
            if (r.bits(5) > 7) r.skip(1);  // seq_level_idx, seq_tier
            if (decoderModelInfo && r.bit() != 0) r.skip(2 * bufferDelayLength + 1);
            if (initialDisplayDelay && r.bit() != 0) r.skip(4);
        }
    }
    const int widthBits = static_cast<int>(r.bits(4)) + 1;
    const int heightBits = static_cast<int>(r.bits(4)) + 1;
    const std::uint32_t width = r.bits(widthBits) + 1;
    const std::uint32_t height = r.bits(heightBits) + 1;
    return Checked(width, height, r.failed);
}

// AV1CodecConfigurationRecord (AV1 in ISOBMFF 2.3.3): four fixed bytes, then OBUs; the sequence
// header among them.
std::optional<SpsPictureSize> Av1RecordSize(std::span<const std::uint8_t> record) {
    constexpr unsigned kObuSequenceHeader = 1;
    ByteReader reader(record.data(), record.size());
    if (!reader.skip(4)) return std::nullopt;
    while (!reader.atEnd()) {
        std::uint8_t header = 0;
        if (!reader.u8(header)) return std::nullopt;
        const unsigned type = (header >> 3) & 0x0F;
        if ((header & 0x04) != 0 && !reader.skip(1)) return std::nullopt;  // extension
        std::uint64_t size = reader.remaining();
        if ((header & 0x02) != 0 && !Leb128(reader, size)) return std::nullopt;
        const std::uint8_t* payload = nullptr;
        if (size > reader.remaining() || !reader.bytes(size, payload)) return std::nullopt;
        if (type == kObuSequenceHeader) return Av1SequenceHeaderSize(payload, size);
    }
    return std::nullopt;
}

// uncompressed_header() of the VP9 bitstream (section 6.2), for a key frame: the frame
// marker, profile, frame type, sync code, colour config, then frame_size().
std::optional<SpsPictureSize> Vp9KeyFrameSize(std::span<const std::uint8_t> frame) {
    BitReader r(frame.data(), frame.size());
    if (r.bits(2) != 2) return std::nullopt;  // frame_marker
    const std::uint32_t profileLow = r.bit();
    const std::uint32_t profile = (r.bit() << 1) | profileLow;
    if (profile == 3) r.skip(1);
    if (r.bit() != 0) return std::nullopt;  // show_existing_frame
    if (r.bit() != 0) return std::nullopt;  // frame_type: not a key frame
    r.skip(2);                              // show_frame, error_resilient_mode
    if (r.bits(24) != 0x498342) return std::nullopt;
    if (profile >= 2) r.skip(1);  // ten_or_twelve_bit
    constexpr std::uint32_t kRgb = 7;
    if (r.bits(3) != kRgb) {
        r.skip(1);                                    // color_range
        if (profile == 1 || profile == 3) r.skip(3);  // subsampling_x, _y, reserved
    } else if (profile == 1 || profile == 3) {
        r.skip(1);
    }
    const std::uint32_t width = r.bits(16) + 1;
    const std::uint32_t height = r.bits(16) + 1;
    return Checked(width, height, r.failed);
}

// A VP8 key frame (RFC 6386 9.1): the 3-byte frame tag with bit 0 clear, the start code
// 9d 01 2a, then 14-bit width and height with two scaling bits each, little-endian.
std::optional<SpsPictureSize> Vp8KeyFrameSize(std::span<const std::uint8_t> frame) {
    if (frame.size() < 10 || (frame[0] & 0x01) != 0 || frame[3] != 0x9D || frame[4] != 0x01 ||
        frame[5] != 0x2A) {
        return std::nullopt;
    }
    const std::uint32_t width = (frame[6] | (std::uint32_t{frame[7]} << 8)) & 0x3FFF;
    const std::uint32_t height = (frame[8] | (std::uint32_t{frame[9]} << 8)) & 0x3FFF;
    return Checked(width, height, false);
}

}  // namespace

std::optional<SpsPictureSize> SequenceStartPictureSize(std::string_view fourCc,
                                                       std::span<const std::uint8_t> body) {
    if (fourCc == "avc1") return AvcRecordSize(body);
    if (fourCc == "hvc1") return HevcRecordSize(body);
    if (fourCc == "av01") return Av1RecordSize(body);
    return std::nullopt;
}

std::optional<SpsPictureSize> KeyFramePictureSize(std::string_view fourCc,
                                                  std::span<const std::uint8_t> frame) {
    if (fourCc == "vp09") return Vp9KeyFrameSize(frame);
    if (fourCc == "vp08") return Vp8KeyFrameSize(frame);
    return std::nullopt;
}

std::optional<SequenceStartProfile> SequenceStartProfileLevel(std::string_view fourCc,
                                                              std::span<const std::uint8_t> body) {
    // avc1: AVCProfileIndication, AVCLevelIndication. hvc1: general_profile_idc, then
    // general_level_idc at byte 12. av01: seq_profile and seq_level_idx_0 in byte 1. vp09: the
    // full box's version and flags, then profile and level.
    if (fourCc == "avc1" && body.size() >= 4) return SequenceStartProfile{body[1], body[3]};
    if (fourCc == "hvc1" && body.size() >= 13)
        return SequenceStartProfile{body[1] & 0x1Fu, body[12]};
    if (fourCc == "av01" && body.size() >= 2)
        return SequenceStartProfile{static_cast<std::uint32_t>(body[1] >> 5), body[1] & 0x1Fu};
    if (fourCc == "vp09" && body.size() >= 6) return SequenceStartProfile{body[4], body[5]};
    return std::nullopt;
}

}  // namespace engine
