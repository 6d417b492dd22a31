#include "repair/tag_kind.h"

#include <algorithm>

#include "engine/byte_reader.h"
#include "engine/check/check_codes.h"
#include "engine/check/check_text.h"
#include "engine/enhanced_fourcc.h"
#include "engine/flv_format.h"

namespace repair {
namespace {

using engine::ByteReader;
using engine::checktext::Say;
namespace codes = engine::codes;

namespace flv = engine::flv;

// The whole data in one piece.
std::span<const std::uint8_t> Whole(const engine::ObservedTag& tag,
                                    std::vector<std::uint8_t>& scratch) {
    // headSize plus restSize must not exceed dataSize, or the copies run past the buffer. The span
    // returned points into scratch and holds only until scratch changes.
    scratch.resize(tag.dataSize);
    std::copy(tag.head, tag.head + tag.headSize, scratch.begin());
    std::copy(tag.rest, tag.rest + tag.restSize,
              scratch.begin() + static_cast<std::ptrdiff_t>(tag.headSize));
    return scratch;
}

// Whether an AVCDecoderConfigurationRecord can be read and holds a sequence parameter set.
bool AvcRecordReadable(std::span<const std::uint8_t> record) {
    ByteReader reader(record.data(), record.size());
    std::uint8_t fixed[5];
    for (std::uint8_t& byte : fixed) {
        if (!reader.u8(byte)) return false;
    }
    std::uint8_t spsCount = 0;
    // The low five bits are the count: 0xE1 gives one set, 0xE0 gives none and is refused.
    if (!reader.u8(spsCount) || (spsCount & 0x1F) == 0) return false;
    for (unsigned i = 0; i < (spsCount & 0x1Fu); ++i) {
        std::uint32_t size = 0;
        if (!reader.u16(size) || !reader.skip(size)) return false;
    }
    std::uint8_t ppsCount = 0;
    // Here the whole byte counts and zero passes; bytes after the last PPS are not looked at.
    if (!reader.u8(ppsCount)) return false;
    for (unsigned i = 0; i < ppsCount; ++i) {
        std::uint32_t size = 0;
        if (!reader.u16(size) || !reader.skip(size)) return false;
    }
    return true;
}

// Whether every NAL unit length of an AVC frame stays inside the tag.
bool NalUnitsFit(const std::uint8_t* data, std::size_t size, unsigned lengthSize) {
    ByteReader reader(data, size);
    while (!reader.atEnd()) {
        std::uint32_t unit = 0;
        // With a length size of 4, the bytes 00 00 00 05 need five more after them; with only four
        // left the skip fails. Empty data passes.
        if (!reader.uintBE(lengthSize, unit) || !reader.skip(unit)) return false;
    }
    return true;
}

void Broken(TagKind& kind, const engine::CheckCode& code, std::int64_t offset, std::string why) {
    // Only the address is kept, so the code must outlive the kind. Flags already set, such as
    // isConfig, stay set.
    kind.broken = &code;
    kind.brokenOffset = offset;
    kind.brokenWhy = std::move(why);
}

// The Enhanced RTMP header: ModEx prefixes, then a multitrack layout or the FourCC.
void ClassifyEnhanced(const engine::ObservedTag& tag, Stream stream, TagKind& kind,
                      std::vector<std::uint8_t>& scratch) {
    const bool video = stream == Stream::Video;
    const std::span<const std::uint8_t> data = Whole(tag, scratch);
    ByteReader reader(data.data(), data.size());
    auto cut = [&]() {
        Broken(kind, codes::kExCut,
               tag.offset + static_cast<std::int64_t>(flv::kTagHeaderSize + reader.position()),
               Say("Enhanced RTMP ", video ? "video" : "audio", " header cut short"));
    };
    std::uint8_t first = 0;
    reader.u8(first);
    const unsigned frameType = (first >> 4) & 0x07;
    std::uint32_t packetType = first & 0x0F;
    if (!engine::SkipModExPrefixes(reader, packetType)) return cut();
    kind.isFrame = true;  // until it shows itself to be something else
    // A command frame holds a command byte, no FourCC; multitrack tags go through unchanged.
    if (video && frameType == 5 && packetType != 4) return;
    if (packetType == (video ? 6u : 5u)) return;
    const std::uint8_t* fourCc = nullptr;
    if (!reader.bytes(4, fourCc)) return cut();
    const std::string name(reinterpret_cast<const char*>(fourCc), 4);
    kind.codecId = engine::ReadBE32(fourCc);
    kind.configKey = std::string(video ? "video " : "audio ") + name;
    const bool start = packetType == 0 || (video && packetType == 5);
    const bool frames = packetType == 1 || (video && packetType == 3);
    if (start) {
        kind.isFrame = false;
        kind.isConfig = true;
        kind.config.assign(reader.current(), reader.current() + reader.remaining());
        return;
    }
    if (frames) {
        kind.needsConfig = true;
        kind.isKey = video && frameType == flv::kKeyFrame;
    }
}

}  // namespace

unsigned AvcLengthSize(std::span<const std::uint8_t> record) {
    // The low two bits of the fifth byte hold the size less one: 0xFF gives 4, 0xFD gives 2.
    return record.size() >= 5 ? (record[4] & 0x03u) + 1 : 4;
}

TagKind ClassifyTag(const engine::ObservedTag& tag, Stream stream, unsigned lengthSize,
                    std::vector<std::uint8_t>& scratch) {
    TagKind kind;
    const std::uint8_t flags = tag.dataByte(0);
    if (stream == Stream::Video) {
        if (engine::IsEnhancedVideo(flags)) {
            ClassifyEnhanced(tag, stream, kind, scratch);
            return kind;
        }
        kind.codecId = static_cast<unsigned>(flv::CodecId(flags));
        if (flv::CodecId(flags) != flv::kCodecAvc) {
            kind.isFrame = true;
            kind.isKey = flv::FrameType(flags) == flv::kKeyFrame;
            return kind;
        }
        kind.configKey = "avc";
        switch (tag.head[1]) {  // AVCPacketType
            case 0:
                kind.isConfig = true;
                kind.config.assign(tag.rest, tag.rest + tag.restSize);
                if (!AvcRecordReadable(kind.config)) {
                    Broken(kind, codes::kAvcConfigBroken, tag.offset + 16,
                           "AVC sequence header cannot be read or holds no SPS");
                }
                return kind;
            case 1:
                kind.isFrame = true;
                kind.needsConfig = true;
                kind.isKey = flv::FrameType(flags) == flv::kKeyFrame;
                if (!NalUnitsFit(tag.rest, tag.restSize, lengthSize)) {
                    Broken(kind, codes::kNalPastTag, tag.offset + 16,
                           "a NAL unit runs past the tag");
                }
                return kind;
            default:
                // End of sequence: it belongs to the configuration before it.
                kind.needsConfig = true;
                return kind;
        }
    }
    if (engine::IsEnhancedAudio(flags)) {
        ClassifyEnhanced(tag, stream, kind, scratch);
        return kind;
    }
    kind.codecId = static_cast<unsigned>(flv::SoundFormat(flags));
    if (flv::SoundFormat(flags) != flv::kSoundFormatAac) {
        kind.isFrame = true;
        return kind;
    }
    kind.configKey = "aac";
    if (tag.head[1] == 0) {
        kind.isConfig = true;
        kind.config.assign(tag.rest, tag.rest + tag.restSize);
        if (kind.config.size() < 2) {
            Broken(kind, codes::kAacConfigBroken, tag.offset + 13,
                   Say("AudioSpecificConfig cut short: ", kind.config.size(), " bytes"));
        }
        return kind;
    }
    kind.isFrame = true;
    kind.needsConfig = true;
    return kind;
}

}  // namespace repair
