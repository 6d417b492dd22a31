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
    // The tag a repeat is looked for against. Its bytes are read again from a regular file when
    // the next tag of its stream has its type, timestamp and size, which few do; only a tag read
    // from elsewhere (a pipe) keeps a copy of them.
    struct Last {
        bool have = false;
        std::uint32_t timestamp = 0;
        std::uint32_t dataSize = 0;
        std::int64_t offset = 0;
        bool copied = false;
        std::vector<std::uint8_t> data;
    };
    bool SameData(const Last& last, const ObservedTag& tag);

    Last m_last[2];  // audio, video
    std::vector<std::uint8_t> m_reread;
};

}  // namespace engine
