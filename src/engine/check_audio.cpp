// The stream check of classic audio tags: AAC's AudioSpecificConfig and the frames after it.

#include "engine/check_codes.h"
#include "engine/check_text.h"
#include "engine/stream_check.h"

namespace engine {

using checktext::Say;

namespace {

constexpr int kSoundFormatAac = 10;
constexpr int kSoundFormatExHeader = 9;

// ISO/IEC 14496-3 1.6.3.4, samplingFrequencyIndex 0 to 12.
constexpr std::uint32_t kSampleRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                          22050, 16000, 12000, 11025, 8000,  7350};

class Bits {
public:
    Bits(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    // `count` bits, or false when the data ends first.
    bool read(int count, std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < count; ++i, ++m_pos) {
            if (m_pos >= m_size * 8) return false;
            value = (value << 1) | ((m_data[m_pos / 8] >> (7 - m_pos % 8)) & 1u);
        }
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

}  // namespace

void StreamCheck::CheckAudio(const ObservedTag& tag, bool& config) {
    const int soundFormat = tag.dataByte(0) >> 4;
    if (soundFormat == kSoundFormatExHeader) {
        CheckEnhanced(tag, false, config);
        return;
    }
    if (soundFormat != kSoundFormatAac) return;
    if (tag.head[1] == 0) {  // AACPacketType: sequence header
        config = true;
        CheckAacConfig(tag);
        return;
    }
    if (!m_aacEarly.configSeen) {
        CountEarly(m_aacEarly, codes::kAacBeforeConfig, tag,
                   "AAC frame before the first AudioSpecificConfig");
    }
}

void StreamCheck::CheckAacConfig(const ObservedTag& tag) {
    // AudioSpecificConfig (ISO/IEC 14496-3 1.6.2.1): object type, sampling frequency,
    // channel configuration.
    Bits bits(tag.rest, tag.restSize);
    AacConfig config;
    std::uint32_t rateIndex = 0;
    bool read = bits.read(5, config.objectType);
    if (read && config.objectType == 31) {
        read = bits.read(6, config.objectType);
        config.objectType += 32;
    }
    read = read && bits.read(4, rateIndex);
    if (read && rateIndex == 15) {
        read = bits.read(24, config.sampleRate);
    } else if (read) {
        config.sampleRate = rateIndex < std::size(kSampleRates) ? kSampleRates[rateIndex] : 0;
    }
    read = read && bits.read(4, config.channels);
    if (!read) {
        Add(codes::kAacConfigBroken, tag.offset + 13, tag.row,
            Say("AudioSpecificConfig cut short: ", tag.restSize, " bytes"));
        return;
    }
    config.bytes.assign(tag.rest, tag.rest + tag.restSize);
    m_aacEarly.configSeen = true;
    if (m_aacConfig) {
        const AacConfig& before = *m_aacConfig;
        std::string changes;
        auto change = [&](const std::string& text) {
            changes += changes.empty() ? "" : ", ";
            changes += text;
        };
        if (before.objectType != config.objectType) {
            change(Say("object type ", before.objectType, " to ", config.objectType));
        }
        if (before.sampleRate != config.sampleRate) {
            change(Say("sample rate ", before.sampleRate, " to ", config.sampleRate, " Hz"));
        }
        if (before.channels != config.channels) {
            change(Say("channel configuration ", before.channels, " to ", config.channels));
        }
        if (changes.empty() && before.bytes != config.bytes)
            change("the configuration's other bits");
        if (!changes.empty()) {
            Add(codes::kAacConfigChange, tag.offset, tag.row,
                Say("AAC configuration changes mid-stream: ", changes));
        } else if (before.bytes == config.bytes) {
            CountRepeat(m_aacRepeats, codes::kAacConfigRepeated, tag);
        }
    }
    m_aacConfig = std::move(config);
}

}  // namespace engine
