#pragma once
// The structures of a dissection, one function each, shared by the dissect_*.cpp files. Each
// reads its structure from the reader's bytes and adds its fields there.

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/dissect.h"
#include "engine/dissect_reader.h"

namespace engine::dissect {

// The data of a tag of each type (DataSize bytes).
void AudioData(FieldReader& r, DissectContext& context);
void VideoData(FieldReader& r, DissectContext& context);
void ScriptData(FieldReader& r);

// Enhanced RTMP: the header after the first byte (ModEx prefixes, multitrack, FourCC) and the
// body of each track. `packetType` is the low nibble of the first byte.
void EnhancedVideo(FieldReader& r, std::uint32_t frameType, std::uint32_t packetType,
                   DissectContext& context);
void EnhancedAudio(FieldReader& r, std::uint32_t packetType, DissectContext& context);
// The ModEx prefixes while `packetType` is ModEx; false when the tree ended inside them.
bool ModExPrefixes(FieldReader& r, std::uint32_t& packetType, bool video);

// The NAL units of a coded frame behind their length prefixes, as H.264 and H.265 both carry
// them: `unit` gets each unit's group (its NALUnitLength read) when the unit has bytes.
void NalUnits(FieldReader& r, unsigned lengthSize, const std::function<void(FieldGroup&)>& unit);

// H.264.
void AvcDecoderConfigurationRecord(FieldReader& r, DissectContext& context);
void AvcNalUnits(FieldReader& r, DissectContext& context);
// One NAL unit of H.264 (its header, then what the dissection shows of its payload).
void AvcNalUnit(FieldReader& r, DissectContext& context);

// H.265.
void HevcDecoderConfigurationRecord(FieldReader& r, DissectContext& context);
void HevcNalUnits(FieldReader& r, DissectContext& context);

// AV1 and VP9.
void Av1CodecConfigurationRecord(FieldReader& r);
void Av1Obus(FieldReader& r);
void VpCodecConfigurationRecord(FieldReader& r);

// Audio configurations.
void AudioSpecificConfig(FieldReader& r);
void OpusHead(FieldReader& r);
void FlacConfig(FieldReader& r);
void Ac3SyncFrame(FieldReader& r);

// The legacy video codecs' headers.
void H263PictureHeader(FieldReader& r);
void ScreenVideoHeader(FieldReader& r);
void Vp6FrameHeader(FieldReader& r);

// A bit-field reader over the reader's remaining bytes (or the first `count`), whose fields go
// to the reader's list; the reader moves past the bytes.
BitFieldReader Bits(FieldReader& r, std::size_t count);

}  // namespace engine::dissect
