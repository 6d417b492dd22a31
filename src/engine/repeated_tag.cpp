#include "engine/repeated_tag.h"

#include <algorithm>

#include "engine/flv_format.h"

namespace engine {

bool RepeatedTags::SameData(const Last& last, const ObservedTag& tag) {
    const auto equal = [&tag](const std::uint8_t* data) {
        return std::equal(tag.head, tag.head + tag.headSize, data) &&
               std::equal(tag.rest, tag.rest + tag.restSize, data + tag.headSize);
    };
    if (last.copied) return equal(last.data.data());
    m_reread.resize(last.dataSize);
    const std::int64_t dataOffset = last.offset + static_cast<std::int64_t>(flv::kTagHeaderSize);
    return tag.input->readAt(dataOffset, m_reread.data(), last.dataSize) == last.dataSize &&
           equal(m_reread.data());
}

bool RepeatedTags::Repeats(const ObservedTag& tag) {
    if (tag.tagType != flv::kAudioTag && tag.tagType != flv::kVideoTag) return false;
    Last& last = m_last[tag.tagType == flv::kVideoTag ? 1 : 0];
    if (last.have && last.timestamp == tag.timestamp && last.dataSize == tag.dataSize &&
        SameData(last, tag)) {
        return true;
    }
    last.have = true;
    last.timestamp = tag.timestamp;
    last.dataSize = tag.dataSize;
    last.offset = tag.offset;
    last.copied = tag.input == nullptr || tag.input->fileSize() < 0;
    if (last.copied) {
        last.data.assign(tag.head, tag.head + tag.headSize);
        last.data.insert(last.data.end(), tag.rest, tag.rest + tag.restSize);
    } else {
        last.data.clear();
    }
    return false;
}

}  // namespace engine
