#pragma once
// Which script tag holds the stream's metadata: one whose first value is the string
// "onMetaData", or, as a server stores what OBS and FFmpeg publish, "@setDataFrame" followed by
// "onMetaData". The values are the first object or ECMA array after the name.

#include <cstddef>
#include <cstdint>

namespace engine {

// The number of bytes the name (or the two names) take at the start of a script tag body; 0
// when the body is no onMetaData.
std::size_t OnMetaDataNameSize(const std::uint8_t* body, std::size_t size);

inline bool IsOnMetaData(const std::uint8_t* body, std::size_t size) {
    return OnMetaDataNameSize(body, size) != 0;
}

}  // namespace engine
