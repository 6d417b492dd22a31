#pragma once

#include <cstddef>
#include <optional>

namespace engine {

// The three check boxes of an analysis.
struct ParseOptions {
    bool outputVideo = false;  // write the H.264 side file ".264"
    bool outputAudio = false;  // write the AAC side file ".pcm"
    bool limitItems = false;   // stop after 5000 audio and video tags
    // After a tag that cannot be read, search on for the next tag instead of ending the walk.
    bool resync = false;
    // Refuse anything but a regular file (a FIFO, a device, a socket) before reading it: opening
    // a FIFO waits for a writer, and a second reading of it (the hex load) would see other
    // bytes than the walk did.
    bool regularFileOnly = false;
    // Keep each tag's segment and timestamp (what the list, the hex view and the charts read).
    // Without them a walk keeps nothing per tag, so that its memory does not grow with the file:
    // segments() stays empty and the interval series hold nothing.
    bool keepTagRecords = true;
    // Keep only this many blocks of each list of segments and timestamps in memory and put the
    // rest in a temporary file as they fill (ChunkedList::spillBeyond), for a run that reads
    // them once, in order, on one thread after the walk. None keeps them all in memory.
    std::optional<std::size_t> spillBeyondBlocks = std::nullopt;
};

}  // namespace engine
