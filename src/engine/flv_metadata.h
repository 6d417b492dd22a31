#pragma once

#include <cstdint>
#include <string>

namespace engine {

// The ten metadata fields taken from script tags; numbers are -1 when absent.
struct FlvMetaData {
    std::int32_t videocodecid = -1;
    std::int32_t width = -1;
    std::int32_t height = -1;
    std::int32_t videodatarate = -1;
    std::int32_t framerate = -1;
    std::int32_t audiocodecid = -1;
    std::int32_t audiodatarate = -1;
    std::string Server;
    std::string profile;
    std::string level;
};

}  // namespace engine
