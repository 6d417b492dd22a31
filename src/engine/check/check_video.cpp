// The stream check of classic video tags: H.264's decoder configuration, its frames and the
// NAL units inside them.

#include "engine/byte_reader.h"
#include "engine/check/check_codes.h"
#include "engine/check/check_text.h"
#include "engine/check/stream_check.h"
#include "engine/code_tables.h"
#include "engine/flv_format.h"
#include "engine/legacy_picture_size.h"

namespace engine {

using checktext::Say;

namespace {

constexpr std::uint8_t kKeyFrame = 1;

std::string PictureText(const std::optional<SpsPictureSize>& picture) {
    if (!picture) return "unreadable";
    return Say(picture->width, "x", picture->height);
}

}  // namespace

void StreamCheck::CheckVideo(const ObservedTag& tag, bool& config) {
    const std::uint8_t flags = tag.dataByte(0);
    // Enhanced RTMP sets the top bit, which no classic frame type (1 to 5) has.
    if ((flags & 0x80) != 0) {
        CheckEnhanced(tag, true, config);
        return;
    }
    m_videoMetadataTag.reset();
    const int frameType = flags >> 4;
    if (!VideoFlagsNamed(flags) && m_unnamedVideo.count++ == 0) {
        m_unnamedFlags = flags;
        m_unnamedVideo.finding =
            Add(codes::kVideoFlagsUnnamed, tag.offset + 11, tag.row, UnnamedVideoText(flags));
    }
    const int codecId = flv::CodecId(flags);
    if (codecId != flv::kCodecAvc) {
        if (frameType == kKeyFrame) {
            AddKeyFrame(tag);
            if (const char* source = LegacyPictureSource(static_cast<unsigned>(codecId))) {
                if (!m_firstPictureTaken) FirstPicture(LegacyTagPictureSize(tag), source);
            }
        }
        return;
    }
    switch (tag.head[1]) {  // AVCPacketType
        case 0:
            config = true;
            CheckAvcConfig(tag);
            return;
        case 1:
            if (!m_avcEarly.configSeen) {
                CountEarly(m_avcEarly, codes::kAvcBeforeConfig, tag,
                           "AVC frame before the first AVC sequence header");
            }
            if (!m_avcFrameSeen) {
                m_avcFrameSeen = true;
                if (frameType != kKeyFrame) {
                    Add(codes::kAvcFirstNotKey, tag.offset + 11, tag.row,
                        Say("first AVC frame is not a key frame (frame type ", frameType,
                            "): players show nothing or garbage until the first key frame"));
                }
            }
            if (frameType == kKeyFrame) AddKeyFrame(tag);
            CheckNalUnits(tag);
            return;
        case 2:  // end of sequence: no frame (FFmpeg writes one for each H.264 track)
            config = true;
            return;
        default:
            return;
    }
}

void StreamCheck::CheckAvcConfig(const ObservedTag& tag) {
    AvcConfig config;
    if (const char* what = ReadAvcConfig(tag, config)) {
        Add(codes::kAvcConfigBroken, tag.offset + 11 + 5, tag.row,
            Say("AVC sequence header cannot be read: ", what, " (", tag.restSize,
                " bytes of AVCDecoderConfigurationRecord)"));
        return;
    }
    m_avcEarly.configSeen = true;
    if (!m_avcConfig) {
        FirstPicture(config.picture, "the H.264 SPS");
    } else {
        CompareAvcConfig(tag, *m_avcConfig, config);
    }
    m_avcConfig = std::move(config);
}

// AVCDecoderConfigurationRecord (ISO/IEC 14496-15 5.2.4.1): null when it reads, else what
// stops it.
const char* StreamCheck::ReadAvcConfig(const ObservedTag& tag, AvcConfig& config) {
    ByteReader reader(tag.rest, tag.restSize);
    std::uint8_t version = 0, compatibility = 0, lengthSize = 0, spsCount = 0, ppsCount = 0;
    if (!reader.u8(version) || !reader.u8(config.profile) || !reader.u8(compatibility) ||
        !reader.u8(config.level) || !reader.u8(lengthSize) || !reader.u8(spsCount)) {
        return "it ends inside its fixed fields";
    }
    config.lengthSize = static_cast<std::uint8_t>((lengthSize & 0x03) + 1);
    const std::uint8_t* setsBegin = reader.current();
    const std::uint8_t* firstSps = nullptr;
    std::uint32_t firstSpsSize = 0;
    for (unsigned i = 0; i < (spsCount & 0x1Fu); ++i) {
        std::uint32_t size = 0;
        const std::uint8_t* set = nullptr;
        if (!reader.u16(size) || !reader.bytes(size, set))
            return "a sequence parameter set runs past its end";
        if (firstSps == nullptr) {
            firstSps = set;
            firstSpsSize = size;
        }
    }
    if (!reader.u8(ppsCount)) return "it ends before its picture parameter sets";
    for (unsigned i = 0; i < ppsCount; ++i) {
        std::uint32_t size = 0;
        const std::uint8_t* set = nullptr;
        if (!reader.u16(size) || !reader.bytes(size, set))
            return "a picture parameter set runs past its end";
    }
    if (firstSps == nullptr) return "it holds no sequence parameter set";
    config.parameterSets.assign(setsBegin, reader.current());
    config.record.assign(tag.rest, tag.rest + tag.restSize);
    config.picture = ParseSpsPictureSize(firstSps, firstSpsSize);
    return nullptr;
}

// A sequence header after the first: what changed, or a repeat byte for byte.
void StreamCheck::CompareAvcConfig(const ObservedTag& tag, const AvcConfig& before,
                                   const AvcConfig& config) {
    std::string changes;
    auto change = [&](const std::string& text) {
        changes += changes.empty() ? "" : ", ";
        changes += text;
    };
    if (before.profile != config.profile)
        change(Say("profile ", before.profile, " to ", config.profile));
    if (before.level != config.level) change(Say("level ", before.level, " to ", config.level));
    if (before.lengthSize != config.lengthSize) {
        change(Say("NAL length size ", before.lengthSize, " to ", config.lengthSize));
    }
    if (before.picture != config.picture) {
        change(Say("picture ", PictureText(before.picture), " to ", PictureText(config.picture)));
    }
    if (changes.empty() && before.parameterSets != config.parameterSets) {
        change("the parameter sets' bytes");
    }
    if (!changes.empty()) {
        Add(codes::kAvcConfigChange, tag.offset, tag.row,
            Say("AVC sequence header changes mid-stream: ", changes));
    } else if (before.record == config.record) {
        CountRepeat(m_avcRepeats, codes::kAvcConfigRepeated, tag, "AVC sequence header");
    }
}

void StreamCheck::CheckNalUnits(const ObservedTag& tag) {
    const unsigned lengthSize = m_avcConfig ? m_avcConfig->lengthSize : 4;
    ByteReader reader(tag.rest, tag.restSize);
    for (unsigned unit = 1; !reader.atEnd(); ++unit) {
        const std::int64_t at = tag.offset + 11 + 5 + static_cast<std::int64_t>(reader.position());
        std::uint32_t size = 0;
        if (!reader.uintBE(lengthSize, size)) {
            Add(codes::kNalPastTag, at, tag.row,
                Say("NAL unit ", unit, ": ", reader.remaining(), " bytes left, too few for its ",
                    lengthSize, "-byte length field"));
            return;
        }
        if (!reader.skip(size)) {
            Add(codes::kNalPastTag, at, tag.row,
                Say("NAL unit ", unit, " of ", size,
                    " bytes runs past the tag: ", reader.remaining(), " bytes left"));
            return;
        }
    }
}

}  // namespace engine
