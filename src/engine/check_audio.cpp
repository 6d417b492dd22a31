// The stream check of classic audio tags: AAC's AudioSpecificConfig and the frames after it.

#include "engine/bit_reader.h"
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

}  // namespace

// The high nibble of the first data byte is the sound format, so 0xAF gives 10, AAC. Format 9 goes
// to CheckEnhanced, which sets `config` itself; here it becomes true for an AAC sequence header
// and is otherwise left as the caller had it.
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
    BitReader bits(tag.rest, tag.restSize);
    AacConfig config;
    config.objectType = bits.bits(5);
    if (config.objectType == 31) config.objectType = 32 + bits.bits(6);
    const std::uint32_t rateIndex = bits.bits(4);
    if (rateIndex == 15) {
        config.sampleRate = bits.bits(24);
    } else {
        config.sampleRate = rateIndex < std::size(kSampleRates) ? kSampleRates[rateIndex] : 0;
    }
    config.channels = bits.bits(4);
    if (bits.failed) {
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
            CountRepeat(m_aacRepeats, codes::kAacConfigRepeated, tag, "AudioSpecificConfig");
        }
    }
    m_aacConfig = std::move(config);
}

}  // namespace engine
