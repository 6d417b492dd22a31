#pragma once
// Display names of every coded field of an FLV file. Two sets of codec tables exist: the tag
// list's (worded for the "TagData First Byte" column, falling back to string 115 of the running
// language) and the metadata grid's (its own wording, falling back to the fixed "unknown").

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/resource_strings.h"

namespace engine {

// 8, 9 and 18 by strings 108, 107 and 114; any other type by string 115.
std::string_view TagTypeName(int tagType);
std::string_view TagTypeName(int tagType, UiLanguage language);

// SoundFormat|SoundRate|SoundSize|SoundType of an audio tag's first byte, e.g. 0xAF gives
// "AAC|44-kHz|16Bit|Stereo".
std::string DescribeAudioFlags(std::uint8_t flags);
std::string DescribeAudioFlags(std::uint8_t flags, UiLanguage language);

// FrameType|CodecID of a video tag's first byte, e.g. 0x17 gives "key frame|AVC".
std::string DescribeVideoFlags(std::uint8_t flags);
std::string DescribeVideoFlags(std::uint8_t flags, UiLanguage language);

// Column 5 of a tag: the legacy texts above, except for an Enhanced RTMP tag (video with bit 7
// set, audio with SoundFormat 9), which reads the frame type (video) or "reserved" (audio),
// then the FourCC and the packet type's name, e.g. "key frame|hvc1 CodedFrames". `fourCc` is
// the tag's four FourCC bytes, empty when the tag is too short for them (string 115 then).
std::string DescribeVideoTag(std::uint8_t flags, std::string_view fourCc, UiLanguage language);
std::string DescribeAudioTag(std::uint8_t flags, std::string_view fourCc, UiLanguage language);

// Whether the tag list names both fields of a video tag's first byte: a classic tag's FrameType
// and CodecID, an Enhanced RTMP tag's frame type and packet type.
bool VideoFlagsNamed(std::uint8_t flags);

// The grid's names of the metadata values videocodecid and audiocodecid.
std::string_view VideoCodecName(std::int32_t videocodecid);
std::string_view AudioCodecName(std::int32_t audiocodecid);

// The name of an AVCProfileIndication; "unknown" for any value without one (0 included).
std::string_view AvcProfileName(int profile);

}  // namespace engine
