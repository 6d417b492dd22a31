#pragma once
// What one audio or video tag is for the repair: a decoder configuration (a sequence header or
// Enhanced RTMP sequence start), a frame, or a tag passed on as it is; and whether it is broken
// in a way a player cannot use.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/check/check_finding.h"
#include "engine/tag_observer.h"

namespace repair {

enum class Stream { Audio, Video };

struct TagKind {
    // A sequence header or sequence start: `config` holds what follows its packet header.
    bool isConfig = false;
    // A frame that has a decoding configuration before it (AVC NALUs, AAC raw, Enhanced coded
    // frames) or a frame of a codec without one (every other tag of the stream).
    bool isFrame = false;
    bool needsConfig = false;  // a frame of a codec that needs its configuration first
    bool isKey = false;        // a video key frame a player can seek to
    // Which configuration it belongs to: "avc", "aac", or an Enhanced FourCC with its stream.
    std::string configKey;
    std::vector<std::uint8_t> config;
    // The CodecID or SoundFormat, or an Enhanced FourCC as a 32-bit number, for onMetaData.
    std::optional<std::uint32_t> codecId;
    // Broken beyond use: the code of the check's finding and why, for the report.
    const engine::CheckCode* broken = nullptr;
    std::string brokenWhy;
    std::int64_t brokenOffset = 0;
};

// `lengthSize` is the NAL length size of the current AVC configuration (4 without one).
TagKind ClassifyTag(const engine::ObservedTag& tag, Stream stream, unsigned lengthSize,
                    std::vector<std::uint8_t>& scratch);

// The NAL length size of an AVCDecoderConfigurationRecord, 4 when it cannot be read.
unsigned AvcLengthSize(std::span<const std::uint8_t> record);

}  // namespace repair
