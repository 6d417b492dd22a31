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

// The first bytes of an Enhanced tag's data in one piece, on the stack, for the reader of its
// ModEx prefixes.
struct Lead {
    explicit Lead(const TagDataParts& data) {
        const std::size_t head = std::min(data.head.size(), kLeadBytes);
        std::copy_n(data.head.begin(), head, bytes.begin());
        const std::size_t more = std::min(data.rest.size(), kLeadBytes - head);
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

}  // namespace

void AudioTagFacts(const TagDataParts& data, TagFacts& facts) {
    // SoundFormat and AACPacketType, read where they are: the walk takes them from every tag.
    if (data.size() == 0) return;
    const std::uint8_t first = data[0];
    if ((first >> 4) == kAac) {
        if (data.size() > 1) facts.packetType = data[1];
    } else if (IsEnhancedAudio(first)) {
        const Lead lead(data);
        ByteReader reader(lead.data() + 1, lead.size() - 1);
        bool tracks = false;
        facts.packetType = EnhancedPacketType(reader, first, kAudioMultitrack, tracks);
    }
}

void VideoTagFacts(const TagDataParts& data, TagFacts& facts) {
    // The first byte, AVCPacketType and CompositionTime, read where they are.
    if (data.size() == 0) return;
    const std::uint8_t first = data[0];
    if (IsEnhancedVideo(first)) {
        const Lead lead(data);
        ByteReader reader(lead.data() + 1, lead.size() - 1);
        bool tracks = false;
        facts.packetType = EnhancedPacketType(reader, first, kVideoMultitrack, tracks);
        const std::uint8_t* fourCc = nullptr;
        std::uint32_t compositionTime = 0;
        if (!facts.packetType || tracks || *facts.packetType != kCodedFrames ||
            !reader.bytes(4, fourCc)) {
            return;
        }
        const std::string_view name(reinterpret_cast<const char*>(fourCc), 4);
        if ((name == "avc1" || name == "hvc1") && reader.u24(compositionTime))
            facts.compositionTime = Signed24(compositionTime);
    } else if ((first & 0x0F) == kAvc && data.size() > 1) {
        const std::uint8_t packetType = data[1];
        facts.packetType = packetType;
        if (packetType == kCodedFrames && data.size() >= 5) {
            facts.compositionTime =
                Signed24((std::uint32_t{data[2]} << 16) | (std::uint32_t{data[3]} << 8) | data[4]);
        }
    }
}

}  // namespace engine
