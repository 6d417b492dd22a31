#pragma once
// The FLV analysis engine: one analysis state and the operations that fill and read it. The
// window and vexlor-cli each hold one FlvParser and use it on one thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/amf_document.h"
#include "engine/flv_format.h"
#include "engine/flv_parse_state.h"
#include "engine/parse_options.h"
#include "engine/side_file_writer.h"
#include "engine/tag_listener.h"
#include "engine/tag_observer.h"

namespace engine {

// Fields of an 11-byte tag header.
struct TagHeader {
    int tagType;
    std::uint32_t dataSize;
    std::uint32_t timestamp;
};
TagHeader DecodeTagHeader(const std::uint8_t* header);

// The observers one walk feeds, in the order each tag is shown to them.
using TagObservers = std::vector<TagObserver*>;

class FlvParser {
public:
    FlvParser();
    FlvParser(const FlvParser&) = delete;
    FlvParser& operator=(const FlvParser&) = delete;

    // Analyses one file from its first byte. Every parsed tag is reported to `listener`
    // (OnFlvTag), and so are the texts the user is shown (OnFlvMessage): "Failed to open
    // file!" (then nothing else happens), "Failed to parse flv header!" (the walk still runs)
    // and, at the end of every analysis whose file opened, string 116 ("Finish!").
    //
    // Side files are named from SideFileBaseName(path) with ".264" and ".pcm". A side file
    // that would be the input file itself is not created. A side file that cannot be created,
    // written or closed is logged and listed in sideFileFailures(); the analysis goes on.
    //
    // The `observers` (any number, a null one left out) are shown the bytes of the header, of
    // every tag and of every fault as the walk meets them, so that a check of the file needs
    // no walk of its own; the side files are written by one more observer, wired in here. With
    // options.resync, a tag that cannot be read no longer ends the walk: the walk goes on at
    // the next offset where a plausible tag stands (see Resync), and the tags after the gap
    // are reported and recorded like the others.
    void ParseFLVFile(const std::string& path, const ParseOptions& options, TagListener& listener,
                      const TagObservers& observers);
    void ParseFLVFile(const std::string& path, const ParseOptions& options, TagListener& listener,
                      TagObserver* observer = nullptr);

    // The same analysis of a file that is still being written (a capture), in three steps.
    // BeginFLVFile does what ParseFLVFile does before its walk: false when the file cannot be
    // opened ("Failed to open file!" was reported, and nothing else happens). FollowFLVFile
    // walks the header and every tag that is complete in the file now; a tag cut at the current
    // end is not there yet: it is neither read nor reported, and the next FollowFLVFile starts
    // at its first byte. It returns whether the walk can still go on (false once a tag or the
    // limit ended it). EndFLVFile walks what is left as ParseFLVFile would, then ends the
    // analysis as ParseFLVFile does ("Finish!"). Followed in any number of steps, a file gives
    // the rows, segments, series, side files and observations that ParseFLVFile gives on the
    // finished file, as long as it only grows.
    //
    // A file that became shorter than what the walk has passed, or whose bytes at the last tag
    // walked are no longer that tag's (cut and written anew, as a copytruncate leaves it), is
    // no continuation of what was walked: FollowFLVFile then walks nothing, truncated() turns
    // true and the walk can go no further; EndFLVFile ends the analysis with the tags walked
    // so far, as though the file ended after them.
    bool BeginFLVFile(const std::string& path, const ParseOptions& options, TagListener& listener,
                      const TagObservers& observers);
    bool BeginFLVFile(const std::string& path, const ParseOptions& options, TagListener& listener,
                      TagObserver* observer = nullptr);
    bool FollowFLVFile();
    void EndFLVFile();
    // Between a BeginFLVFile that opened its file and EndFLVFile.
    bool following() const { return m_open; }
    // The followed file was cut short or rewritten under the walk (see BeginFLVFile).
    bool truncated() const { return m_truncated; }

    // Forgets every result of the last analysis.
    void ResetParseState();

    // Segment `index` of the last analysis (0 is the file header, row r of the tag list is
    // segment r + 1). Beyond the last segment begin and end are 0, `listener` is shown
    // "Warning:tag idx exceeds." and the result is false.
    bool GetTagPos(std::uint64_t index, std::int64_t& begin, std::int64_t& end,
                   TagListener& listener) const;

    // The inclusive end offset of the last segment: the last byte the hex view loads. With no
    // segment at all (the header did not parse and no tag did) `end` is -1, so that loading
    // bytes 0 to `end` loads nothing, and the result is false.
    bool GetLastTagEnd(std::int64_t& end) const;

    // The metadata of the script tags, completed with what the video tags showed: a
    // videocodecid of 0 becomes the codec of the last video tag; an empty profile becomes the
    // name of the last AVC profile, an empty level its level as a decimal number.
    void GetMetaData(FlvMetaData& record) const;

    void GetTagCounts(std::uint64_t& video, std::uint64_t& audio) const;

    // Append the differences of successive timestamps (modulo 2^32, as signed numbers).
    void GetVideoIntervals(std::vector<std::int32_t>& series) const;
    void GetAudioIntervals(std::vector<std::int32_t>& series) const;

    // Decodes one script tag body (at most a DataSize, 24 bits, long) and takes the metadata
    // fields it carries.
    void DecodeMetaData(const std::uint8_t* body, std::size_t length);

    const SegmentList& segments() const { return m_state.segments; }
    // How the last analysis went: why its file could not be opened (an errno, EISDIR for a
    // folder; 0 when it opened), whether and why its header step failed, why its walk ended,
    // and the side files asked for that are missing or incomplete, in the order video, audio.
    int openError() const { return m_state.openError; }
    bool headerFailed() const { return m_state.headerFault != HeaderFault::None; }
    HeaderFault headerFault() const { return m_state.headerFault; }
    WalkEnd walkEnd() const { return m_state.walkEnd; }
    // How often the walk went on past a tag it could not read (only with options.resync).
    std::uint64_t resyncs() const { return m_state.resyncs; }
    // The last tag the walk could not read: the one that ended it, or with options.resync the
    // last one it went on past; nothing when every tag it met could be read.
    const std::optional<TagFailure>& tagFailure() const { return m_state.tagFailure; }
    const std::vector<SideFileFailure>& sideFileFailures() const { return m_sideFiles.failures(); }
    const SideFileWriter& sideFiles() const { return m_sideFiles; }
    // Everything the last analysis left behind, as it is stored.
    const FlvParseState& state() const { return m_state; }

private:
    SideFile OpenSideFile(int tagType) const;
    // The walk of ParseFLVFile; with `following`, it stops before whatever is not complete yet.
    void WalkFLVFile(bool following);
    bool HeaderArrived() const;
    // The followed file no longer holds what the walk has passed.
    bool FileTruncated() const;
    // Ends the walk of a followed file that was cut under it after `walkedTo`.
    void MarkTruncated(std::int64_t walkedTo);
    bool TagArrived() const;
    bool ParseFLVHeader();
    bool ParseFLVTag();
    bool Resync(std::int64_t failedTag);
    // What a resync says while following when its answer depends on bytes not written yet.
    bool ResyncNotYet() {
        m_resyncNotYet = true;
        return false;
    }
    bool ParseAudioTag(const TagHeader& tag);
    bool ParseVideoTag(const TagHeader& tag);
    bool ParseScriptTag(const TagHeader& tag);
    // Read for every tag, so the way that works stays in this header and only the failures,
    // which log, are calls.
    const std::uint8_t* ReadTagField(std::uint32_t dataSize, std::uint32_t& remaining,
                                     std::size_t count, const char* tooSmall,
                                     const char* readFailed) {
        const std::uint8_t* bytes = remaining < count ? nullptr : m_state.input.read(count);
        if (bytes == nullptr)
            return TagFieldFailed(dataSize, remaining, count, tooSmall, readFailed);
        remaining -= static_cast<std::uint32_t>(count);
        return bytes;
    }
    const std::uint8_t* ReadTagRest(std::uint32_t length, const char* dataFailed,
                                    bool& previousTagSizeRead) {
        std::size_t got = 0;
        const std::uint8_t* data =
            m_state.input.readUpTo(std::size_t{length} + flv::kPreviousTagSizeSize, got);
        previousTagSizeRead = got == std::size_t{length} + flv::kPreviousTagSizeSize;
        if (data == nullptr || got < length) return TagRestFailed(dataFailed);
        return data;
    }
    static bool CheckPreviousTagSize(bool read, const char* readFailed) {
        return read || PreviousTagSizeFailed(readFailed);
    }
    const std::uint8_t* TagFieldFailed(std::uint32_t dataSize, std::uint32_t remaining,
                                       std::size_t count, const char* tooSmall,
                                       const char* readFailed);
    static const std::uint8_t* TagRestFailed(const char* dataFailed);
    static bool PreviousTagSizeFailed(const char* readFailed);

    // The segment of the tag just read, from `beginPos` to the input's position.
    void RecordSegment(std::int64_t beginPos);
    // Filled in for the observer by the type parsers of a tag that was read completely.
    void ObserveData(const std::uint8_t* head, std::size_t headSize, const std::uint8_t* rest,
                     std::size_t restSize, const AmfDocument* script = nullptr);
    void TakeMetaData(const AmfDocument& document);

    FlvParseState m_state;
    TagObservers m_observers;
    SideFileWriter m_sideFiles;
    ObservedTag m_observed;
    // The script tag being read, decoded: it lives until the observer has seen the tag.
    std::optional<AmfDocument> m_script;
    TagFault m_fault = TagFault::CutShort;
    bool m_afterGap = false;  // the next segment begins after bytes a resync skipped

    // The walk in steps (BeginFLVFile to EndFLVFile).
    bool m_open = false;             // the input and the side files are open
    bool m_headerStepDone = false;   // the header step has run
    bool m_walking = false;          // no tag and no limit has ended the walk
    bool m_resync = false;           // options.resync of the analysis
    bool m_followStep = false;       // the walk runs in FollowFLVFile
    bool m_truncated = false;        // the followed file was cut short under the walk
    std::int64_t m_truncatedAt = 0;  // where the walk had come to then
    // The header of the last tag read and its offset (-1 before the first), to tell a followed
    // file written anew from one that grew.
    std::int64_t m_lastTagOffset = -1;
    std::uint8_t m_lastTagHeader[flv::kTagHeaderSize] = {};
    // A resync that needs bytes not written yet: it is tried again from this failed tag.
    std::optional<std::int64_t> m_resyncAt;
    bool m_resyncNotYet = false;
};

}  // namespace engine
