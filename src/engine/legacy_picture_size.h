#pragma once
// The picture size a classic (non-AVC) video frame carries in its own header, for the copy's
// onMetaData and for checking what onMetaData claims: these codecs have no sequence header.

#include <cstdint>
#include <optional>
#include <span>

#include "engine/avc_sps.h"
#include "engine/tag_observer.h"

namespace engine {

// `frame` is the tag's data after its first byte (FrameType and CodecID). Sorenson H.263
// (CodecID 2) gives PictureSize or its CustomWidth and CustomHeight from any picture header;
// Screen Video and Screen Video 2 (3, 6) their ImageWidth and ImageHeight; On2 VP6 and VP6
// with alpha (4, 5) the macroblock counts of a key frame's header less the adjustment byte.
// Nothing for another codec, an inter VP6 frame, or a header that is cut or holds no size.
std::optional<SpsPictureSize> LegacyFramePictureSize(unsigned codecId,
                                                     std::span<const std::uint8_t> frame);

// The same for a whole video tag of a classic codec, its CodecID from its first byte.
std::optional<SpsPictureSize> LegacyTagPictureSize(const ObservedTag& tag);

// What gives the size, in the words of the W702 message; null for a codec without a reader.
const char* LegacyPictureSource(unsigned codecId);

}  // namespace engine
