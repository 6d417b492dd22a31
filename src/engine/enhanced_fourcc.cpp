#include "engine/enhanced_fourcc.h"

namespace engine {
namespace {

constexpr unsigned kModEx = 7;
constexpr unsigned kVideoMetadata = 4;
constexpr unsigned kVideoMultitrack = 6;
constexpr unsigned kAudioMultitrack = 5;
constexpr unsigned kVideoCommandFrame = 5;
constexpr std::size_t kFourCcSize = 4;

}  // namespace

std::optional<std::size_t> EnhancedFourCcOffset(bool video, const TagDataParts& data) {
    const std::size_t size = data.size();
    if (size == 0) return std::nullopt;
    const std::uint8_t first = data[0];
    const unsigned frameType = (first >> 4) & 0x07;
    unsigned packetType = first & 0x0F;
    std::size_t position = 1;
    // Each ModEx prefix is a size byte (256 escapes to a 16-bit size), that many bytes, and a
    // byte whose low nibble is the next packet type.
    while (packetType == kModEx) {
        if (position >= size) return std::nullopt;
        std::size_t prefix = std::size_t{data[position]} + 1;
        position += 1;
        if (prefix == 256) {
            if (size - position < 2) return std::nullopt;
            prefix = ((std::size_t{data[position]} << 8) | data[position + 1]) + 1;
            position += 2;
        }
        if (size - position <= prefix) return std::nullopt;
        position += prefix;
        packetType = data[position] & 0x0F;
        position += 1;
    }
    if (video && frameType == kVideoCommandFrame && packetType != kVideoMetadata) {
        return std::nullopt;
    }
    if (packetType == (video ? kVideoMultitrack : kAudioMultitrack)) position += 1;
    if (position > size || size - position < kFourCcSize) return std::nullopt;
    return position;
}

// Expects the reader just after the tag's first byte, or after an earlier prefix.
bool SkipModExPrefixes(ByteReader& reader, std::uint32_t& packetType) {
    while (packetType == kModEx) {
        std::uint8_t size8 = 0;
        std::uint32_t size = 0;
        std::uint8_t next = 0;
        if (!reader.u8(size8)) return false;
        size = size8 + 1u;
        if (size == 256) {
            if (!reader.u16(size)) return false;
            size += 1;
        }
        if (!reader.skip(size) || !reader.u8(next)) return false;
        packetType = next & 0x0F;
    }
    return true;
}

FourCcBytes EnhancedFourCc(bool video, const TagDataParts& data) {
    FourCcBytes fourCc;
    if (data.size() == 0) return fourCc;
    if (video ? !IsEnhancedVideo(data[0]) : !IsEnhancedAudio(data[0])) return fourCc;
    const std::optional<std::size_t> offset = EnhancedFourCcOffset(video, data);
    if (!offset) return fourCc;
    for (std::size_t i = 0; i < fourCc.bytes.size(); ++i)
        fourCc.bytes[i] = static_cast<char>(data[*offset + i]);
    fourCc.found = true;
    return fourCc;
}

}  // namespace engine
