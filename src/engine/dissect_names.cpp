#include "engine/dissect_names.h"

#include <array>

namespace engine {
namespace {

template <std::size_t N>
std::string_view Pick(const std::array<std::string_view, N>& table, std::uint32_t index) {
    return index < N ? table[index] : std::string_view();
}

}  // namespace

std::string_view TagTypeText(std::uint32_t tagType) {
    switch (tagType) {
        case 8:
            return "audio";
        case 9:
            return "video";
        case 18:
            return "script data";
        default:
            return {};
    }
}

std::string_view SoundFormatText(std::uint32_t soundFormat) {
    static constexpr std::array<std::string_view, 16> kNames = {
        "Linear PCM, platform endian",
        "ADPCM",
        "MP3",
        "Linear PCM, little endian",
        "Nellymoser 16 kHz mono",
        "Nellymoser 8 kHz mono",
        "Nellymoser",
        "G.711 A-law logarithmic PCM",
        "G.711 mu-law logarithmic PCM",
        "ExHeader",
        "AAC",
        "Speex",
        "",
        "",
        "MP3 8 kHz",
        "Device-specific sound",
    };
    return Pick(kNames, soundFormat);
}

std::string_view SoundRateText(std::uint32_t soundRate) {
    static constexpr std::array<std::string_view, 4> kNames = {"5.5 kHz", "11 kHz", "22 kHz",
                                                               "44 kHz"};
    return Pick(kNames, soundRate);
}

std::string_view SoundSizeText(std::uint32_t soundSize) {
    static constexpr std::array<std::string_view, 2> kNames = {"8-bit samples", "16-bit samples"};
    return Pick(kNames, soundSize);
}

std::string_view SoundTypeText(std::uint32_t soundType) {
    static constexpr std::array<std::string_view, 2> kNames = {"mono", "stereo"};
    return Pick(kNames, soundType);
}

std::string_view AacPacketTypeText(std::uint32_t packetType) {
    static constexpr std::array<std::string_view, 2> kNames = {"AAC sequence header", "AAC raw"};
    return Pick(kNames, packetType);
}

// ISO/IEC 14496-3 Table 1.1.
std::string_view AudioObjectTypeText(std::uint32_t objectType) {
    static constexpr std::array<std::string_view, 43> kNames = {
        "",
        "AAC main",
        "AAC LC",
        "AAC SSR",
        "AAC LTP",
        "SBR",
        "AAC scalable",
        "TwinVQ",
        "CELP",
        "HVXC",
        "",
        "",
        "TTSI",
        "main synthetic",
        "wavetable synthesis",
        "general MIDI",
        "algorithmic synthesis and audio effects",
        "ER AAC LC",
        "",
        "ER AAC LTP",
        "ER AAC scalable",
        "ER TwinVQ",
        "ER BSAC",
        "ER AAC LD",
        "ER CELP",
        "ER HVXC",
        "ER HILN",
        "ER parametric",
        "SSC",
        "PS",
        "MPEG surround",
        "escape",
        "layer-1",
        "layer-2",
        "layer-3",
        "DST",
        "ALS",
        "SLS",
        "SLS non-core",
        "ER AAC ELD",
        "SMR simple",
        "SMR main",
        "USAC",
    };
    return Pick(kNames, objectType);
}

std::string_view SamplingFrequencyText(std::uint32_t index) {
    static constexpr std::array<std::string_view, 16> kNames = {
        "96000 Hz", "88200 Hz", "64000 Hz", "48000 Hz", "44100 Hz", "32000 Hz",
        "24000 Hz", "22050 Hz", "16000 Hz", "12000 Hz", "11025 Hz", "8000 Hz",
        "7350 Hz",  "",         "",         "explicit",
    };
    return Pick(kNames, index);
}

std::string_view ChannelConfigurationText(std::uint32_t configuration) {
    static constexpr std::array<std::string_view, 8> kNames = {
        "defined in the program config element",
        "1 channel: C",
        "2 channels: L, R",
        "3 channels: C, L, R",
        "4 channels: C, L, R, Cs",
        "5 channels: C, L, R, Ls, Rs",
        "6 channels: C, L, R, Ls, Rs, LFE",
        "8 channels: C, L, R, Ls, Rs, Lc, Rc, LFE",
    };
    return Pick(kNames, configuration);
}

std::string_view FrameTypeText(std::uint32_t frameType) {
    static constexpr std::array<std::string_view, 6> kNames = {
        "",
        "key frame",
        "inter frame",
        "disposable inter frame",
        "generated key frame",
        "video info/command frame",
    };
    return Pick(kNames, frameType);
}

std::string_view CodecIdText(std::uint32_t codecId) {
    static constexpr std::array<std::string_view, 13> kNames = {
        "",
        "JPEG",
        "Sorenson H.263",
        "Screen video",
        "On2 VP6",
        "On2 VP6 with alpha channel",
        "Screen video version 2",
        "AVC",
        "",
        "",
        "",
        "",
        "HEVC",
    };
    return Pick(kNames, codecId);
}

std::string_view AvcPacketTypeText(std::uint32_t packetType) {
    static constexpr std::array<std::string_view, 3> kNames = {"AVC sequence header", "AVC NALU",
                                                               "AVC end of sequence"};
    return Pick(kNames, packetType);
}

std::string_view VideoPacketTypeText(std::uint32_t packetType) {
    static constexpr std::array<std::string_view, 8> kNames = {
        "SequenceStart", "CodedFrames",          "SequenceEnd", "CodedFramesX",
        "Metadata",      "MPEG2TSSequenceStart", "Multitrack",  "ModEx",
    };
    return Pick(kNames, packetType);
}

std::string_view AudioPacketTypeText(std::uint32_t packetType) {
    static constexpr std::array<std::string_view, 8> kNames = {
        "SequenceStart", "CodedFrames", "SequenceEnd", "", "MultichannelConfig", "Multitrack", "",
        "ModEx",
    };
    return Pick(kNames, packetType);
}

std::string_view MultitrackTypeText(std::uint32_t type) {
    static constexpr std::array<std::string_view, 3> kNames = {"OneTrack", "ManyTracks",
                                                               "ManyTracksManyCodecs"};
    return Pick(kNames, type);
}

std::string_view ModExTypeText(std::uint32_t type) {
    return type == 0 ? std::string_view("TimestampOffsetNano") : std::string_view();
}

std::string_view VideoCommandText(std::uint32_t command) {
    static constexpr std::array<std::string_view, 2> kNames = {"StartSeek", "EndSeek"};
    return Pick(kNames, command);
}

// ITU-T H.264 Table 7-1.
std::string_view AvcNalUnitTypeText(std::uint32_t type) {
    static constexpr std::array<std::string_view, 22> kNames = {
        "unspecified",
        "non-IDR slice",
        "slice data partition A",
        "slice data partition B",
        "slice data partition C",
        "IDR slice",
        "SEI",
        "SPS",
        "PPS",
        "access unit delimiter",
        "end of sequence",
        "end of stream",
        "filler data",
        "SPS extension",
        "prefix NAL unit",
        "subset SPS",
        "depth parameter set",
        "reserved",
        "reserved",
        "auxiliary slice",
        "slice extension",
        "depth view slice extension",
    };
    return Pick(kNames, type);
}

// ITU-T H.265 Table 7-1.
std::string_view HevcNalUnitTypeText(std::uint32_t type) {
    static constexpr std::array<std::string_view, 41> kNames = {
        "TRAIL_N",
        "TRAIL_R",
        "TSA_N",
        "TSA_R",
        "STSA_N",
        "STSA_R",
        "RADL_N",
        "RADL_R",
        "RASL_N",
        "RASL_R",
        "",
        "",
        "",
        "",
        "",
        "",
        "BLA_W_LP",
        "BLA_W_RADL",
        "BLA_N_LP",
        "IDR_W_RADL",
        "IDR_N_LP",
        "CRA_NUT",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "VPS_NUT",
        "SPS_NUT",
        "PPS_NUT",
        "AUD_NUT",
        "EOS_NUT",
        "EOB_NUT",
        "FD_NUT",
        "PREFIX_SEI_NUT",
        "SUFFIX_SEI_NUT",
    };
    return Pick(kNames, type);
}

// H.264 Table 7-6; ffprobe's pict_type letters.
std::string_view SliceTypeText(std::uint32_t sliceType) {
    static constexpr std::array<std::string_view, 5> kNames = {"P", "B", "I", "SP", "SI"};
    return sliceType < 10 ? kNames[sliceType % 5] : std::string_view();
}

// H.265 Table 7-7.
std::string_view HevcSliceTypeText(std::uint32_t sliceType) {
    static constexpr std::array<std::string_view, 3> kNames = {"B", "P", "I"};
    return sliceType < kNames.size() ? kNames[sliceType] : std::string_view();
}

std::string_view AvcProfileText(std::uint32_t profile) {
    switch (profile) {
        case 44:
            return "CAVLC 4:4:4 Intra";
        case 66:
            return "Baseline";
        case 77:
            return "Main";
        case 88:
            return "Extended";
        case 100:
            return "High";
        case 110:
            return "High 10";
        case 122:
            return "High 4:2:2";
        case 244:
            return "High 4:4:4 Predictive";
        default:
            return {};
    }
}

// H.264 Annex D, the payload types encoders write.
std::string_view SeiPayloadTypeText(std::uint32_t payloadType) {
    switch (payloadType) {
        case 0:
            return "buffering_period";
        case 1:
            return "pic_timing";
        case 3:
            return "filler_payload";
        case 4:
            return "user_data_registered_itu_t_t35";
        case 5:
            return "user_data_unregistered";
        case 6:
            return "recovery_point";
        case 137:
            return "mastering_display_colour_volume";
        case 144:
            return "content_light_level_info";
        case 147:
            return "alternative_transfer_characteristics";
        default:
            return {};
    }
}

// AV1 bitstream 6.2.2.
std::string_view ObuTypeText(std::uint32_t type) {
    static constexpr std::array<std::string_view, 16> kNames = {
        "",
        "OBU_SEQUENCE_HEADER",
        "OBU_TEMPORAL_DELIMITER",
        "OBU_FRAME_HEADER",
        "OBU_TILE_GROUP",
        "OBU_METADATA",
        "OBU_FRAME",
        "OBU_REDUNDANT_FRAME_HEADER",
        "OBU_TILE_LIST",
        "",
        "",
        "",
        "",
        "",
        "",
        "OBU_PADDING",
    };
    return Pick(kNames, type);
}

std::string_view H263PictureSizeText(std::uint32_t code) {
    static constexpr std::array<std::string_view, 8> kNames = {
        "custom, 8-bit", "custom, 16-bit", "352x288", "176x144",
        "128x96",        "320x240",        "160x120", "reserved",
    };
    return Pick(kNames, code);
}

std::string_view H263PictureTypeText(std::uint32_t type) {
    static constexpr std::array<std::string_view, 4> kNames = {
        "intra frame", "inter frame", "disposable inter frame", "reserved"};
    return Pick(kNames, type);
}

std::string_view ChromaFormatText(std::uint32_t chromaFormat) {
    static constexpr std::array<std::string_view, 4> kNames = {"monochrome", "4:2:0", "4:2:2",
                                                               "4:4:4"};
    return Pick(kNames, chromaFormat);
}

}  // namespace engine
