#pragma once
// The FLV file format's numbers, one place for every reader and writer of the engine, the
// presentation and the repair (as FFmpeg's libavformat/flv.h is for its demuxer and muxer):
// sizes of the fixed parts, tag types, and the masks of the flag bytes.

#include <cstddef>
#include <cstdint>

namespace engine::flv {

// "FLV", version, TypeFlags, DataOffset.
inline constexpr std::size_t kFileHeaderSize = 9;
inline constexpr std::size_t kTagHeaderSize = 11;
inline constexpr std::size_t kPreviousTagSizeSize = 4;
// What a tag adds to its data: its header and the PreviousTagSize after it.
inline constexpr std::size_t kTagOverhead = kTagHeaderSize + kPreviousTagSizeSize;

// TagType, the low 5 bits of a tag's first header byte.
inline constexpr int kAudioTag = 8;
inline constexpr int kVideoTag = 9;
inline constexpr int kScriptTag = 18;
inline constexpr std::uint8_t kTagTypeMask = 0x1F;
// The other bits of that byte: Filter (encrypted data) and two reserved bits.
inline constexpr std::uint8_t kFilterBit = 0x20;
inline constexpr std::uint8_t kReservedTagBits = 0xC0;

// TypeFlags of the file header.
inline constexpr std::uint8_t kHasAudio = 0x04;
inline constexpr std::uint8_t kHasVideo = 0x01;

// The first data byte of an audio tag: SoundFormat in its high nibble.
inline constexpr int kSoundFormatAac = 10;
inline constexpr std::uint8_t kAacSequenceHeader = 0;  // AACPacketType
constexpr int SoundFormat(std::uint8_t flags) {
    return flags >> 4;
}

// The first data byte of a legacy video tag: FrameType and CodecID.
inline constexpr int kCodecSorensonH263 = 2;
inline constexpr int kCodecScreenVideo = 3;
inline constexpr int kCodecVp6 = 4;
inline constexpr int kCodecVp6Alpha = 5;
inline constexpr int kCodecScreenVideo2 = 6;
inline constexpr int kCodecAvc = 7;
inline constexpr int kKeyFrame = 1;                    // FrameType
inline constexpr std::uint8_t kAvcSequenceHeader = 0;  // AVCPacketType
constexpr int FrameType(std::uint8_t flags) {
    return flags >> 4;
}
constexpr int CodecId(std::uint8_t flags) {
    return flags & 0x0F;
}

}  // namespace engine::flv
