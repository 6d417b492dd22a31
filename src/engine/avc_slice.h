#pragma once
// The picture type of an H.264 frame from its first slice header (ITU-T H.264 7.3.3:
// first_mb_in_slice, then slice_type), as ffprobe's pict_type names it.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/timeline.h"

namespace engine {

// The start of slice_header() (7.3.3), the one statement of its syntax for every reader of it:
// `reader.Ue(name, text...)` reads one ue(v) field and gives it, or nothing once the bits ran
// out. The walk reads it plainly for each frame's picture type; the dissection through its
// field reader, which records each field's name, bits and `text` (SliceTypeText).
template <class FieldReader, class... Text>
std::optional<std::uint32_t> ReadSliceType(FieldReader& reader, Text... text) {
    reader.Ue("first_mb_in_slice");
    return reader.Ue("slice_type", text...);
}

// slice_type of a coded slice NAL unit (nal_unit_type 1 or 5; `nal` begins with its one-byte
// header); nothing for another NAL unit type or a header cut short.
std::optional<std::uint32_t> AvcSliceType(const std::uint8_t* nal, std::size_t size);

// slice_type modulo 5: P, B, I, SP (a P picture to a player) and SI (an I picture).
PictureType AvcPictureType(std::uint32_t sliceType);

// The picture type of a frame in AVCC form (NAL units each behind a big-endian length of
// `lengthSize` bytes): that of its first coded slice.
PictureType AvcFramePictureType(const std::uint8_t* units, std::size_t size, unsigned lengthSize);

}  // namespace engine
