#pragma once
// AAC's AudioSpecificConfig, the body of an AAC sequence header: what the check compares between
// two of them and what the summary of a file names.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine {

struct AacAudioConfig {
    std::uint32_t objectType = 0;
    std::uint32_t sampleRate = 0;  // 0 for a reserved samplingFrequencyIndex
    std::uint32_t channels = 0;    // the channelConfiguration; 0: given in the program config
};

// Nothing when the bytes end before the channel configuration.
std::optional<AacAudioConfig> ParseAudioSpecificConfig(const std::uint8_t* bytes, std::size_t size);

}  // namespace engine
