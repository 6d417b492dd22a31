#include "engine/tag_facts.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

constexpr unsigned kAvc = 7;
constexpr unsigned kAac = 10;
constexpr unsigned kVideoMultitrack = 6;
constexpr unsigned kAudioMultitrack = 5;
constexpr unsigned kCodedFrames = 1;
// Enough for any ModEx prefix a real stream has, the multitrack byte, FourCC and a
// CompositionTime; the facts of a tag with more prefixes than that are left unknown.
constexpr std::size_t kLeadBytes = 64;

// The first bytes of the data in one piece, on the stack: the walk takes them from every tag.
// A legacy tag's facts stand in its first `legacyLimit` bytes, and only those are copied.
struct Lead {
    Lead(TagDataParts data, bool enhanced, std::size_t legacyLimit) {
        const std::size_t limit = enhanced ? kLeadBytes : legacyLimit;
        const std::size_t head = std::min(data.head.size(), limit);
        std::copy_n(data.head.begin(), head, bytes.begin());
        const std::size_t more = std::min(data.rest.size(), limit - head);
        std::copy_n(data.rest.begin(), more, bytes.begin() + static_cast<std::ptrdiff_t>(head));
        count = head + more;
    }
    const std::uint8_t* data() const { return bytes.data(); }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    std::uint8_t operator[](std::size_t index) const { return bytes[index]; }

    std::array<std::uint8_t, kLeadBytes> bytes;
    std::size_t count = 0;
};

std::int32_t Signed24(std::uint32_t raw) {
    return (raw & 0x800000) != 0 ? static_cast<std::int32_t>(raw) - 0x1000000
                                 : static_cast<std::int32_t>(raw);
}

// The packet type after the ModEx prefixes and a multitrack layout; the reader stands after
// them (before the FourCC of a single track).
std::optional<std::uint8_t> EnhancedPacketType(ByteReader& reader, std::uint8_t first,
                                               unsigned multitrack, bool& tracks) {
    std::uint32_t packetType = first & 0x0F;
    if (!SkipModExPrefixes(reader, packetType)) return std::nullopt;
    tracks = packetType == multitrack;
    if (tracks) {
        std::uint8_t layout = 0;
        if (!reader.u8(layout)) return std::nullopt;
        packetType = layout & 0x0F;
    }
    return static_cast<std::uint8_t>(packetType);
}

// The data's first byte, 0 for none.
std::uint8_t FirstByte(TagDataParts data) {
    if (!data.head.empty()) return data.head[0];
    return data.rest.empty() ? 0 : data.rest[0];
}

}  // namespace

TagFacts AudioTagFacts(TagDataParts data) {
    // SoundFormat and AACPacketType.
    const Lead lead(data, IsEnhancedAudio(FirstByte(data)), 2);
    TagFacts facts;
    if (lead.empty()) return facts;
    ByteReader reader(lead.data() + 1, lead.size() - 1);
    if ((lead[0] >> 4) == kAac) {
        std::uint8_t packetType = 0;
        if (reader.u8(packetType)) facts.packetType = packetType;
    } else if (IsEnhancedAudio(lead[0])) {
        bool tracks = false;
        facts.packetType = EnhancedPacketType(reader, lead[0], kAudioMultitrack, tracks);
    }
    return facts;
}

TagFacts VideoTagFacts(TagDataParts data) {
    // The first byte, AVCPacketType and CompositionTime.
    const Lead lead(data, IsEnhancedVideo(FirstByte(data)), 5);
    TagFacts facts;
    if (lead.empty()) return facts;
    ByteReader reader(lead.data() + 1, lead.size() - 1);
    std::uint32_t compositionTime = 0;
    if (IsEnhancedVideo(lead[0])) {
        bool tracks = false;
        facts.packetType = EnhancedPacketType(reader, lead[0], kVideoMultitrack, tracks);
        const std::uint8_t* fourCc = nullptr;
        if (!facts.packetType || tracks || *facts.packetType != kCodedFrames ||
            !reader.bytes(4, fourCc)) {
            return facts;
        }
        const std::string_view name(reinterpret_cast<const char*>(fourCc), 4);
        if ((name == "avc1" || name == "hvc1") && reader.u24(compositionTime))
            facts.compositionTime = Signed24(compositionTime);
    } else if ((lead[0] & 0x0F) == kAvc) {
        std::uint8_t packetType = 0;
        if (!reader.u8(packetType)) return facts;
        facts.packetType = packetType;
        if (packetType == kCodedFrames && reader.u24(compositionTime))
            facts.compositionTime = Signed24(compositionTime);
    }
    return facts;
}

}  // namespace engine
