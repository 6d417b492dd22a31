#include "engine/engine_log.h"
#include "engine/enhanced_fourcc.h"
#include "engine/flv_format.h"
#include "engine/flv_parser.h"

namespace engine {

using flv::kAacSequenceHeader;

bool FlvParser::ParseAudioTag(const TagHeader& tag) {
    ParseScope scope;
    std::uint32_t remaining = tag.dataSize;

    // The flags byte (and for AAC the packet type) belong to the tag data; a DataSize that
    // cannot hold them would make the parser read into the PreviousTagSize.
    constexpr const char* kTooSmall = "[ParseAudioTag] DataSize too small for the audio header: ";
    const std::uint8_t* flagsByte = ReadTagField(tag.dataSize, remaining, 1, kTooSmall,
                                                 "[ParseAudioTag] read audio header failed");
    if (flagsByte == nullptr) return false;
    const std::uint8_t flags = *flagsByte;

    const bool aac = flv::SoundFormat(flags) == flv::kSoundFormatAac;
    std::uint8_t aacPacketType = 0;
    std::uint8_t head[2] = {flags, 0};
    if (aac) {
        const std::uint8_t* packetType = ReadTagField(tag.dataSize, remaining, 1, kTooSmall,
                                                      "[ParseAudioTag] read AACPacketType failed");
        if (packetType == nullptr) return false;
        aacPacketType = *packetType;
        head[1] = aacPacketType;
    }

    bool previousTagSizeRead = false;
    const std::uint8_t* data =
        ReadTagRest(remaining, "[ParseAudioTag] read flv audio data failed", previousTagSizeRead);
    if (data == nullptr ||
        !CheckPreviousTagSize(previousTagSizeRead,
                              "[ParseAudioTag] read the iPreviousTagSize failed")) {
        return false;
    }
    ObserveData(head, aac ? 2 : 1, data, remaining);

    if (m_state.listener != nullptr) {
        TagFacts facts;
        AudioTagFacts({{head, aac ? 2u : 1u}, {data, remaining}}, facts);
        m_state.listener->OnFlvTagFacts(facts);
        // Only an Enhanced tag has a FourCC to look for; a legacy one skips the search.
        const FourCcBytes fourCc =
            IsEnhancedAudio(flags)
                ? EnhancedFourCc(false, {{head, aac ? 2u : 1u}, {data, remaining}})
                : FourCcBytes{};
        m_state.listener->OnFlvTag(flv::kAudioTag, static_cast<int>(tag.dataSize), tag.timestamp, 0,
                                   flags, fourCc);
    }
    // An AAC sequence header is decoder configuration, not a frame: it has no place in the
    // series of frame intervals.
    if (m_state.keepTagRecords && (!aac || aacPacketType != kAacSequenceHeader))
        m_state.audioTimestamps.push_back(tag.timestamp);
    ++m_state.audioTagCount;
    return true;
}

}  // namespace engine
