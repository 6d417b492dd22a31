#pragma once
// The picture type of an H.264 frame from its first slice header (ITU-T H.264 7.3.3:
// first_mb_in_slice, then slice_type), as ffprobe's pict_type names it.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/timeline.h"

namespace engine {

// slice_type of a coded slice NAL unit (nal_unit_type 1 or 5; `nal` begins with its one-byte
// header); nothing for another NAL unit type or a header cut short.
std::optional<std::uint32_t> AvcSliceType(const std::uint8_t* nal, std::size_t size);

// slice_type modulo 5: P, B, I, SP (a P picture to a player) and SI (an I picture).
PictureType AvcPictureType(std::uint32_t sliceType);

// The picture type of a frame in AVCC form (NAL units each behind a big-endian length of
// `lengthSize` bytes): that of its first coded slice.
PictureType AvcFramePictureType(const std::uint8_t* units, std::size_t size, unsigned lengthSize);

}  // namespace engine
