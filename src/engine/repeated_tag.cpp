#include "engine/repeated_tag.h"

#include <algorithm>

#include "engine/flv_format.h"

namespace engine {

bool RepeatedTags::Repeats(const ObservedTag& tag) {
    if (tag.tagType != flv::kAudioTag && tag.tagType != flv::kVideoTag) return false;
    Last& last = m_last[tag.tagType == flv::kVideoTag ? 1 : 0];
    const bool same = last.have && last.timestamp == tag.timestamp &&
                      last.data.size() == tag.dataSize &&
                      std::equal(tag.head, tag.head + tag.headSize, last.data.begin()) &&
                      std::equal(tag.rest, tag.rest + tag.restSize,
                                 last.data.begin() + static_cast<std::ptrdiff_t>(tag.headSize));
    if (same) return true;
    last.have = true;
    last.timestamp = tag.timestamp;
    last.data.assign(tag.head, tag.head + tag.headSize);
    last.data.insert(last.data.end(), tag.rest, tag.rest + tag.restSize);
    return false;
}

}  // namespace engine
