#pragma once
// What a walk saw, byte by byte, for whoever checks a file beyond what the list shows. The
// parser calls an observer only when one is given; the pointers it hands out are valid only
// during the call.

#include <cstddef>
#include <cstdint>

#include "engine/flv_parse_state.h"

namespace engine {

class AmfDocument;

// One tag read completely, after its segment was recorded.
struct ObservedTag {
    std::int64_t offset = 0;               // its first header byte
    std::int32_t row = 0;                  // the tag list's row of it
    const std::uint8_t* header = nullptr;  // the 11 header bytes
    int tagType = 0;                       // the low 5 bits of header byte 0
    std::uint32_t dataSize = 0;
    std::uint32_t timestamp = 0;
    // The data as the parser read it: its leading fields (flags, packet type, CompositionTime;
    // at most 5 bytes) and the rest, which together are DataSize bytes.
    std::uint8_t head[5] = {};
    std::size_t headSize = 0;
    const std::uint8_t* rest = nullptr;
    std::size_t restSize = 0;
    std::uint32_t previousTagSize = 0;
    // A script tag's body, decoded once for every observer; null for the other tags.
    const AmfDocument* script = nullptr;
    // The input the tag was read from, through which the bytes of a regular file can be read
    // again at their offset; null where there is none to ask.
    const FlvInput* input = nullptr;

    // Byte `index` of the data; index < dataSize.
    std::uint8_t dataByte(std::size_t index) const {
        return index < headSize ? head[index] : rest[index - headSize];
    }
};

class TagObserver {
public:
    virtual ~TagObserver() = default;
    // The bytes the header step read (at most 13: the header and PreviousTagSize0).
    virtual void OnFileHeader(const std::uint8_t* bytes, std::size_t size) = 0;
    virtual void OnTag(const ObservedTag& tag) = 0;
    // `header` holds the 11 header bytes; `endOfData` is where the file's bytes ended when the
    // fault is CutShort.
    virtual void OnTagFault(std::int64_t offset, const std::uint8_t* header, TagFault fault,
                            std::int64_t endOfData) = 0;
    // Fewer than 11 bytes after the last tag.
    virtual void OnTrailingBytes(std::int64_t offset, std::size_t count) = 0;
    // A resync skipped [begin, end): `found` tells whether a tag stands at `end`, or the search
    // reached the end of the file.
    virtual void OnSkipped(std::int64_t begin, std::int64_t end, bool found) = 0;
    virtual void OnWalkEnd(WalkEnd walkEnd, std::int64_t endOfData) = 0;
};

}  // namespace engine
