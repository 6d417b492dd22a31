#include "engine/side_file_writer.h"

#include "engine/byte_reader.h"
#include "engine/engine_log.h"
#include "engine/enhanced_fourcc.h"
#include "engine/flv_format.h"

namespace engine {
namespace {

// Annex B start code written before every parameter set and NAL unit.
constexpr std::uint8_t kStartCode[4] = {0x00, 0x00, 0x00, 0x01};

// ISO/IEC 14496-15: only these profiles carry chroma format, bit depths and sequence
// parameter set extensions after the picture parameter sets.
bool HasHighProfileExtension(std::uint8_t profile) {
    return profile == 100 || profile == 110 || profile == 122 || profile == 144;
}

}  // namespace

void SideFileWriter::Begin(SideFile video, SideFile audio) {
    m_video = std::move(video);
    m_audio = std::move(audio);
}

void SideFileWriter::End() {
    Close(m_video);
    Close(m_audio);
}

void SideFileWriter::Reset() {
    m_video = SideFile();
    m_audio = SideFile();
    m_failures.clear();
    m_nalLengthSize = 4;
}

void SideFileWriter::Close(SideFile& file) {
    file.close();
    if (!file.failed()) return;
    const SideFileFailure failure = file.failure();
    framework::logger::writeLog(FlvParseLog(), 0, "[ParseFLVFile] side file ", failure.path,
                                " could not be completed: ", failure.reason);
    m_failures.push_back(failure);
}

void SideFileWriter::OnTag(const ObservedTag& tag) {
    if (tag.tagType == flv::kAudioTag && m_audio.isOpen()) WriteAudio(tag);
    if (tag.tagType == flv::kVideoTag && m_video.isOpen()) WriteVideo(tag);
}

// Only raw AAC frames go to the side file, without their two header bytes.
void SideFileWriter::WriteAudio(const ObservedTag& tag) {
    const bool aac = flv::SoundFormat(tag.head[0]) == flv::kSoundFormatAac;
    if (aac && tag.headSize == 2 && tag.head[1] != flv::kAacSequenceHeader)
        m_audio.write(tag.rest, tag.restSize);
}

// Only AVC becomes Annex B; the side file receives nothing of other codecs, whose frames are no
// H.264 and would make the file undecodable. An Enhanced RTMP tag's low nibble is its packet
// type, no CodecID.
void SideFileWriter::WriteVideo(const ObservedTag& tag) {
    const std::uint8_t flags = tag.head[0];
    if (IsEnhancedVideo(flags) || flv::CodecId(flags) != flv::kCodecAvc || tag.headSize != 5)
        return;
    if (tag.head[1] == flv::kAvcSequenceHeader) {
        WriteConfiguration(tag.rest, tag.restSize);
    } else {
        WriteNalUnits(tag.rest, tag.restSize);
    }
}

void SideFileWriter::WriteNalUnit(const std::uint8_t* unit, std::size_t length) {
    m_video.write(kStartCode, sizeof kStartCode);
    m_video.write(unit, length);
}

// AVCDecoderConfigurationRecord: its parameter sets, and the NAL length size of the frames
// after it.
void SideFileWriter::WriteConfiguration(const std::uint8_t* data, std::size_t length) {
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
    std::uint8_t version = 0, profile = 0, compatibility = 0, level = 0, lengthSize = 0;
    if (!reader.u8(version) || !reader.u8(profile) || !reader.u8(compatibility) ||
        !reader.u8(level) || !reader.u8(lengthSize)) {
        return;
    }
    m_nalLengthSize = (lengthSize & 0x03) + 1;
    std::uint8_t spsCount = 0;
    if (!reader.u8(spsCount) || !writeParameterSets(spsCount & 0x1F)) return;
    std::uint8_t ppsCount = 0;
    if (!reader.u8(ppsCount) || !writeParameterSets(ppsCount)) return;
    if (reader.atEnd() || !HasHighProfileExtension(profile)) return;
    // chroma_format, bit_depth_luma_minus8, bit_depth_chroma_minus8.
    std::uint8_t spsExtCount = 0;
    if (!reader.skip(3) || !reader.u8(spsExtCount)) return;
    writeParameterSets(spsExtCount);
}

// NAL units, each behind a big-endian length of the configuration's size. A length that runs
// past the data ends the writing of this tag.
void SideFileWriter::WriteNalUnits(const std::uint8_t* data, std::size_t length) {
    ByteReader reader(data, length);
    const auto lengthSize = static_cast<unsigned>(m_nalLengthSize);
    while (!reader.atEnd()) {
        std::uint32_t size = 0;
        const std::uint8_t* unit = nullptr;
        if (!reader.uintBE(lengthSize, size) || !reader.bytes(size, unit)) return;
        WriteNalUnit(unit, size);
    }
}

}  // namespace engine
