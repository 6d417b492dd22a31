#pragma once
// Where the FourCC of an Enhanced RTMP tag stands, so the tag list can name the codec the tag
// holds instead of reading its first byte with the legacy tables.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/byte_reader.h"

namespace engine {

// An Enhanced RTMP video tag has bit 7 of its first byte set (IsExHeader).
constexpr bool IsEnhancedVideo(std::uint8_t flags) {
    return (flags & 0x80) != 0;
}
// An Enhanced RTMP audio tag has SoundFormat 9 (ExHeader) in bits 7-4.
constexpr bool IsEnhancedAudio(std::uint8_t flags) {
    return (flags >> 4) == 9;
}

// A tag's data as the parser read it: its leading fields, then the rest.
struct TagDataParts {
    std::span<const std::uint8_t> head;
    std::span<const std::uint8_t> rest;

    std::size_t size() const { return head.size() + rest.size(); }
    // Byte `index` of the data, in whichever part it lies; index < size().
    std::uint8_t operator[](std::size_t index) const {
        return index < head.size() ? head[index] : rest[index - head.size()];
    }
};

// The offset of the FourCC in an Enhanced tag's data: after the first byte, after any ModEx
// prefixes, and after the multitrack byte of a multitrack packet (where the FourCC of a layout
// with one codec, or of the first track, stands). Nothing when the data ends before the four
// bytes, or for a video command frame, which holds a command byte instead.
std::optional<std::size_t> EnhancedFourCcOffset(bool video, const TagDataParts& data);

// A FourCC copied out of the tag data (its bytes may straddle the head and the rest); as a
// view it is empty when there is none.
struct FourCcBytes {
    std::array<char, 4> bytes{};
    bool found = false;
    operator std::string_view() const {
        return found ? std::string_view(bytes.data(), bytes.size()) : std::string_view();
    }
};

// Reads past the ModEx prefixes of an Enhanced tag while `packetType` is ModEx: each is a size
// byte (256 escapes to a 16-bit size), that many bytes, and a byte whose low nibble is the next
// packet type. False when the data ends inside them.
bool SkipModExPrefixes(ByteReader& reader, std::uint32_t& packetType);

// The FourCC a tag reports to the listener: none for a tag without the Enhanced first byte.
FourCcBytes EnhancedFourCc(bool video, const TagDataParts& data);

}  // namespace engine
