#include "engine/aac_config.h"

#include <iterator>

#include "engine/bit_reader.h"

namespace engine {
namespace {

// ISO/IEC 14496-3 1.6.3.4, samplingFrequencyIndex 0 to 12.
constexpr std::uint32_t kSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                          22050, 16000, 12000, 11025, 8000,  7350};
constexpr std::uint32_t kEscapedObjectType = 31;
constexpr std::uint32_t kExplicitSampleRate = 15;

}  // namespace

std::optional<AacAudioConfig> ParseAudioSpecificConfig(const std::uint8_t* bytes,
                                                       std::size_t size) {
    // ISO/IEC 14496-3 1.6.2.1: object type, sampling frequency, channel configuration.
    BitReader bits(bytes, size);
    AacAudioConfig config;
    config.objectType = bits.bits(5);
    if (config.objectType == kEscapedObjectType) config.objectType = 32 + bits.bits(6);
    const std::uint32_t rateIndex = bits.bits(4);
    if (rateIndex == kExplicitSampleRate) {
        config.sampleRate = bits.bits(24);
    } else {
        config.sampleRate = rateIndex < std::size(kSampleRates) ? kSampleRates[rateIndex] : 0;
    }
    config.channels = bits.bits(4);
    if (bits.failed) return std::nullopt;
    return config;
}

}  // namespace engine
