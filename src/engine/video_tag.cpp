#include <algorithm>

#include "engine/byte_reader.h"
#include "engine/engine_log.h"
#include "engine/enhanced_fourcc.h"
#include "engine/flv_parser.h"

namespace engine {
namespace {

constexpr int kCodecAvc = 7;
constexpr int kCodecVp6 = 4;
constexpr int kCodecVp6Alpha = 5;
constexpr std::uint8_t kAvcSequenceHeader = 0;

// Annex B start code written before every parameter set and NAL unit.
constexpr std::uint8_t kStartCode[4] = {0x00, 0x00, 0x00, 0x01};

// ISO/IEC 14496-15: only these profiles carry chroma format, bit depths and sequence
// parameter set extensions after the picture parameter sets.
bool HasHighProfileExtension(std::uint8_t profile) {
    return profile == 100 || profile == 110 || profile == 122 || profile == 144;
}

}  // namespace

bool FlvParser::ParseVideoTag(const TagHeader& tag) {
    ParseScope scope;
    std::uint32_t remaining = tag.dataSize;

    // The flags byte and the codec's header bytes belong to the tag data; a DataSize that
    // cannot hold them would make the parser read into the PreviousTagSize.
    constexpr const char* kTooSmall = "[ParseVideoTag] DataSize too small for the video header: ";
    const std::uint8_t* flagsByte = ReadTagField(tag.dataSize, remaining, 1, kTooSmall,
                                                 "[ParseVideoTag] read video header failed");
    if (flagsByte == nullptr) return false;
    const std::uint8_t flags = *flagsByte;
    const int codecId = flags & 0x0F;

    std::uint8_t avcPacketType = 0;
    std::uint8_t head[5] = {flags};
    std::size_t headSize = 1;
    // An Enhanced RTMP tag's low nibble is its packet type, no CodecID: ModEx (7) is no AVC,
    // Metadata (4) and MPEG2TSSequenceStart (5) no VP6.
    const bool enhanced = IsEnhancedVideo(flags);
    if (enhanced) {
        // Its header is walked by the FourCC reader and the check.
    } else if (codecId == kCodecAvc) {
        // AVCPacketType, then a CompositionTime the analysis does not use.
        const std::uint8_t* avcHeader = ReadTagField(tag.dataSize, remaining, 4, kTooSmall,
                                                     "[ParseVideoTag] read AVCPacketHeader failed");
        if (avcHeader == nullptr) return false;
        avcPacketType = avcHeader[0];
        std::copy(avcHeader, avcHeader + 4, head + 1);
        headSize = 5;
    } else if (codecId == kCodecVp6 || codecId == kCodecVp6Alpha) {
        const std::uint8_t* adjustment = ReadTagField(tag.dataSize, remaining, 1, kTooSmall,
                                                      "[ParseVideoTag] read VP6 byte failed");
        if (adjustment == nullptr) return false;
        head[1] = *adjustment;
        headSize = 2;
    }
    m_state.lastVideoCodecId = codecId;

    bool previousTagSizeRead = false;
    const std::uint8_t* data =
        ReadTagRest(remaining, "[ParseVideoTag] read flv video data failed", previousTagSizeRead);
    if (data == nullptr ||
        !CheckPreviousTagSize(previousTagSizeRead,
                              "[ParseVideoTag] read the iPreviousTagSize failed")) {
        return false;
    }
    ObserveData(head, headSize, data, remaining);
    const bool avc = !enhanced && codecId == kCodecAvc;

    if (m_state.listener != nullptr) {
        m_state.listener->OnFlvTag(9, static_cast<int>(tag.dataSize), tag.timestamp, 0, flags,
                                   EnhancedFourCc(true, {{head, headSize}, {data, remaining}}));
    }
    // Only AVC becomes Annex B; the side file receives nothing of other codecs, whose frames
    // are no H.264 and would make the file undecodable.
    if (avc && m_state.videoFile.isOpen()) WriteH264Data(data, remaining, avcPacketType);
    // An AVC sequence header is decoder configuration, not a frame.
    if (m_state.keepTagRecords && (!avc || avcPacketType != kAvcSequenceHeader))
        m_state.videoTimestamps.push_back(tag.timestamp);
    if (avc && avcPacketType == kAvcSequenceHeader && remaining >= 4) {
        m_state.avcProfile = data[1];  // AVCProfileIndication
        m_state.avcLevel = data[3];    // AVCLevelIndication
    }
    ++m_state.videoTagCount;
    return true;
}

void FlvParser::WriteNalUnit(const std::uint8_t* unit, std::size_t length) {
    m_state.videoFile.write(kStartCode, sizeof kStartCode);
    m_state.videoFile.write(unit, length);
}

void FlvParser::WriteH264Data(const std::uint8_t* data, std::size_t length,
                              std::uint8_t avcPacketType) {
    ByteReader reader(data, length);
    // Each set is a 2-byte length and that many bytes; a set that runs past the data ends the
    // writing of this tag.
    auto writeParameterSets = [&](unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            std::uint32_t size = 0;
            const std::uint8_t* set = nullptr;
            if (!reader.u16(size) || !reader.bytes(size, set)) return false;
            WriteNalUnit(set, size);
        }
        return true;
    };

    if (avcPacketType == kAvcSequenceHeader) {
        // AVCDecoderConfigurationRecord.
        std::uint8_t version = 0, profile = 0, compatibility = 0, level = 0, lengthSize = 0;
        if (!reader.u8(version) || !reader.u8(profile) || !reader.u8(compatibility) ||
            !reader.u8(level) || !reader.u8(lengthSize)) {
            return;
        }
        m_state.nalLengthSize = (lengthSize & 0x03) + 1;
        std::uint8_t spsCount = 0;
        if (!reader.u8(spsCount) || !writeParameterSets(spsCount & 0x1F)) return;
        std::uint8_t ppsCount = 0;
        if (!reader.u8(ppsCount) || !writeParameterSets(ppsCount)) return;
        if (reader.atEnd() || !HasHighProfileExtension(profile)) return;
        // chroma_format, bit_depth_luma_minus8, bit_depth_chroma_minus8.
        std::uint8_t spsExtCount = 0;
        if (!reader.skip(3) || !reader.u8(spsExtCount)) return;
        writeParameterSets(spsExtCount);
        return;
    }

    // NAL units, each behind a big-endian length of nalLengthSize bytes. A length that runs
    // past the data ends the writing of this tag.
    const auto lengthSize = static_cast<unsigned>(m_state.nalLengthSize);
    while (!reader.atEnd()) {
        std::uint32_t size = 0;
        const std::uint8_t* unit = nullptr;
        if (!reader.uintBE(lengthSize, size) || !reader.bytes(size, unit)) return;
        WriteNalUnit(unit, size);
    }
}

}  // namespace engine
