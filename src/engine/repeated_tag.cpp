#include "engine/repeated_tag.h"

#include <algorithm>

namespace engine {

bool RepeatedTags::Repeats(const ObservedTag& tag) {
    if (tag.tagType != 8 && tag.tagType != 9) return false;
    Last& last = m_last[tag.tagType == 9 ? 1 : 0];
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
