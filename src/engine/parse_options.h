#pragma once

namespace engine {

// The three check boxes of an analysis.
struct ParseOptions {
    bool outputVideo = false;  // write the H.264 side file ".264"
    bool outputAudio = false;  // write the AAC side file ".pcm"
    bool limitItems = false;   // stop after 5000 audio and video tags
    // After a tag that cannot be read, search on for the next tag instead of ending the walk.
    bool resync = false;
};

}  // namespace engine
