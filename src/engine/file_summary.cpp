#include "engine/file_summary.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "engine/aac_config.h"
#include "engine/byte_reader.h"
#include "engine/code_tables.h"
#include "engine/enhanced_fourcc.h"
#include "engine/enhanced_picture_size.h"
#include "engine/flv_format.h"

namespace engine {
namespace {

using flv::kAudioTag;
using flv::kCodecAvc;
using flv::kScriptTag;
using flv::kSoundFormatAac;
using flv::kVideoTag;
constexpr int kCodecHevc = 12;  // the Chinese CDNs' legacy HEVC
// Sequence header (AVCPacketType, AACPacketType) and SequenceStart (Enhanced RTMP) alike.
constexpr std::uint32_t kSequenceStart = 0;
constexpr std::uint32_t kCodedFrames = 1;
constexpr std::uint32_t kVideoMultitrack = 6;
constexpr std::uint32_t kAudioMultitrack = 5;
// The legacy header's fields before an AVC or HEVC record: flags, AVCPacketType and
// CompositionTime.
constexpr std::size_t kAvcHeadSize = 5;

// SoundRate of the legacy flags (bits 3-2), where the format does not fix its own.
constexpr std::uint32_t kSoundRates[] = {5512, 11025, 22050, 44100};

std::optional<std::uint32_t> LegacySampleRate(int soundFormat, std::uint8_t flags) {
    switch (soundFormat) {
        case kSoundFormatAac:
            return std::nullopt;  // the AudioSpecificConfig tells
        case 4:                   // Nellymoser 16 kHz mono
            return 16000;
        case 5:   // Nellymoser 8 kHz mono
        case 14:  // MP3 8 kHz
        case 7:   // G.711 A-law
        case 8:   // G.711 mu-law
            return 8000;
        case 11:  // Speex is always 16 kHz
            return 16000;
        default:
            return kSoundRates[(flags >> 2) & 0x03];
    }
}

void Count(StreamSummary& stream, const TimelineFrame& frame) {
    if (stream.frames == 0) {
        stream.firstTimestamp = frame.timestamp;
        stream.lowestTimestamp = frame.timestamp;
        stream.highestTimestamp = frame.timestamp;
    }
    stream.lastTimestamp = frame.timestamp;
    stream.lowestTimestamp = std::min(stream.lowestTimestamp, frame.timestamp);
    stream.highestTimestamp = std::max(stream.highestTimestamp, frame.timestamp);
    ++stream.frames;
    stream.keyFrames += frame.key ? 1 : 0;
    stream.frameBytes += frame.bytes;
}

// The span of the timestamps and one mean frame interval more.
std::optional<double> Lasting(const StreamSummary& stream) {
    if (stream.frames < 2 || stream.highestTimestamp == stream.lowestTimestamp) {
        return std::nullopt;
    }
    const double span = (stream.highestTimestamp - stream.lowestTimestamp) / 1000.0;
    return span * static_cast<double>(stream.frames) / static_cast<double>(stream.frames - 1);
}

}  // namespace

std::optional<double> StreamSummary::FrameRate() const {
    const std::optional<double> seconds = Lasting(*this);
    if (!seconds) return std::nullopt;
    return static_cast<double>(frames) / *seconds;
}

std::optional<double> StreamSummary::Bitrate() const {
    const std::optional<double> seconds = Lasting(*this);
    if (!seconds) return std::nullopt;
    return static_cast<double>(frameBytes) * 8.0 / *seconds;
}

void FileSummary::OnTag(const ObservedTag& tag) {
    if (tag.tagType == kVideoTag) {
        ++m_videoTags;
        Video(tag);
    } else if (tag.tagType == kAudioTag) {
        ++m_audioTags;
        Audio(tag);
    } else if (tag.tagType == kScriptTag) {
        ++m_scriptTags;
    }
}

void FileSummary::Video(const ObservedTag& tag) {
    if (tag.dataSize == 0) return;
    if (!m_video) m_video.emplace();
    VideoFormat(tag, *m_video);
    if (const std::optional<TimelineFrame> frame = m_frames.Frame(tag)) Count(*m_video, *frame);
}

void FileSummary::Audio(const ObservedTag& tag) {
    if (tag.dataSize == 0) return;
    if (!m_audio) m_audio.emplace();
    AudioFormat(tag, *m_audio);
    if (const std::optional<TimelineFrame> frame = m_frames.Frame(tag)) Count(*m_audio, *frame);
}

void FileSummary::VideoFormat(const ObservedTag& tag, StreamSummary& stream) {
    const std::uint8_t flags = tag.dataByte(0);
    if (IsEnhancedVideo(flags)) {
        EnhancedFormat(tag, true, stream);
        return;
    }
    const int codec = flv::CodecId(flags);
    if (stream.codec.empty()) stream.codec = VideoCodecName(codec);
    if (stream.width || (codec != kCodecAvc && codec != kCodecHevc)) return;
    if (tag.headSize < kAvcHeadSize || tag.head[1] != kSequenceStart) return;
    const std::optional<SpsPictureSize> picture =
        SequenceStartPictureSize(codec == kCodecAvc ? "avc1" : "hvc1", {tag.rest, tag.restSize});
    if (picture) {
        stream.width = picture->width;
        stream.height = picture->height;
    }
}

void FileSummary::AudioFormat(const ObservedTag& tag, StreamSummary& stream) {
    const std::uint8_t flags = tag.dataByte(0);
    if (IsEnhancedAudio(flags)) {
        EnhancedFormat(tag, false, stream);
        return;
    }
    const int soundFormat = flv::SoundFormat(flags);
    if (stream.codec.empty()) stream.codec = AudioCodecName(soundFormat);
    if (stream.sampleRate) return;
    if (soundFormat != kSoundFormatAac) {
        stream.sampleRate = LegacySampleRate(soundFormat, flags);
        stream.channels = (flags & 0x01) + 1u;  // SoundType: mono or stereo
        return;
    }
    if (tag.headSize < 2 || tag.head[1] != kSequenceStart) return;
    if (const auto config = ParseAudioSpecificConfig(tag.rest, tag.restSize)) {
        stream.sampleRate = config->sampleRate;
        stream.channels = config->channels;
    }
}

void FileSummary::EnhancedFormat(const ObservedTag& tag, bool video, StreamSummary& stream) {
    if (!stream.codec.empty() && (video ? stream.width.has_value() : stream.sampleRate.has_value()))
        return;
    m_scratch.resize(tag.dataSize);
    std::copy(tag.head, tag.head + tag.headSize, m_scratch.begin());
    std::copy(tag.rest, tag.rest + tag.restSize,
              m_scratch.begin() + static_cast<std::ptrdiff_t>(tag.headSize));
    ByteReader reader(m_scratch.data(), m_scratch.size());
    std::uint8_t first = 0;
    reader.u8(first);
    std::uint32_t packetType = first & 0x0F;
    if (!SkipModExPrefixes(reader, packetType)) return;
    const bool multitrack = packetType == (video ? kVideoMultitrack : kAudioMultitrack);
    if (multitrack) {
        // The tracks' FourCC, when they share one; their sizes are not taken.
        std::uint8_t layout = 0;
        if (!reader.u8(layout) || (layout >> 4) == 2) return;
    }
    const std::uint8_t* fourCcBytes = nullptr;
    if (!reader.bytes(4, fourCcBytes)) return;
    const std::string_view fourCc(reinterpret_cast<const char*>(fourCcBytes), 4);
    if (stream.codec.empty()) stream.codec = fourCc;
    if (multitrack) return;
    const std::span<const std::uint8_t> body(reader.current(), reader.remaining());
    if (video) {
        const int frameType = (first >> 4) & 0x07;  // bit 7 is IsExHeader
        std::optional<SpsPictureSize> picture;
        if (packetType == kSequenceStart) {
            picture = SequenceStartPictureSize(fourCc, body);
        } else if (packetType == kCodedFrames && frameType == flv::kKeyFrame) {
            picture = KeyFramePictureSize(fourCc, body);
        }
        if (picture) {
            stream.width = picture->width;
            stream.height = picture->height;
        }
        return;
    }
    if (fourCc != "mp4a" || packetType != kSequenceStart) return;
    if (const auto config = ParseAudioSpecificConfig(body.data(), body.size())) {
        stream.sampleRate = config->sampleRate;
        stream.channels = config->channels;
    }
}

std::optional<double> FileSummary::Duration() const {
    std::optional<std::uint32_t> lowest;
    std::optional<std::uint32_t> highest;
    for (const std::optional<StreamSummary>* stream : {&m_video, &m_audio}) {
        if (!*stream || (*stream)->frames == 0) continue;
        lowest = std::min(lowest.value_or((*stream)->lowestTimestamp), (*stream)->lowestTimestamp);
        highest =
            std::max(highest.value_or((*stream)->highestTimestamp), (*stream)->highestTimestamp);
    }
    if (!lowest) return std::nullopt;
    return (*highest - *lowest) / 1000.0;
}

std::optional<std::int64_t> FileSummary::StartOffset() const {
    if (!m_video || !m_audio || m_video->frames == 0 || m_audio->frames == 0) return std::nullopt;
    return std::int64_t{m_video->firstTimestamp} - std::int64_t{m_audio->firstTimestamp};
}

}  // namespace engine
