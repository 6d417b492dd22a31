#pragma once
// Everything one analysis leaves behind, and the files it holds open while it runs.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/chunked_list.h"
#include "engine/flv_input.h"
#include "engine/flv_metadata.h"
#include "engine/flv_seg_pos.h"
#include "engine/segment_list.h"
#include "engine/side_file.h"

namespace engine {

class TagListener;

// Why the walk of the last analysis ended.
enum class WalkEnd {
    NotRun,      // no analysis yet, or its file could not be opened
    EndOfInput,  // the data ran out (a header cut short included)
    TagLimit,    // "Limit 5000 items" ended it
    TagFailed,   // a tag could not be read or had an unknown type
};

using TimestampList = ChunkedList<std::uint32_t>;

struct FlvParseState {
    FlvInput input;
    SideFile videoFile;  // ".264"
    SideFile audioFile;  // ".pcm"
    std::string baseName;
    TagListener* listener = nullptr;
    bool limitItems = false;
    bool headerFailed = false;
    WalkEnd walkEnd = WalkEnd::NotRun;
    std::uint64_t resyncs = 0;  // gaps of bytes the walk skipped past tags it could not read

    std::uint64_t videoTagCount = 0;
    std::uint64_t audioTagCount = 0;
    int avcProfile = 0;
    int avcLevel = 0;
    int nalLengthSize = 0;
    int lastVideoCodecId = 0;

    SegmentList segments;
    TimestampList videoTimestamps;
    TimestampList audioTimestamps;
    FlvMetaData metaData;
    std::vector<SideFileFailure> sideFileFailures;
};

}  // namespace engine
