#pragma once
// The picture size an H.264 sequence parameter set gives (ITU-T H.264 7.3.2.1.1), for checking
// what a file's metadata claims.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine {

struct SpsPictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const SpsPictureSize&, const SpsPictureSize&) = default;
};

// Whether an SPS of this profile_idc carries chroma_format_idc and the fields after it
// (ITU-T H.264 7.3.2.1.1: the High profiles and their scalable and multiview kin).
bool HasChromaFields(std::uint32_t profile);

// `nal` is the whole NAL unit with its one-byte header; nothing when it is no SPS or is cut.
std::optional<SpsPictureSize> ParseSpsPictureSize(const std::uint8_t* nal, std::size_t size);

}  // namespace engine
