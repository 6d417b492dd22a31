#pragma once
// The picture size an Enhanced RTMP video track announces, for checking what onMetaData claims
// and for telling a changed sequence start. Plain functions of the bytes, free of any check's
// state.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/avc_sps.h"

namespace engine {

// The size a sequence start gives, from the body after the FourCC (and track id): the first
// SPS of avc1's AVCDecoderConfigurationRecord and of hvc1's HEVCDecoderConfigurationRecord, the
// sequence header OBU of av01's AV1CodecConfigurationRecord (its maximum frame size). Nothing
// for another FourCC, for vp09 and vp08, whose records hold no size, or when the bytes are cut.
std::optional<SpsPictureSize> SequenceStartPictureSize(std::string_view fourCc,
                                                       std::span<const std::uint8_t> body);

// The size a key frame gives, from the coded frame's bytes: the uncompressed header of a vp09
// key frame, the frame header of a vp08 key frame. Nothing for other FourCCs or frames.
std::optional<SpsPictureSize> KeyFramePictureSize(std::string_view fourCc,
                                                  std::span<const std::uint8_t> frame);

// The fields of a sequence start the check names when it changes: profile and level as the
// record's fixed bytes give them. Nothing for a FourCC without such bytes or a cut record.
struct SequenceStartProfile {
    std::uint32_t profile = 0;
    std::uint32_t level = 0;
    friend bool operator==(const SequenceStartProfile&, const SequenceStartProfile&) = default;
};
std::optional<SequenceStartProfile> SequenceStartProfileLevel(std::string_view fourCc,
                                                              std::span<const std::uint8_t> body);

}  // namespace engine
