// AUDIODATA (FLV 10.1, E.4.2) and the audio configurations an FLV file carries.

#include "engine/dissect_names.h"
#include "engine/dissect_parts.h"

namespace engine::dissect {
namespace {

constexpr std::uint32_t kSoundFormatExHeader = 9;
constexpr std::uint32_t kSoundFormatAac = 10;

// GASpecificConfig (ISO/IEC 14496-3 4.4.1) up to extensionFlag.
void GaSpecificConfig(BitFieldReader& b, std::uint32_t objectType) {
    b.Flag("frameLengthFlag");
    const std::optional<bool> dependsOnCoreCoder = b.Flag("dependsOnCoreCoder");
    if (dependsOnCoreCoder && *dependsOnCoreCoder) b.Bits("coreCoderDelay", 14);
    const std::optional<bool> extension = b.Flag("extensionFlag");
    if (!extension || !*extension) return;
    if (objectType == 22) {
        b.Bits("numOfSubFrame", 5);
        b.Bits("layer_length", 11);
    }
    if (objectType == 17 || objectType == 19 || objectType == 20 || objectType == 23) {
        b.Flag("aacSectionDataResilienceFlag");
        b.Flag("aacScalefactorDataResilienceFlag");
        b.Flag("aacSpectralDataResilienceFlag");
    }
    b.Flag("extensionFlag3");
}

std::optional<std::uint32_t> ObjectType(BitFieldReader& b, std::string_view name) {
    const std::optional<std::uint32_t> type = b.Bits(name, 5, AudioObjectTypeText);
    if (!type || *type != 31) return type;
    const std::optional<std::uint32_t> ext = b.Bits("audioObjectTypeExt", 6);
    if (!ext) return std::nullopt;
    return 32 + *ext;
}

bool SamplingFrequency(BitFieldReader& b, std::string_view indexName) {
    const std::optional<std::uint32_t> index = b.Bits(indexName, 4, SamplingFrequencyText);
    if (!index) return false;
    if (*index == 0xF) return b.Bits("samplingFrequency", 24).has_value();
    return true;
}

bool HasGaSpecificConfig(std::uint32_t objectType) {
    switch (objectType) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 7:
        case 17:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
            return true;
        default:
            return false;
    }
}

}  // namespace

void AudioData(FieldReader& r, DissectContext& context) {
    BitFieldReader flags = Bits(r, 1);
    const std::optional<std::uint32_t> format = flags.Bits("SoundFormat", 4, SoundFormatText);
    if (!format) return;
    if (*format == kSoundFormatExHeader) {
        const std::optional<std::uint32_t> packetType =
            flags.Bits("AudioPacketType", 4, AudioPacketTypeText);
        if (packetType) EnhancedAudio(r, *packetType, context);
        return;
    }
    flags.Bits("SoundRate", 2, SoundRateText);
    flags.Bits("SoundSize", 1, SoundSizeText);
    flags.Bits("SoundType", 1, SoundTypeText);
    if (*format != kSoundFormatAac) {
        if (!r.atEnd()) r.Raw("SoundData", r.remaining());
        return;
    }
    const std::optional<std::uint32_t> packetType = r.Uint("AACPacketType", 1, AacPacketTypeText);
    if (!packetType) return;
    if (*packetType == 0) {
        FieldReader::Group config = r.RestStructure("AudioSpecificConfig");
        AudioSpecificConfig(config.reader);
    } else if (!r.atEnd()) {
        r.Raw("Data", r.remaining(), "raw AAC frame");
    }
}

// AudioSpecificConfig (ISO/IEC 14496-3 1.6.2.1) as far as the object types of FLV files go.
void AudioSpecificConfig(FieldReader& r) {
    BitFieldReader b = Bits(r, r.remaining());
    std::optional<std::uint32_t> objectType = ObjectType(b, "audioObjectType");
    if (!objectType || !SamplingFrequency(b, "samplingFrequencyIndex")) return;
    if (!b.Bits("channelConfiguration", 4, ChannelConfigurationText)) return;
    // SBR and PS signalled explicitly: the extension's rate, then the core's object type.
    if (*objectType == 5 || *objectType == 29) {
        if (!SamplingFrequency(b, "extensionSamplingFrequencyIndex")) return;
        objectType = ObjectType(b, "audioObjectType");
        if (!objectType) return;
    }
    if (HasGaSpecificConfig(*objectType)) GaSpecificConfig(b, *objectType);
}

// The identification header of Opus in Ogg (RFC 7845 5.1), which an Opus SequenceStart holds;
// its numbers are little-endian.
void OpusHead(FieldReader& r) {
    if (!r.Chars("Magic Signature", 8)) return;
    r.Uint("Version", 1);
    const std::optional<std::uint32_t> channels = r.Uint("Output Channel Count", 1);
    r.UintLE("Pre-skip", 2);
    r.UintLE("Input Sample Rate", 4);
    r.UintLE("Output Gain", 2);
    const std::optional<std::uint32_t> family = r.Uint("Channel Mapping Family", 1);
    if (!channels || !family || *family == 0) return;
    r.Uint("Stream Count", 1);
    r.Uint("Coupled Count", 1);
    if (!r.ended()) r.Raw("Channel Mapping", *channels);
}

// METADATA_BLOCK_STREAMINFO of FLAC, with the "fLaC" marker and block header before it when the
// record has them.
void FlacConfig(FieldReader& r) {
    const std::span<const std::uint8_t> rest = r.rest();
    if (rest.size() >= 4 && rest[0] == 'f' && rest[1] == 'L' && rest[2] == 'a' && rest[3] == 'C') {
        r.Chars("fLaC", 4);
    }
    if (r.remaining() != 34) {
        BitFieldReader header = Bits(r, 4);
        header.Flag("last-metadata-block");
        header.Bits("BLOCK_TYPE", 7);
        header.Bits("length", 24);
    }
    BitFieldReader b = Bits(r, 34);
    b.Bits("minimum block size", 16);
    b.Bits("maximum block size", 16);
    b.Bits("minimum frame size", 24);
    b.Bits("maximum frame size", 24);
    b.Bits("sample rate", 20);
    b.Bits("number of channels - 1", 3);
    b.Bits("bits per sample - 1", 5);
    b.Wide("total samples", 36);
    b.Skip("MD5 signature", 128);
}

// syncinfo() and the start of bsi() of an AC-3 frame (ATSC A/52 5.3), or the same of an E-AC-3
// frame (Annex E), told apart by bsid, which stands at the same place in both.
void Ac3SyncFrame(FieldReader& r) {
    const std::span<const std::uint8_t> rest = r.rest();
    const bool enhanced = rest.size() > 5 && (rest[5] >> 3) > 10;
    BitFieldReader b = Bits(r, r.remaining());
    const std::optional<std::uint32_t> sync = b.Bits("syncword", 16);
    if (!sync || *sync != 0x0B77) return;
    if (enhanced) {
        b.Bits("strmtyp", 2);
        b.Bits("substreamid", 3);
        b.Bits("frmsiz", 11);
        b.Bits("fscod", 2);
        b.Bits("numblkscod", 2);
        b.Bits("acmod", 3);
        b.Flag("lfeon");
        b.Bits("bsid", 5);
        return;
    }
    b.Bits("crc1", 16);
    b.Bits("fscod", 2);
    b.Bits("frmsizecod", 6);
    b.Bits("bsid", 5);
    b.Bits("bsmod", 3);
    b.Bits("acmod", 3);
}

}  // namespace engine::dissect
