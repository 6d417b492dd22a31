#include "engine/flv_parser.h"

#include "engine/byte_reader.h"
#include "engine/engine_log.h"
#include "engine/resource_strings.h"
#include "engine/rtmp_log_hook.h"

namespace engine {
namespace {

constexpr const char* kFailedToOpenFile = "Failed to open file!";
constexpr const char* kFailedToParseHeader = "Failed to parse flv header!";
constexpr const char* kTagIndexExceeds = "Warning:tag idx exceeds.";

constexpr std::size_t kFileHeaderSize = 9;
constexpr std::size_t kTagHeaderSize = 11;
constexpr std::size_t kPreviousTagSizeSize = 4;

// With "Limit 5000 items" the walk ends once this many audio and video tags are parsed.
constexpr std::uint64_t kTagLimit = 5000;

constexpr int kAudioTag = 8;
constexpr int kVideoTag = 9;
constexpr int kScriptTag = 18;

}  // namespace

TagHeader DecodeTagHeader(const std::uint8_t* header) {
    TagHeader tag;
    tag.tagType = header[0] & 0x1F;
    tag.dataSize = ReadBE24(header + 1);
    // Timestamp holds the lower 24 bits, TimestampExtended the upper 8.
    tag.timestamp = ReadBE24(header + 4) | (std::uint32_t{header[7]} << 24);
    return tag;
}

FlvParser::FlvParser() {
    InstallRtmpLogHook();
}

void FlvParser::ResetParseState() {
    m_state.input.close();
    m_state.videoFile = SideFile();
    m_state.audioFile = SideFile();
    m_state.sideFileFailures.clear();
    m_state.headerFailed = false;
    m_state.walkEnd = WalkEnd::NotRun;
    m_state.videoTagCount = 0;
    m_state.audioTagCount = 0;
    m_state.avcProfile = 0;
    m_state.avcLevel = 0;
    m_state.nalLengthSize = 4;
    m_state.lastVideoCodecId = -1;
    m_state.segments.clear();
    m_state.videoTimestamps.clear();
    m_state.audioTimestamps.clear();
    m_state.metaData = FlvMetaData{};
}

SideFile FlvParser::OpenSideFile(int tagType) const {
    std::string path = m_state.baseName + "." + (tagType == kAudioTag ? "pcm" : "264");
    // A path such as "movie.264" has the base name "movie"; its video side file would be the
    // input itself, and creating it would truncate what is being read.
    if (m_state.input.isSameFile(path)) return SideFile::refused(path, "it is the file analysed");
    return SideFile::create(path);
}

void FlvParser::CloseSideFile(SideFile& file) {
    file.close();
    if (!file.failed()) return;
    const SideFileFailure failure = file.failure();
    framework::logger::writeLog(FlvParseLog(), 0, "[ParseFLVFile] side file ", failure.path,
                                " could not be completed: ", failure.reason);
    m_state.sideFileFailures.push_back(failure);
}

void FlvParser::ParseFLVFile(const std::string& path, const ParseOptions& options,
                             TagListener& listener) {
    ResetParseState();
    if (!m_state.input.open(path)) {
        listener.OnFlvMessage(kFailedToOpenFile);
        return;
    }
    m_state.listener = &listener;
    m_state.limitItems = options.limitItems;
    m_state.baseName = SideFileBaseName(path);
    if (options.outputVideo) m_state.videoFile = OpenSideFile(kVideoTag);
    if (options.outputAudio) m_state.audioFile = OpenSideFile(kAudioTag);

    if (!ParseFLVHeader()) {
        m_state.headerFailed = true;
        listener.OnFlvMessage(kFailedToParseHeader);
    }

    m_state.walkEnd = WalkEnd::EndOfInput;
    while (!m_state.input.atEnd()) {
        if (!ParseFLVTag()) {
            m_state.walkEnd = WalkEnd::TagFailed;
            break;
        }
        if (m_state.limitItems && m_state.videoTagCount + m_state.audioTagCount + 1 > kTagLimit) {
            m_state.walkEnd = WalkEnd::TagLimit;
            break;
        }
    }

    m_state.input.close();
    CloseSideFile(m_state.videoFile);
    CloseSideFile(m_state.audioFile);
    m_state.listener = nullptr;
    listener.OnFlvMessage(ResourceString(ids::kFinish));
}

bool FlvParser::ParseFLVHeader() {
    ParseScope scope;
    auto* log = FlvParseLog();
    const std::int64_t beginPos = m_state.input.position();

    const std::uint8_t* header = m_state.input.read(kFileHeaderSize);
    if (header == nullptr) {
        framework::logger::writeLog(log, 0, "[ParseFLVHeader] read the flv header failed");
        return false;
    }
    // Version 1 fixes the header at 9 bytes; later versions may grow it, so only version 1
    // is held to it. DataOffset is never used to seek.
    if (header[3] == 1 && ReadBE32(header + 5) != kFileHeaderSize) {
        framework::logger::writeLog(log, 0,
                                    "[ParseFLVHeader] check of the flv header length failed");
        return false;
    }
    if (header[0] != 'F' || header[1] != 'L' || header[2] != 'V') {
        framework::logger::writeLog(log, 0, "[ParseFLVHeader] flv header signature is not right");
        return false;
    }

    const std::uint8_t* previousTagSize0 = m_state.input.read(kPreviousTagSizeSize);
    if (previousTagSize0 == nullptr) {
        framework::logger::writeLog(log, 0, "[ParseFLVHeader] read PreviousTagSize0 failed");
        return false;
    }
    if (ReadBE32(previousTagSize0) != 0) {
        framework::logger::writeLog(log, 4, "[ParseFLVHeader] PreviousTagSize0  != 0");
    }
    m_state.segments.appendFollowing({beginPos, m_state.input.position() - 1});
    return true;
}

bool FlvParser::ParseFLVTag() {
    ParseScope scope;
    const std::int64_t beginPos = m_state.input.position();

    const std::uint8_t* bytes = m_state.input.read(kTagHeaderSize);
    // A header cut short is where the input ends; those bytes are not reported.
    if (bytes == nullptr) return true;
    // Decoded before the next read moves the read buffer on.
    const TagHeader tag = DecodeTagHeader(bytes);

    bool parsed = false;
    switch (tag.tagType) {
        case kAudioTag:
            parsed = ParseAudioTag(tag);
            break;
        case kVideoTag:
            parsed = ParseVideoTag(tag);
            break;
        case kScriptTag:
            parsed = ParseScriptTag(tag);
            break;
        default:
            framework::logger::writeLog(FlvParseLog(), 0, "[ParseFLVTag] unknown tag type");
            return false;
    }
    if (!parsed) return false;
    if (m_state.segments.empty()) {
        // The header step failed, so segment 0 was never recorded: the bytes it consumed before
        // this first tag stand in for it, and list row r still shows segment r + 1.
        m_state.segments.appendFollowing({0, beginPos - 1});
    }
    m_state.segments.appendFollowing({beginPos, m_state.input.position() - 1});
    return true;
}

// `count` bytes of a tag's own header fields (flags, packet type, ...) taken from its data,
// valid until the next read. Null, after logging, when DataSize cannot hold them (`tooSmall`,
// followed by the DataSize) or the file ends first (`readFailed`).
const std::uint8_t* FlvParser::ReadTagField(std::uint32_t dataSize, std::uint32_t& remaining,
                                            std::size_t count, const char* tooSmall,
                                            const char* readFailed) {
    if (remaining < count) {
        framework::logger::writeLog(FlvParseLog(), 0, tooSmall, dataSize);
        return nullptr;
    }
    const std::uint8_t* bytes = m_state.input.read(count);
    if (bytes == nullptr) {
        framework::logger::writeLog(FlvParseLog(), 0, readFailed);
        return nullptr;
    }
    remaining -= static_cast<std::uint32_t>(count);
    return bytes;
}

// The rest of a tag, its data and the PreviousTagSize after it, in one read: the data, valid
// until the next read, or null after logging `dataFailed` when the file ends inside it.
// `previousTagSizeRead` tells whether the PreviousTagSize followed; a parser that has a use for
// the data of a cut tag (the metadata of a script tag) has it before CheckPreviousTagSize.
const std::uint8_t* FlvParser::ReadTagRest(std::uint32_t length, const char* dataFailed,
                                           bool& previousTagSizeRead) {
    std::size_t got = 0;
    const std::uint8_t* data =
        m_state.input.readUpTo(std::size_t{length} + kPreviousTagSizeSize, got);
    previousTagSizeRead = got == std::size_t{length} + kPreviousTagSizeSize;
    if (data == nullptr || got < length) {
        framework::logger::writeLog(FlvParseLog(), 0, dataFailed);
        return nullptr;
    }
    return data;
}

bool FlvParser::CheckPreviousTagSize(bool read, const char* readFailed) {
    if (!read) framework::logger::writeLog(FlvParseLog(), 0, readFailed);
    return read;
}

bool FlvParser::GetTagPos(std::uint64_t index, std::int64_t& begin, std::int64_t& end,
                          TagListener& listener) const {
    if (index < m_state.segments.size()) {
        const FlvSegPos segment = m_state.segments[static_cast<std::size_t>(index)];
        begin = segment.beginPos;
        end = segment.endPos;
        return true;
    }
    begin = 0;
    end = 0;
    listener.OnFlvMessage(kTagIndexExceeds);
    return false;
}

bool FlvParser::GetLastTagEnd(std::int64_t& end) const {
    if (m_state.segments.empty()) {
        end = -1;
        return false;
    }
    end = m_state.segments.back().endPos;
    return true;
}

}  // namespace engine
