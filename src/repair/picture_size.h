#pragma once
// The picture size onMetaData's width and height are written from: the first SPS of an AVC
// sequence header, or an Enhanced RTMP sequence start.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/avc_sps.h"

namespace repair {

// The first SPS of an AVCDecoderConfigurationRecord.
std::optional<engine::SpsPictureSize> AvcRecordPictureSize(std::span<const std::uint8_t> record);

// The sequence start of an Enhanced RTMP FourCC ("avc1", "hvc1", "av01", "vp09", ...). Only
// avc1 is read here, as its payload is an AVCDecoderConfigurationRecord; the engine's readers
// of the other codecs' configurations take their place here once they exist.
std::optional<engine::SpsPictureSize> EnhancedPictureSize(std::string_view fourCc,
                                                          std::span<const std::uint8_t> payload);

}  // namespace repair
