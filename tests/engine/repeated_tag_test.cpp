// A tag sent twice is told by its type, timestamp and bytes, whether the bytes of the tag before
// it are read again from the file or, with no file to read them from, kept.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/flv_input.h"
#include "engine/repeated_tag.h"
#include "engine_test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct FileTag {
    std::uint32_t timestamp;
    Bytes data;
};

// The tags one after the other, each as an 11-byte header, its data and its PreviousTagSize.
Bytes Join(const std::vector<FileTag>& tags, std::vector<std::int64_t>& offsets) {
    Bytes out;
    for (const FileTag& tag : tags) {
        offsets.push_back(static_cast<std::int64_t>(out.size()));
        const auto size = static_cast<std::uint32_t>(tag.data.size());
        const Bytes header = {9,
                              static_cast<std::uint8_t>(size >> 16),
                              static_cast<std::uint8_t>(size >> 8),
                              static_cast<std::uint8_t>(size),
                              static_cast<std::uint8_t>(tag.timestamp >> 16),
                              static_cast<std::uint8_t>(tag.timestamp >> 8),
                              static_cast<std::uint8_t>(tag.timestamp),
                              0,
                              0,
                              0,
                              0};
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), tag.data.begin(), tag.data.end());
        out.insert(out.end(), {0, 0, 0, static_cast<std::uint8_t>(11 + size)});
    }
    return out;
}

// Whether each tag after the first repeats the one before it, as the walk hands them over: the
// flags byte as the head, the rest after it, and the input when `reread`.
std::vector<bool> Repeats(const std::vector<FileTag>& tags, bool reread) {
    std::vector<std::int64_t> offsets;
    flvtest::TempDir dir;
    flvtest::WriteFile(dir.file("tags.flv"), Join(tags, offsets));
    engine::FlvInput input;
    EXPECT_TRUE(input.open(dir.file("tags.flv")));
    engine::RepeatedTags repeated;
    std::vector<bool> out;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        engine::ObservedTag tag;
        tag.offset = offsets[i];
        tag.tagType = 9;
        tag.dataSize = static_cast<std::uint32_t>(tags[i].data.size());
        tag.timestamp = tags[i].timestamp;
        tag.head[0] = tags[i].data[0];
        tag.headSize = 1;
        tag.rest = tags[i].data.data() + 1;
        tag.restSize = tags[i].data.size() - 1;
        tag.input = reread ? &input : nullptr;
        const bool repeats = repeated.Repeats(tag);
        if (i > 0) out.push_back(repeats);
    }
    return out;
}

TEST(RepeatedTags, SameTypeTimestampAndBytesWhetherReadAgainOrKept) {
    const Bytes frame = {0x27, 1, 0, 0, 0, 0xAA, 0xBB, 0xCC};
    Bytes changed = frame;
    changed.back() = 0xCD;
    Bytes longer = frame;
    longer.push_back(0);
    struct Case {
        std::string name;
        std::vector<FileTag> tags;
        std::vector<bool> repeats;
    };
    const std::vector<Case> cases = {
        {"sent twice", {{40, frame}, {40, frame}}, {true}},
        {"three times: each compared with the one before",
         {{40, frame}, {40, frame}, {40, frame}},
         {true, true}},
        {"one byte differs", {{40, frame}, {40, changed}}, {false}},
        {"another timestamp", {{40, frame}, {80, frame}}, {false}},
        {"another size", {{40, frame}, {40, longer}}, {false}},
        {"a differing tag between", {{40, frame}, {40, changed}, {40, frame}}, {false, false}},
    };
    for (const Case& c : cases) {
        for (const bool reread : {true, false}) {
            EXPECT_EQ(Repeats(c.tags, reread), c.repeats)
                << c.name << (reread ? " (read again)" : " (kept)");
        }
    }
}

}  // namespace
