#pragma once
// The fields after a tag's first byte that tell what the tag is: its packet type (sequence
// header, coded frame, end of sequence) and an AVC or HEVC frame's CompositionTime, so a list
// of tags can tell key frames from sequence headers and show B-frame reordering.

#include <cstdint>
#include <optional>

#include "engine/enhanced_fourcc.h"

namespace engine {

struct TagFacts {
    // AVCPacketType, AACPacketType, or the Enhanced RTMP PacketType after any ModEx prefixes
    // (of a Multitrack packet, the packet type of its tracks); nothing for the other codecs
    // and for a tag too short to hold it.
    std::optional<std::uint8_t> packetType;
    // The signed 24-bit CompositionTime of an AVC or HEVC coded frame (legacy AVC NALU, or
    // Enhanced avc1 or hvc1 CodedFrames of one track), in milliseconds.
    std::optional<std::int32_t> compositionTime;
    friend bool operator==(const TagFacts&, const TagFacts&) = default;
};

// The facts of a tag's data, written into `facts` (as it is default-constructed) field by field:
// the walk takes them for every tag, and a TagFacts handed back whole would be put together from
// narrow writes and read back wider, which stalls the processor each time.
void AudioTagFacts(const TagDataParts& data, TagFacts& facts);
void VideoTagFacts(const TagDataParts& data, TagFacts& facts);

}  // namespace engine
