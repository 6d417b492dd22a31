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

// `nal` is the whole NAL unit with its one-byte header; nothing when it is no SPS or is cut.
std::optional<SpsPictureSize> ParseSpsPictureSize(const std::uint8_t* nal, std::size_t size);

}  // namespace engine
