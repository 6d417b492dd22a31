#include <algorithm>

#include "engine/engine_log.h"
#include "engine/enhanced_fourcc.h"
#include "engine/flv_format.h"
#include "engine/flv_parser.h"

namespace engine {

using flv::kAvcSequenceHeader;
using flv::kCodecAvc;
using flv::kCodecVp6;
using flv::kCodecVp6Alpha;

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
    const int codecId = flv::CodecId(flags);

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
        TagFacts facts;
        VideoTagFacts({{head, headSize}, {data, remaining}}, facts);
        m_state.listener->OnFlvTagFacts(facts);
        const FourCcBytes fourCc =
            enhanced ? EnhancedFourCc(true, {{head, headSize}, {data, remaining}}) : FourCcBytes{};
        m_state.listener->OnFlvTag(flv::kVideoTag, static_cast<int>(tag.dataSize), tag.timestamp, 0,
                                   flags, fourCc);
    }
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

}  // namespace engine
