#pragma once
// Tag dissection: every field of one tag, from its header down to the NAL units, OBUs and
// AMF values of its data, each with the bytes of the file it stands on. A pure function of the
// tag's bytes and of what the stream's sequence headers said before it; it never reads outside
// the bytes it is given.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/dissect_field.h"
#include "engine/hevc_slice.h"

namespace engine {

// What a coded frame's dissection needs from the sequence headers before it. A dissected
// sequence header updates it, so that dissecting the headers of a stream, then a frame, shows
// the frame as the decoder reads it.
struct DissectContext {
    // The bytes of a NAL unit's length prefix (lengthSizeMinusOne + 1), per codec.
    unsigned avcLengthSize = 4;
    unsigned hevcLengthSize = 4;
    // From the last H.264 SPS: what a slice header needs to reach frame_num.
    bool avcSpsKnown = false;
    std::uint32_t log2MaxFrameNum = 4;
    bool separateColourPlane = false;
    // From the PPSs of the last HEVC decoder configuration: what a slice segment header needs
    // to reach slice_type.
    HevcPpsBits hevcPps;
};

// The fields of the tag whose segment (the 11-byte header, DataSize bytes of data, the
// PreviousTagSize) is `segment`, which begins at file offset `offset`. A segment shorter than
// its header says ends the tree with a field that says so.
std::vector<DissectField> DissectTag(std::span<const std::uint8_t> segment, std::int64_t offset,
                                     DissectContext& context);

// Whether the tag whose data begins with `data` is a sequence header a frame's dissection
// depends on (an AVC sequence header, an Enhanced video SequenceStart); only the first bytes
// are looked at.
bool IsVideoSequenceHeader(std::span<const std::uint8_t> data);

// The deepest field holding byte `offset` of the file, as a path of indexes from the top of
// `fields`; empty when no field does.
std::vector<std::size_t> DeepestFieldAt(const std::vector<DissectField>& fields,
                                        std::int64_t offset);

}  // namespace engine
