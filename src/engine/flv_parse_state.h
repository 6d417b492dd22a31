#pragma once
// Everything one analysis leaves behind, and the files it holds open while it runs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/chunked_list.h"
#include "engine/flv_input.h"
#include "engine/flv_metadata.h"
#include "engine/flv_seg_pos.h"
#include "engine/segment_list.h"

namespace engine {

class TagListener;

// Why the walk of the last analysis ended.
enum class WalkEnd {
    NotRun,      // no analysis yet, or its file could not be opened
    EndOfInput,  // the data ran out (a header cut short included)
    TagLimit,    // "Limit 5000 items" ended it
    TagFailed,   // a tag could not be read or had an unknown type
};

// Why a tag stopped the walk.
enum class TagFault {
    UnknownType,  // a TagType other than 8, 9 and 18
    TooSmall,     // a DataSize that cannot hold the tag's own leading fields
    CutShort,     // the file ends inside the tag
};

// Why the header step failed.
enum class HeaderFault {
    None,
    CutShort,  // fewer than the 9 header bytes and the 4 of PreviousTagSize0
    NotFlv,    // no "FLV" signature, or a version 1 header whose DataOffset is not 9
};

// A tag the walk could not read.
struct TagFailure {
    std::int64_t offset = 0;  // its first header byte
    TagFault fault = TagFault::CutShort;
    int tagType = 0;
    std::uint32_t dataSize = 0;
};

using TimestampList = ChunkedList<std::uint32_t>;

// Hands each interval between successive timestamps to `interval`, in order. Modulo 2^32: a step
// across the wrap of the 32-bit timestamp stays small and positive, a timestamp that goes back
// gives a negative interval.
template <class Interval>
void ForEachInterval(const TimestampList& timestamps, Interval interval) {
    if (timestamps.size() < 2) return;
    std::uint32_t previous = timestamps[0];
    for (std::size_t i = 1; i < timestamps.size(); ++i) {
        const std::uint32_t current = timestamps[i];
        interval(static_cast<std::int32_t>(current - previous));
        previous = current;
    }
}

struct FlvParseState {
    FlvInput input;
    std::string baseName;
    TagListener* listener = nullptr;
    bool limitItems = false;
    bool keepTagRecords = true;
    // Tags read completely so far, whether or not their segments are kept.
    std::uint64_t tagsRead = 0;
    // The errno of a file that could not be opened; EISDIR for a folder, 0 once it opened.
    int openError = 0;
    HeaderFault headerFault = HeaderFault::None;
    WalkEnd walkEnd = WalkEnd::NotRun;
    std::uint64_t resyncs = 0;  // gaps of bytes the walk skipped past tags it could not read
    // The last tag that could not be read: the one that ended the walk (WalkEnd::TagFailed), or
    // the last one a resync went on past.
    std::optional<TagFailure> tagFailure;

    std::uint64_t videoTagCount = 0;
    std::uint64_t audioTagCount = 0;
    int avcProfile = 0;
    int avcLevel = 0;
    int lastVideoCodecId = 0;

    SegmentList segments;
    TimestampList videoTimestamps;
    TimestampList audioTimestamps;
    FlvMetaData metaData;
};

}  // namespace engine
