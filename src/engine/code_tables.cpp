#include "engine/code_tables.h"

#include "engine/enhanced_fourcc.h"

#include <array>
#include <initializer_list>

namespace engine {
namespace {

// Tag-list names indexed by a 4-bit field; an empty entry has no name and shows string 115.
using NibbleTable = std::array<std::string_view, 16>;

// The position is the code, so the empty entries at 12 and 13 must stay to keep 14 and 15 in
// place. Entry 9 is also the mark of Enhanced audio, which is why such tags read "reserved".
constexpr NibbleTable kSoundFormats = {
    "Linear PCM, platform endian",
    "ADPCM",
    "MP3",
    "Linear PCM, little endian",
    "Nellymoser 16-kHz mono",
    "Nellymoser 8-kHz mono",
    "Nellymoser",
    "G.711 A-law logarithmic PCM",
    "G.711 mu-law logarithmic PCM",
    "reserved",
    "AAC",
    "Speex",
    "",
    "",
    "MP3 8-Khz",
    "Device-specific sound",
};

// These three tables have an entry for every value of their one- or two-bit fields, so they need
// no fallback.
constexpr std::array<std::string_view, 4> kSoundRates = {"5.5-kHz", "11-kHz", "22-kHz", "44-kHz"};
constexpr std::array<std::string_view, 2> kSoundSizes = {"8Bit", "16Bit"};
constexpr std::array<std::string_view, 2> kSoundTypes = {"Mono", "Stereo"};

// The trailing blank of "generated keyframe " is part of the name as the list shows it.
constexpr NibbleTable kFrameTypes = {
    "",
    "key frame",
    "inter frame",
    "disposable inter frame",
    "generated keyframe ",
    "video info/command frame",
};

// The entries from 8 up are not listed and start out as empty views, which Named treats as codes
// without a name.
constexpr NibbleTable kVideoCodecs = {
    "",
    "JPEG",
    "Sorenson H.263",
    "Screen video",
    "On2 VP6",
    "On2 VP6 with alpha channel",
    "Screen video version 2",
    "AVC",
};

// Enhanced RTMP packet types (VideoPacketType, AudioPacketType), named as the format names them.
constexpr NibbleTable kVideoPacketTypes = {
    "SequenceStart", "CodedFrames",          "SequenceEnd", "CodedFramesX",
    "Metadata",      "MPEG2TSSequenceStart", "Multitrack",  "ModEx",
};
// Codes 3 and 6 have no name here; the empty entries keep the later names at their codes.
constexpr NibbleTable kAudioPacketTypes = {
    "SequenceStart", "CodedFrames", "SequenceEnd", "", "MultichannelConfig", "Multitrack", "",
    "ModEx",
};

constexpr std::string_view kGridUnknown = "unknown";

// The mask keeps any index inside the 16 entries.
std::string_view Named(const NibbleTable& table, unsigned index, UiLanguage language) {
    std::string_view name = table[index & 0x0F];
    return name.empty() ? ResourceString(ids::kUnknown, language) : name;
}

// The FourCC as it stands, with a byte outside printable ASCII as '?' so the text stays valid
// UTF-8; string 115 when the tag holds none.
std::string FourCcText(std::string_view fourCc, UiLanguage language) {
    if (fourCc.empty()) return std::string(ResourceString(ids::kUnknown, language));
    std::string text(fourCc);
    for (char& c : text) {
        // As an unsigned value, a byte of 0x80 or more is compared as 128 to 255 whether or not
        // char is signed. Each bad byte becomes one '?', so the length stays the same.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) c = '?';
    }
    return text;
}

// Takes the packet type from the first byte alone, so a tag with prefixes reads "ModEx" and not
// the type that follows them.
std::string EnhancedPart(const NibbleTable& packetTypes, std::uint8_t flags,
                         std::string_view fourCc, UiLanguage language) {
    std::string text = FourCcText(fourCc, language);
    text += ' ';
    text += Named(packetTypes, flags & 0x0F, language);
    return text;
}

std::string Joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    // A flag rather than a test for empty text, so an empty first part would still be followed by
    // its separator.
    bool first = true;
    for (std::string_view part : parts) {
        if (!first) text += '|';
        text += part;
        first = false;
    }
    return text;
}

}  // namespace

// Compares the whole value: a type byte with higher bits still set, such as 0x29, is not taken for
// video.
std::string_view TagTypeName(int tagType, UiLanguage language) {
    switch (tagType) {
        case 8:
            return ResourceString(ids::kAudio, language);
        case 9:
            return ResourceString(ids::kVideo, language);
        case 18:
            return ResourceString(ids::kScriptData, language);
        default:
            return ResourceString(ids::kUnknown, language);
    }
}

std::string_view TagTypeName(int tagType) {
    return TagTypeName(tagType, CurrentUiLanguage());
}

// For 0x2A the format is 2, the rate 2, the size 1 and the type 0: "MP3|22-kHz|16Bit|Mono".
std::string DescribeAudioFlags(std::uint8_t flags, UiLanguage language) {
    return Joined({Named(kSoundFormats, flags >> 4, language), kSoundRates[(flags >> 2) & 0x03],
                   kSoundSizes[(flags >> 1) & 0x01], kSoundTypes[flags & 0x01]});
}

std::string DescribeAudioFlags(std::uint8_t flags) {
    return DescribeAudioFlags(flags, CurrentUiLanguage());
}

// Uses the full upper four bits, so a byte with bit 7 set finds no frame type; DescribeVideoTag
// handles those bytes before calling this.
std::string DescribeVideoFlags(std::uint8_t flags, UiLanguage language) {
    return Joined(
        {Named(kFrameTypes, flags >> 4, language), Named(kVideoCodecs, flags & 0x0F, language)});
}

std::string DescribeVideoFlags(std::uint8_t flags) {
    return DescribeVideoFlags(flags, CurrentUiLanguage());
}

std::string DescribeVideoTag(std::uint8_t flags, std::string_view fourCc, UiLanguage language) {
    if (!IsEnhancedVideo(flags)) return DescribeVideoFlags(flags, language);
    // The mask drops the Enhanced bit: 0x91 gives frame type 1 and packet type 1, so "key frame"
    // and "CodedFrames". The string from EnhancedPart is a temporary that lives until the full
    // expression ends, long enough for the view Joined reads.
    return Joined({Named(kFrameTypes, (flags >> 4) & 0x07, language),
                   EnhancedPart(kVideoPacketTypes, flags, fourCc, language)});
}

std::string DescribeAudioTag(std::uint8_t flags, std::string_view fourCc, UiLanguage language) {
    if (!IsEnhancedAudio(flags)) return DescribeAudioFlags(flags, language);
    return Joined({Named(kSoundFormats, flags >> 4, language),
                   EnhancedPart(kAudioPacketTypes, flags, fourCc, language)});
}

bool VideoFlagsNamed(std::uint8_t flags) {
    if (IsEnhancedVideo(flags)) {
        return !kFrameTypes[(flags >> 4) & 0x07].empty() &&
               !kVideoPacketTypes[flags & 0x0F].empty();
    }
    return !kFrameTypes[flags >> 4].empty() && !kVideoCodecs[flags & 0x0F].empty();
}

// Takes the number unmasked, so negative and large values reach the fallback. Code 1 does too,
// although the tag list names it JPEG.
std::string_view VideoCodecName(std::int32_t videocodecid) {
    switch (videocodecid) {
        case 2:
            return "Sorenson H.263";
        case 3:
            return "Screen video";
        case 4:
            return "On2 VP6";
        case 5:
            return "On2 VP6 with alpha";
        case 6:
            return "Screen video version 2";
        case 7:
            return "AVC";
        default:
            return kGridUnknown;
    }
}

// The wording differs from kSoundFormats on purpose of display, as in "16kHz" against "16-kHz", so
// the two cannot share a table. Codes 9, 12 and 13 give the fallback.
std::string_view AudioCodecName(std::int32_t audiocodecid) {
    switch (audiocodecid) {
        case 0:
            return "Linear PCM, platform endian";
        case 1:
            return "ADPCM";
        case 2:
            return "MP3";
        case 3:
            return "Linear PCM, little endian";
        case 4:
            return "Nellymoser 16kHz mono";
        case 5:
            return "Nellymoser 8kHz mono";
        case 6:
            return "Nellymoser";
        case 7:
            return "G.711 A-law logarithmic PCM";
        case 8:
            return "G.711 mu-law logarithmic PCM";
        case 10:
            return "AAC";
        case 11:
            return "Speex";
        case 14:
            return "MP3 8kHz";
        case 15:
            return "Device-specific sound";
        default:
            return kGridUnknown;
    }
}

// Matches the profile number alone; the constraint flags, which can narrow a profile, play no
// part.
std::string_view AvcProfileName(int profile) {
    switch (profile) {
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
        case 144:
            return "High 4:4:4";
        default:
            return kGridUnknown;
    }
}

}  // namespace engine
