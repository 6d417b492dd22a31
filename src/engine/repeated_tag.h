#pragma once
// A tag sent twice, as a relay may: the same type, timestamp and bytes as the tag before it in
// its stream. The check counts such tags and the repair drops them, by the same test.

#include <cstdint>
#include <vector>

#include "engine/tag_observer.h"

namespace engine {

class RepeatedTags {
public:
    // Whether an audio or video `tag` repeats the one before it of its type; it is then the one
    // the next is compared with.
    bool Repeats(const ObservedTag& tag);

private:
    struct Last {
        bool have = false;
        std::uint32_t timestamp = 0;
        std::vector<std::uint8_t> data;
    };
    Last m_last[2];  // audio, video
};

}  // namespace engine
