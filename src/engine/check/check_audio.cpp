// The stream check of classic audio tags: AAC's AudioSpecificConfig and the frames after it.

#include "engine/aac_config.h"
#include "engine/check/check_codes.h"
#include "engine/check/check_text.h"
#include "engine/check/stream_check.h"

namespace engine {

using checktext::Say;

namespace {

constexpr int kSoundFormatAac = 10;
constexpr int kSoundFormatExHeader = 9;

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
    const std::optional<AacAudioConfig> parsed = ParseAudioSpecificConfig(tag.rest, tag.restSize);
    if (!parsed) {
        Add(codes::kAacConfigBroken, tag.offset + 13, tag.row,
            Say("AudioSpecificConfig cut short: ", tag.restSize, " bytes"));
        return;
    }
    AacConfig config;
    config.objectType = parsed->objectType;
    config.sampleRate = parsed->sampleRate;
    config.channels = parsed->channels;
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
