#pragma once

#include <cstdint>
#include <string_view>

#include "engine/tag_facts.h"

namespace engine {

// How the engine reaches whoever shows the analysis (the window, the command line, tests).
class TagListener {
public:
    virtual ~TagListener() = default;

    // One report per parsed tag; returns whether a row was added (the engine ignores it).
    // `fourCc` holds the four bytes of an Enhanced RTMP tag's FourCC as they stand in the file,
    // and is empty for any other tag and for an Enhanced tag too short to hold them; it is
    // valid during the call only.
    virtual bool OnFlvTag(int tagType, int dataSize, std::uint32_t timestamp, int streamId,
                          std::uint8_t firstByte, std::string_view fourCc) = 0;

    // What an audio or video tag's fields after its first byte say (packet type,
    // CompositionTime), just before its OnFlvTag.
    virtual void OnFlvTagFacts(const TagFacts& facts) { (void)facts; }

    // A text the window shows in a modal OK box ("Failed to open file!", "Finish!", ...).
    // The engine goes on only when this returns.
    virtual void OnFlvMessage(std::string_view text) = 0;
};

}  // namespace engine
