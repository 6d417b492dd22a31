#include "engine/flv_parser.h"

#include <algorithm>
#include <vector>

#include "engine/byte_reader.h"
#include "engine/code_tables.h"
#include "engine/engine_log.h"
#include "engine/flv_format.h"
#include "engine/resource_strings.h"
#include "engine/rtmp_log_hook.h"

namespace engine {
namespace {

using flv::kAudioTag;
using flv::kFileHeaderSize;
using flv::kPreviousTagSizeSize;
using flv::kScriptTag;
using flv::kTagHeaderSize;
using flv::kVideoTag;

constexpr const char* kFailedToOpenFile = "Failed to open file!";
constexpr const char* kFailedToParseHeader = "Failed to parse flv header!";
constexpr const char* kTagIndexExceeds = "Warning:tag idx exceeds.";

// With "Limit 5000 items" the walk ends once this many audio and video tags are parsed.
constexpr std::uint64_t kTagLimit = 5000;

}  // namespace

TagHeader DecodeTagHeader(const std::uint8_t* header) {
    TagHeader tag;
    tag.tagType = header[0] & flv::kTagTypeMask;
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
    m_sideFiles.Reset();
    m_state.openError = 0;
    m_state.headerFault = HeaderFault::None;
    m_state.walkEnd = WalkEnd::NotRun;
    m_state.resyncs = 0;
    m_state.tagFailure.reset();
    m_state.videoTagCount = 0;
    m_state.audioTagCount = 0;
    m_state.avcProfile = 0;
    m_state.avcLevel = 0;
    m_state.lastVideoCodecId = -1;
    m_state.segments.clear();
    m_state.tagsRead = 0;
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

void FlvParser::ParseFLVFile(const std::string& path, const ParseOptions& options,
                             TagListener& listener, const TagObservers& observers) {
    if (BeginFLVFile(path, options, listener, observers)) EndFLVFile();
}

void FlvParser::ParseFLVFile(const std::string& path, const ParseOptions& options,
                             TagListener& listener, TagObserver* observer) {
    ParseFLVFile(path, options, listener, TagObservers{observer});
}

bool FlvParser::BeginFLVFile(const std::string& path, const ParseOptions& options,
                             TagListener& listener, TagObserver* observer) {
    return BeginFLVFile(path, options, listener, TagObservers{observer});
}

bool FlvParser::BeginFLVFile(const std::string& path, const ParseOptions& options,
                             TagListener& listener, const TagObservers& observers) {
    if (m_open) EndFLVFile();
    ResetParseState();
    m_observers.clear();
    for (TagObserver* observer : observers) {
        if (observer != nullptr) m_observers.push_back(observer);
    }
    m_afterGap = false;
    m_headerStepDone = false;
    m_walking = true;
    m_resync = options.resync;
    m_resyncAt.reset();
    m_resyncNotYet = false;
    m_truncated = false;
    m_lastTagOffset = -1;
    if (!m_state.input.open(path, options.regularFileOnly)) {
        m_state.openError = m_state.input.openError();
        m_observers.clear();
        framework::logger::writeLog(FlvParseLog(), 0, "[ParseFLVFile] ", path,
                                    " cannot be opened: ", m_state.input.openErrorText());
        listener.OnFlvMessage(kFailedToOpenFile);
        return false;
    }
    m_open = true;
    m_state.listener = &listener;
    m_state.limitItems = options.limitItems;
    m_state.keepTagRecords = options.keepTagRecords;
    if (options.spillBeyondBlocks) {
        m_state.segments.spillBeyond(*options.spillBeyondBlocks);
        m_state.videoTimestamps.spillBeyond(*options.spillBeyondBlocks);
        m_state.audioTimestamps.spillBeyond(*options.spillBeyondBlocks);
    }
    m_state.baseName = SideFileBaseName(path);
    m_sideFiles.Begin(options.outputVideo ? OpenSideFile(kVideoTag) : SideFile(),
                      options.outputAudio ? OpenSideFile(kAudioTag) : SideFile());
    if (m_sideFiles.writing()) m_observers.push_back(&m_sideFiles);
    return true;
}

bool FlvParser::FollowFLVFile() {
    if (!m_open) return false;
    m_state.input.refreshSize();
    // Bytes written anew at an offset the walk has passed are no tags of this walk.
    if (m_walking && FileTruncated()) MarkTruncated(m_state.input.position());
    if (!m_truncated) WalkFLVFile(true);
    return m_walking;
}

void FlvParser::MarkTruncated(std::int64_t walkedTo) {
    framework::logger::writeLog(FlvParseLog(), 0, "[FollowFLVFile] the file was truncated under ",
                                "the walk at ", walkedTo);
    m_truncated = true;
    m_truncatedAt = walkedTo;
    m_walking = false;
}

bool FlvParser::FileTruncated() const {
    const std::int64_t size = m_state.input.fileSize();
    if (size < 0) return false;
    if (size < m_state.input.position()) return true;
    if (m_lastTagOffset < 0) return false;
    std::uint8_t header[kTagHeaderSize];
    return m_state.input.readAt(m_lastTagOffset, header, sizeof header) != sizeof header ||
           !std::equal(header, header + sizeof header, m_lastTagHeader);
}

void FlvParser::EndFLVFile() {
    if (!m_open) return;
    // The size of the finished file: what a resync may search and where the data ends.
    m_state.input.refreshSize();
    // A file cut under the follow ends where its walk had come to.
    if (!m_truncated) WalkFLVFile(false);

    const std::int64_t size = m_truncated ? m_truncatedAt : m_state.input.fileSize();
    for (TagObserver* observer : m_observers)
        observer->OnWalkEnd(m_state.walkEnd, size >= 0 ? size : m_state.input.position());
    m_observers.clear();
    m_state.input.close();
    m_sideFiles.End();
    TagListener& listener = *m_state.listener;
    m_state.listener = nullptr;
    m_open = false;
    listener.OnFlvMessage(ResourceString(ids::kFinish));
}

bool FlvParser::HeaderArrived() const {
    return m_state.input.fileSize() - m_state.input.position() >=
           static_cast<std::int64_t>(kFileHeaderSize + kPreviousTagSizeSize);
}

bool FlvParser::TagArrived() const {
    std::uint8_t header[kTagHeaderSize];
    if (!m_state.input.peek(kTagHeaderSize, header)) return false;
    const TagHeader tag = DecodeTagHeader(header);
    // A tag of an unknown type ends the walk on its header alone.
    if (tag.tagType != kAudioTag && tag.tagType != kVideoTag && tag.tagType != kScriptTag) {
        return true;
    }
    const std::int64_t size =
        static_cast<std::int64_t>(kTagHeaderSize + kPreviousTagSizeSize) + tag.dataSize;
    return m_state.input.fileSize() - m_state.input.position() >= size;
}

void FlvParser::WalkFLVFile(bool following) {
    m_followStep = following;
    if (!m_headerStepDone) {
        if (following && !HeaderArrived()) return;
        m_headerStepDone = true;
        if (!ParseFLVHeader()) m_state.listener->OnFlvMessage(kFailedToParseHeader);
        m_state.walkEnd = WalkEnd::EndOfInput;
    }
    while (m_walking && !m_state.input.atEnd()) {
        std::int64_t failedTag = 0;
        if (m_resyncAt) {
            failedTag = *m_resyncAt;
            m_resyncAt.reset();
        } else {
            if (following && !TagArrived()) return;
            failedTag = m_state.input.position();
            if (ParseFLVTag()) {
                if (m_state.limitItems &&
                    m_state.videoTagCount + m_state.audioTagCount + 1 > kTagLimit) {
                    m_state.walkEnd = WalkEnd::TagLimit;
                    m_walking = false;
                }
                continue;
            }
            if (m_truncated) return;
        }
        if (m_resync && Resync(failedTag)) continue;
        if (m_resyncNotYet) {
            m_resyncNotYet = false;
            m_resyncAt = failedTag;
            return;
        }
        m_state.walkEnd = WalkEnd::TagFailed;
        m_walking = false;
    }
}

bool FlvParser::ParseFLVHeader() {
    ParseScope scope;
    auto* log = FlvParseLog();
    const std::int64_t beginPos = m_state.input.position();

    // What the step read, for the observer, whichever way it ends.
    std::uint8_t seen[kFileHeaderSize + kPreviousTagSizeSize] = {};
    std::size_t seenSize = 0;
    auto observe = [&](HeaderFault fault) {
        m_state.headerFault = fault;
        for (TagObserver* observer : m_observers) observer->OnFileHeader(seen, seenSize);
        return fault == HeaderFault::None;
    };

    std::size_t got = 0;
    const std::uint8_t* header = m_state.input.readUpTo(kFileHeaderSize, got);
    if (header != nullptr) std::copy(header, header + got, seen);
    seenSize = got;
    if (got < kFileHeaderSize) {
        framework::logger::writeLog(log, 0, "[ParseFLVHeader] read the flv header failed");
        return observe(HeaderFault::CutShort);
    }
    // Version 1 fixes the header at 9 bytes; later versions may grow it, so only version 1
    // is held to it. DataOffset is never used to seek.
    if (header[3] == 1 && ReadBE32(header + 5) != kFileHeaderSize) {
        framework::logger::writeLog(log, 0,
                                    "[ParseFLVHeader] check of the flv header length failed");
        return observe(HeaderFault::NotFlv);
    }
    if (header[0] != 'F' || header[1] != 'L' || header[2] != 'V') {
        framework::logger::writeLog(log, 0, "[ParseFLVHeader] flv header signature is not right");
        return observe(HeaderFault::NotFlv);
    }

    const std::uint8_t* previousTagSize0 = m_state.input.readUpTo(kPreviousTagSizeSize, got);
    if (previousTagSize0 != nullptr)
        std::copy(previousTagSize0, previousTagSize0 + got, seen + seenSize);
    seenSize += got;
    if (got < kPreviousTagSizeSize) {
        framework::logger::writeLog(log, 0, "[ParseFLVHeader] read PreviousTagSize0 failed");
        return observe(HeaderFault::CutShort);
    }
    if (ReadBE32(previousTagSize0) != 0) {
        framework::logger::writeLog(log, 4, "[ParseFLVHeader] PreviousTagSize0  != 0");
    }
    if (m_state.keepTagRecords)
        m_state.segments.appendFollowing({beginPos, m_state.input.position() - 1});
    return observe(HeaderFault::None);
}

bool FlvParser::ParseFLVTag() {
    ParseScope scope;
    const std::int64_t beginPos = m_state.input.position();

    std::size_t got = 0;
    const std::uint8_t* bytes = m_state.input.readUpTo(kTagHeaderSize, got);
    // A header cut short is where the input ends; those bytes are not reported.
    if (got < kTagHeaderSize) {
        for (TagObserver* observer : m_observers) {
            if (got > 0) observer->OnTrailingBytes(beginPos, got);
        }
        return true;
    }
    // Decoded (and kept) before the next read moves the read buffer on.
    const TagHeader tag = DecodeTagHeader(bytes);
    std::uint8_t header[kTagHeaderSize];
    std::copy(bytes, bytes + kTagHeaderSize, header);
    m_fault = TagFault::CutShort;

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
            m_fault = TagFault::UnknownType;
            break;
    }
    if (!parsed) {
        m_script.reset();
        // The step saw all of this tag's bytes in the followed file, and they are gone: its
        // writer cut the file under the walk, which is no fault of the tag.
        if (m_followStep && m_fault == TagFault::CutShort) {
            MarkTruncated(beginPos);
            return false;
        }
        m_state.tagFailure = TagFailure{beginPos, m_fault, tag.tagType, tag.dataSize};
        for (TagObserver* observer : m_observers)
            observer->OnTagFault(beginPos, header, m_fault, m_state.input.position());
        return false;
    }
    m_lastTagOffset = beginPos;
    std::copy(header, header + kTagHeaderSize, m_lastTagHeader);
    if (m_state.keepTagRecords) RecordSegment(beginPos);
    m_afterGap = false;
    ++m_state.tagsRead;
    if (!m_observers.empty()) {
        m_observed.offset = beginPos;
        m_observed.input = &m_state.input;
        m_observed.row = static_cast<std::int32_t>(m_state.tagsRead - 1);
        m_observed.header = header;
        m_observed.tagType = tag.tagType;
        m_observed.dataSize = tag.dataSize;
        m_observed.timestamp = tag.timestamp;
        for (TagObserver* observer : m_observers) observer->OnTag(m_observed);
        m_observed.script = nullptr;
    }
    m_script.reset();
    return true;
}

void FlvParser::RecordSegment(std::int64_t beginPos) {
    if (m_state.segments.empty()) {
        // The header step failed, so segment 0 was never recorded: the bytes it consumed before
        // this first tag stand in for it, and list row r still shows segment r + 1.
        m_state.segments.appendFollowing({0, beginPos - 1});
    }
    const FlvSegPos segment{beginPos, m_state.input.position() - 1};
    if (m_afterGap) {
        m_state.segments.appendAfterGap(segment);
    } else {
        m_state.segments.appendFollowing(segment);
    }
}

void FlvParser::ObserveData(const std::uint8_t* head, std::size_t headSize,
                            const std::uint8_t* rest, std::size_t restSize,
                            const AmfDocument* script) {
    if (m_observers.empty()) return;
    m_observed.script = script;
    m_observed.headSize = std::min(headSize, sizeof m_observed.head);
    std::copy(head, head + m_observed.headSize, m_observed.head);
    m_observed.rest = rest;
    m_observed.restSize = restSize;
    m_observed.previousTagSize = ReadBE32(rest + restSize);
}

// A tag that cannot be read leaves the walk without a known place to go on; the next offset
// after its first byte where a tag header of a known type stands (the filter and reserved bits
// clear, StreamID 0) whose PreviousTagSize, DataSize + 11 bytes further, matches it is where
// the tags go on. A chance match needs those 8 bits, 24 bits of StreamID and 32 bits of
// PreviousTagSize to agree, so the search trusts the first it finds.
bool FlvParser::Resync(std::int64_t failedTag) {
    const std::int64_t fileSize = m_state.input.fileSize();
    if (fileSize < 0) return false;  // a pipe cannot be searched
    constexpr std::size_t kWindow = 64 * 1024;
    std::vector<std::uint8_t> window(kWindow + kTagHeaderSize);
    for (std::int64_t base = failedTag + 1; base + static_cast<std::int64_t>(kTagHeaderSize) +
                                                static_cast<std::int64_t>(kPreviousTagSizeSize) <=
                                            fileSize;
         base += kWindow) {
        const std::size_t got = m_state.input.readAt(base, window.data(), window.size());
        for (std::size_t i = 0; i + kTagHeaderSize <= got && i < kWindow; ++i) {
            const std::uint8_t* h = window.data() + i;
            if (h[0] != kAudioTag && h[0] != kVideoTag && h[0] != kScriptTag) continue;
            if (h[8] != 0 || h[9] != 0 || h[10] != 0) continue;
            const std::uint32_t dataSize = ReadBE24(h + 1);
            if (dataSize == 0) continue;
            const std::int64_t candidate = base + static_cast<std::int64_t>(i);
            const std::int64_t trailer =
                candidate + static_cast<std::int64_t>(kTagHeaderSize) + dataSize;
            if (trailer + static_cast<std::int64_t>(kPreviousTagSizeSize) > fileSize) {
                // While the file grows, this may still turn out to be the tag to go on at.
                if (m_followStep) return ResyncNotYet();
                continue;
            }
            std::uint8_t previousTagSize[kPreviousTagSizeSize];
            if (m_state.input.readAt(trailer, previousTagSize, sizeof previousTagSize) !=
                    sizeof previousTagSize ||
                ReadBE32(previousTagSize) != dataSize + kTagHeaderSize) {
                continue;
            }
            // Bytes that only look like a tag header seldom hold a video first byte whose
            // fields all have a name.
            std::uint8_t videoFlags = 0;
            if (h[0] == kVideoTag &&
                (m_state.input.readAt(candidate + static_cast<std::int64_t>(kTagHeaderSize),
                                      &videoFlags, 1) != 1 ||
                 !VideoFlagsNamed(videoFlags))) {
                continue;
            }
            if (!m_state.input.seek(candidate)) return false;
            framework::logger::writeLog(FlvParseLog(), 0, "[ParseFLVFile] resync: skipped ",
                                        candidate - failedTag, " bytes from offset ", failedTag);
            for (TagObserver* observer : m_observers)
                observer->OnSkipped(failedTag, candidate, true);
            m_afterGap = true;
            ++m_state.resyncs;
            return true;
        }
    }
    if (m_followStep) return ResyncNotYet();
    // Nothing after it: the tag was the file's last, or no tag stands behind the damage.
    if (m_fault != TagFault::CutShort) {
        for (TagObserver* observer : m_observers) observer->OnSkipped(failedTag, fileSize, false);
    }
    return false;
}

// ReadTagField gives `count` bytes of a tag's own header fields (flags, packet type, ...) taken
// from its data, valid until the next read; here it fails, after logging, when DataSize cannot
// hold them (`tooSmall`, followed by the DataSize) or the file ends first (`readFailed`).
const std::uint8_t* FlvParser::TagFieldFailed(std::uint32_t dataSize, std::uint32_t remaining,
                                              std::size_t count, const char* tooSmall,
                                              const char* readFailed) {
    if (remaining < count) {
        framework::logger::writeLog(FlvParseLog(), 0, tooSmall, dataSize);
        m_fault = TagFault::TooSmall;
        return nullptr;
    }
    framework::logger::writeLog(FlvParseLog(), 0, readFailed);
    return nullptr;
}

// ReadTagRest reads the rest of a tag, its data and the PreviousTagSize after it, in one read,
// and fails here, after logging `dataFailed`, when the file ends inside the data.
// `previousTagSizeRead` tells whether the PreviousTagSize followed; a parser that has a use for
// the data of a cut tag (the metadata of a script tag) has it before CheckPreviousTagSize.
const std::uint8_t* FlvParser::TagRestFailed(const char* dataFailed) {
    framework::logger::writeLog(FlvParseLog(), 0, dataFailed);
    return nullptr;
}

bool FlvParser::PreviousTagSizeFailed(const char* readFailed) {
    framework::logger::writeLog(FlvParseLog(), 0, readFailed);
    return false;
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
