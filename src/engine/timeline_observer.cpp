#include "engine/timeline_observer.h"

#include <algorithm>
#include <cstring>

#include "engine/avc_slice.h"
#include "engine/byte_reader.h"
#include "engine/enhanced_fourcc.h"
#include "engine/flv_format.h"
#include "engine/hevc_slice.h"

namespace engine {
namespace {

using flv::kCodecAvc;
constexpr int kCodecHevc = 12;  // the Chinese CDNs' legacy HEVC
constexpr std::uint32_t kKeyFrame = flv::kKeyFrame;
// Flags, packet type and CompositionTime before a legacy AVC or HEVC tag's payload.
constexpr std::size_t kLegacyHeadBytes = 5;
constexpr std::uint32_t kVideoCommandFrame = 5;

// Packet types of the legacy AVC and HEVC header and of Enhanced RTMP.
constexpr std::uint32_t kSequenceHeader = 0;
constexpr std::uint32_t kCodedFrames = 1;
constexpr std::uint32_t kVideoCodedFramesX = 3;
constexpr std::uint32_t kVideoMetadata = 4;
constexpr std::uint32_t kVideoMultitrack = 6;
constexpr std::uint32_t kAudioMultitrack = 5;
constexpr std::uint32_t kManyTracksManyCodecs = 2;

// lengthSizeMinusOne is byte 4 of an AVCDecoderConfigurationRecord (ISO/IEC 14496-15 5.2.4.1).
unsigned AvcLengthSize(const std::uint8_t* record, std::size_t size, unsigned otherwise) {
    return size > 4 ? (record[4] & 0x03u) + 1 : otherwise;
}

}  // namespace

TimelineObserver::TimelineObserver(std::uint32_t stepMs) : m_timeline(stepMs) {}

void TimelineObserver::OnTag(const ObservedTag& tag) {
    std::optional<TimelineFrame> frame = Frame(tag);
    if (!frame) return;
    frame->offset = tag.offset;
    frame->tag = tag.row;
    m_timeline.Add(*frame);
}

std::optional<TimelineFrame> TimelineObserver::Frame(const ObservedTag& tag) {
    if (tag.dataSize == 0) return std::nullopt;
    if (tag.tagType == flv::kVideoTag) return VideoFrame(tag);
    if (tag.tagType == flv::kAudioTag) return AudioFrame(tag);
    return std::nullopt;
}

std::optional<TimelineFrame> TimelineObserver::VideoFrame(const ObservedTag& tag) {
    const std::uint8_t flags = tag.dataByte(0);
    if (IsEnhancedVideo(flags)) return EnhancedFrame(tag, true);
    const std::uint32_t frameType = static_cast<std::uint32_t>(flv::FrameType(flags));
    if (frameType == kVideoCommandFrame) return std::nullopt;
    TimelineFrame frame{true, tag.timestamp, tag.dataSize, frameType == kKeyFrame};
    const int codec = flv::CodecId(flags);
    if (codec != kCodecAvc && codec != kCodecHevc) return frame;
    if (tag.dataSize < 2) return std::nullopt;
    const std::uint8_t packetType = tag.dataByte(1);
    // The parser reads the packet type and CompositionTime of AVC into the head; of the legacy
    // HEVC they are still in the rest.
    const std::size_t skip = kLegacyHeadBytes - std::min(tag.headSize, kLegacyHeadBytes);
    if (tag.restSize < skip) return std::nullopt;
    const std::uint8_t* payload = tag.rest + skip;
    const std::size_t payloadSize = tag.restSize - skip;
    if (packetType == kSequenceHeader) {
        if (codec == kCodecAvc)
            m_avcLengthSize = AvcLengthSize(payload, payloadSize, m_avcLengthSize);
        else
            HevcConfiguration(payload, payloadSize);
    }
    if (packetType != kCodedFrames) return std::nullopt;
    if (codec == kCodecAvc)
        frame.picture = AvcFramePictureType(payload, payloadSize, m_avcLengthSize);
    else
        frame.picture = HevcFramePictureType(payload, payloadSize, m_hevcLengthSize, m_hevcPps);
    return frame;
}

std::optional<TimelineFrame> TimelineObserver::AudioFrame(const ObservedTag& tag) {
    const std::uint8_t flags = tag.dataByte(0);
    if (IsEnhancedAudio(flags)) return EnhancedFrame(tag, false);
    if (flv::SoundFormat(flags) == flv::kSoundFormatAac && tag.headSize >= 2 &&
        tag.head[1] == flv::kAacSequenceHeader)
        return std::nullopt;
    return TimelineFrame{false, tag.timestamp, tag.dataSize};
}

std::optional<TimelineFrame> TimelineObserver::EnhancedFrame(const ObservedTag& tag, bool video) {
    m_scratch.resize(tag.dataSize);
    std::copy(tag.head, tag.head + tag.headSize, m_scratch.begin());
    std::copy(tag.rest, tag.rest + tag.restSize,
              m_scratch.begin() + static_cast<std::ptrdiff_t>(tag.headSize));
    ByteReader reader(m_scratch.data(), m_scratch.size());
    std::uint8_t first = 0;
    reader.u8(first);
    const std::uint32_t frameType = (first >> 4) & 0x07;
    std::uint32_t packetType = first & 0x0F;
    if (!SkipModExPrefixes(reader, packetType)) return std::nullopt;
    if (video && frameType == kVideoCommandFrame && packetType != kVideoMetadata)
        return std::nullopt;
    bool multitrack = false;
    if (packetType == (video ? kVideoMultitrack : kAudioMultitrack)) {
        std::uint8_t layout = 0;
        if (!reader.u8(layout)) return std::nullopt;
        multitrack = true;
        packetType = layout & 0x0F;
        if ((layout >> 4) == kManyTracksManyCodecs) {
            const bool coded =
                packetType == kCodedFrames || (video && packetType == kVideoCodedFramesX);
            if (!coded) return std::nullopt;
            return TimelineFrame{video, tag.timestamp, tag.dataSize,
                                 video && frameType == kKeyFrame};
        }
    }
    const std::uint8_t* fourCc = nullptr;
    if (!reader.bytes(4, fourCc)) return std::nullopt;
    const bool avc = video && !multitrack && std::memcmp(fourCc, "avc1", 4) == 0;
    const bool hevc = video && !multitrack && std::memcmp(fourCc, "hvc1", 4) == 0;
    if (avc && packetType == kSequenceHeader) {
        m_avcLengthSize = AvcLengthSize(reader.current(), reader.remaining(), m_avcLengthSize);
    }
    if (hevc && packetType == kSequenceHeader)
        HevcConfiguration(reader.current(), reader.remaining());
    const bool coded = packetType == kCodedFrames || (video && packetType == kVideoCodedFramesX);
    if (!coded) return std::nullopt;
    TimelineFrame frame{video, tag.timestamp, tag.dataSize, video && frameType == kKeyFrame};
    // CodedFrames of AVC and HEVC carry a CompositionTime; CodedFramesX does not.
    if (avc && (packetType == kVideoCodedFramesX || reader.skip(3))) {
        frame.picture = AvcFramePictureType(reader.current(), reader.remaining(), m_avcLengthSize);
    }
    if (hevc && (packetType == kVideoCodedFramesX || reader.skip(3))) {
        frame.picture =
            HevcFramePictureType(reader.current(), reader.remaining(), m_hevcLengthSize, m_hevcPps);
    }
    return frame;
}

void TimelineObserver::HevcConfiguration(const std::uint8_t* record, std::size_t size) {
    // A new configuration replaces the PPSs of the one before.
    HevcPpsBits pps;
    const std::optional<unsigned> lengthSize = HevcConfigurationRecord(record, size, pps);
    if (!lengthSize) return;
    m_hevcLengthSize = *lengthSize;
    m_hevcPps = pps;
}

}  // namespace engine
