#include "engine/legacy_picture_size.h"

#include <algorithm>

#include "engine/bit_reader.h"
#include "engine/flv_format.h"

namespace engine {
namespace {

constexpr unsigned kSorensonH263 = flv::kCodecSorensonH263;
constexpr unsigned kScreenVideo = flv::kCodecScreenVideo;
constexpr unsigned kVp6 = flv::kCodecVp6;
constexpr unsigned kVp6Alpha = flv::kCodecVp6Alpha;
constexpr unsigned kScreenVideo2 = flv::kCodecScreenVideo2;

// Every size field lies in the first few bytes; the bit reader copies what it is given.
constexpr std::size_t kHeaderBytes = 16;

std::optional<SpsPictureSize> Checked(std::uint32_t width, std::uint32_t height, bool failed) {
    if (failed || width == 0 || height == 0) return std::nullopt;
    return SpsPictureSize{width, height};
}

BitReader Header(std::span<const std::uint8_t> bytes) {
    return BitReader(bytes.data(), std::min(bytes.size(), kHeaderBytes));
}

// H263VIDEOPACKET: PictureStartCode UB[17] (1), Version UB[5], TemporalReference UB[8],
// PictureSize UB[3]: 0 and 1 a custom size of 8 or 16 bits, 2 to 6 the fixed sizes, 7 none.
std::optional<SpsPictureSize> SorensonSize(std::span<const std::uint8_t> frame) {
    BitReader r = Header(frame);
    if (r.bits(17) != 1) return std::nullopt;
    r.skip(5 + 8);
    const std::uint32_t pictureSize = r.bits(3);
    switch (pictureSize) {
        case 0:
        case 1: {
            const int width = pictureSize == 0 ? 8 : 16;
            const std::uint32_t customWidth = r.bits(width);
            const std::uint32_t customHeight = r.bits(width);
            return Checked(customWidth, customHeight, r.failed);
        }
        case 2:
            return Checked(352, 288, r.failed);
        case 3:
            return Checked(176, 144, r.failed);
        case 4:
            return Checked(128, 96, r.failed);
        case 5:
            return Checked(320, 240, r.failed);
        case 6:
            return Checked(160, 120, r.failed);
        default:
            return std::nullopt;
    }
}

// SCREENVIDEOPACKET (and its version 2): BlockWidth UB[4], ImageWidth UB[12], BlockHeight
// UB[4], ImageHeight UB[12].
std::optional<SpsPictureSize> ScreenSize(std::span<const std::uint8_t> frame) {
    BitReader r = Header(frame);
    r.skip(4);
    const std::uint32_t width = r.bits(12);
    r.skip(4);
    const std::uint32_t height = r.bits(12);
    return Checked(width, height, r.failed);
}

// VP6FLVVIDEOPACKET: HorizontalAdjustment UB[4], VerticalAdjustment UB[4], then the VP6 frame
// (with alpha, OffsetToAlpha UI24 before it). The frame header of a key frame (its first bit
// 0): quantizer and the multi-stream marker, version, profile and interlacing, a 16-bit offset
// of the second partition when the marker is set or the profile is the simple one, then the
// encoded macroblock rows and columns.
std::optional<SpsPictureSize> Vp6Size(std::span<const std::uint8_t> frame, bool alpha) {
    BitReader r = Header(frame);
    const std::uint32_t horizontalAdjustment = r.bits(4);
    const std::uint32_t verticalAdjustment = r.bits(4);
    if (alpha) r.skip(24);
    if (r.bit() != 0) return std::nullopt;  // an inter frame holds no size
    r.skip(6);
    const std::uint32_t marker = r.bit();
    r.skip(5);
    const std::uint32_t profile = r.bits(2);
    r.skip(1);
    if (marker != 0 || profile == 0) r.skip(16);
    const std::uint32_t rows = r.bits(8);
    const std::uint32_t columns = r.bits(8);
    if (rows * 16 <= verticalAdjustment || columns * 16 <= horizontalAdjustment) {
        return std::nullopt;
    }
    return Checked(columns * 16 - horizontalAdjustment, rows * 16 - verticalAdjustment, r.failed);
}

}  // namespace

std::optional<SpsPictureSize> LegacyFramePictureSize(unsigned codecId,
                                                     std::span<const std::uint8_t> frame) {
    switch (codecId) {
        case kSorensonH263:
            return SorensonSize(frame);
        case kScreenVideo:
        case kScreenVideo2:
            return ScreenSize(frame);
        case kVp6:
        case kVp6Alpha:
            return Vp6Size(frame, codecId == kVp6Alpha);
        default:
            return std::nullopt;
    }
}

std::optional<SpsPictureSize> LegacyTagPictureSize(const ObservedTag& tag) {
    if (tag.dataSize < 1) return std::nullopt;
    std::uint8_t bytes[kHeaderBytes] = {};
    const std::size_t count = std::min<std::size_t>(tag.dataSize - 1, kHeaderBytes);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = tag.dataByte(i + 1);
    return LegacyFramePictureSize(static_cast<unsigned>(flv::CodecId(tag.dataByte(0))),
                                  std::span(bytes, count));
}

const char* LegacyPictureSource(unsigned codecId) {
    switch (codecId) {
        case kSorensonH263:
            return "the Sorenson H.263 picture header";
        case kScreenVideo:
        case kScreenVideo2:
            return "the Screen Video header";
        case kVp6:
        case kVp6Alpha:
            return "the first VP6 key frame";
        default:
            return nullptr;
    }
}

}  // namespace engine
