#include <gtest/gtest.h>

#include <optional>

#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "hex_reference.h"
#include "hex_store_fill.h"
#include "presentation/hex/hex_bytes.h"
#include "presentation/hex/hex_layout.h"
#include "presentation/hex/hex_scroll_scale.h"
#include "presentation/hex/hex_store.h"
#include "test_files.h"

namespace presentation {
namespace {

using testing::AppendTag;
using testing::Bytes;
using testing::CountingBytes;
using testing::FlvHeader;
using testing::Lines;
using testing::ReferenceHexLines;
using testing::ReferenceTagHex;

constexpr std::uint64_t kChunk = HexBytes::kChunkBytes;

HexBytes Store(HexStore& store, const Bytes& data, std::size_t piece = 4096) {
    return testing::FillStore(store, data, piece);
}

// Every place of the text, line by line.
std::vector<HexTextPos> Places(const HexLayout& layout) {
    std::vector<HexTextPos> places;
    for (std::uint64_t line = 0; line < layout.lineCount(); ++line) {
        for (std::uint32_t column = 0; column <= layout.lineLength(line); ++column) {
            places.push_back({line, column});
        }
    }
    return places;
}

// The whole text equals the reference, its lines are lineText, and the text between any two
// places is the matching cut of the whole.
void ExpectLayoutText(const HexLayout& layout, const std::string& expected) {
    ASSERT_EQ(layout.text(), expected);
    EXPECT_EQ(layout.length(), expected.size());
    const std::vector<std::string> lines = Lines(expected);
    ASSERT_EQ(layout.lineCount(), lines.size());
    for (std::uint64_t line = 0; line < lines.size(); ++line) {
        EXPECT_EQ(layout.lineText(line), lines[line]) << line;
        EXPECT_EQ(layout.lineLength(line), lines[line].size()) << line;
    }
    const std::vector<HexTextPos> places = Places(layout);
    for (const HexTextPos& from : places) {
        for (const HexTextPos& to : places) {
            const std::uint64_t a = layout.offsetOf(from);
            const std::uint64_t b = layout.offsetOf(to);
            ASSERT_EQ(layout.text(from, to), a < b ? expected.substr(a, b - a) : "")
                << from.line << ":" << from.column << " " << to.line << ":" << to.column;
        }
    }
}

TEST(HexLayout, TagTextsAreTheInspectionLayout) {
    Bytes file = FlvHeader();
    AppendTag(file, 18, 300, 0, 0x02);  // segment 13 to 327
    AppendTag(file, 9, 17, 40, 0x17);   // segment 328 to 359, exactly 32 bytes
    HexStore store;
    const HexBytes bytes = Store(store, file);

    const HexLayout script = HexLayout::Tag(bytes, 13, 327);
    EXPECT_TRUE(script.isTag());
    EXPECT_EQ(script.lineCount(), 20u);
    EXPECT_EQ(script.lineLength(19), 11u * 3 - 1);
    EXPECT_TRUE(script.lineText(19).ends_with("00 00 01 37"));
    EXPECT_EQ(script.lineText(0).substr(0, 2), "12");
    EXPECT_EQ(script.text(), ReferenceTagHex(file, 13, 327));

    const std::pair<std::uint64_t, std::uint64_t> ranges[] = {{328, 359}, {0, 0},   {0, 12},
                                                              {5, 20},    {13, 29}, {3, 50}};
    for (const auto& [first, last] : ranges) {
        SCOPED_TRACE(std::to_string(first) + ".." + std::to_string(last));
        ExpectLayoutText(HexLayout::Tag(bytes, first, last), ReferenceTagHex(file, first, last));
    }
    const HexLayout thirtyTwo = HexLayout::Tag(bytes, 328, 359);
    EXPECT_EQ(thirtyTwo.lineCount(), 2u);
    EXPECT_EQ(thirtyTwo.endPos(), (HexTextPos{1, 47}));
}

// A click on the digits or the blank after them is that byte; a marked byte's digits begin
// at its place, in a tag's text and in Show all's.
TEST(HexLayout, BytesAndTheirPlacesInTheText) {
    Bytes file = FlvHeader();
    AppendTag(file, 18, 300, 0, 0x02);  // segment 13 to 327
    HexStore store;
    const HexBytes bytes = Store(store, file);
    const HexLayout tag = HexLayout::Tag(bytes, 13, 327);
    const HexLayout all = HexLayout::AllLines(bytes);
    const struct {
        const HexLayout* layout;
        HexTextPos pos;
        std::optional<std::uint64_t> byte;
    } cases[] = {
        {&tag, {0, 0}, 13},  {&tag, {0, 1}, 13},    {&tag, {0, 2}, 13},   {&tag, {0, 3}, 14},
        {&tag, {1, 46}, 44}, {&tag, {19, 32}, 327}, {&tag, {19, 33}, {}}, {&tag, {20, 0}, {}},
        {&tag, {0, 47}, {}}, {&all, {0, 0}, 0},     {&all, {1, 3}, 17},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.layout->byteAt(c.pos), c.byte) << c.pos.line << ":" << c.pos.column;
        if (c.byte) {
            EXPECT_EQ(c.layout->byteAt(c.layout->posOfByte(*c.byte)), c.byte);
        }
    }
    EXPECT_EQ(tag.posOfByte(0), (HexTextPos{0, 0}));
    EXPECT_EQ(tag.posOfByte(10000), (HexTextPos{19, 30}));
}

TEST(HexLayout, AllLinesAreShowAllsText) {
    for (const std::size_t size : {0, 1, 15, 16, 17, 33, 64}) {
        SCOPED_TRACE(size);
        const Bytes file = CountingBytes(size);
        HexStore store;
        const HexBytes bytes = Store(store, file, 16);
        const HexLayout all = HexLayout::AllLines(bytes);
        EXPECT_FALSE(all.isTag());
        ExpectLayoutText(all, ReferenceHexLines(file, size));
        EXPECT_EQ(all.text(), store.showAllText());
    }
}

TEST(HexLayout, EmptyAndUnloadedTextsHaveOneEmptyLine) {
    HexStore store;
    const HexBytes bytes = Store(store, CountingBytes(20));
    for (const HexLayout& layout : {HexLayout(), HexLayout::Tag(bytes, 20, 30),
                                    HexLayout::Tag(bytes, 9, 3), HexLayout::AllLines(HexBytes())}) {
        EXPECT_EQ(layout.lineCount(), 1u);
        EXPECT_EQ(layout.endPos(), HexTextPos{});
        EXPECT_EQ(layout.text(), "");
    }
    // A tag that reaches past what is loaded shows what is loaded of it.
    EXPECT_EQ(HexLayout::Tag(bytes, 10, 100).text(), ReferenceTagHex(CountingBytes(20), 10, 19));
}

TEST(HexLayout, TagAcrossChunksReadsBothOfThem) {
    const Bytes file = CountingBytes(2 * kChunk + 100);
    HexStore store;
    const HexBytes bytes = Store(store, file, 65536);
    const HexLayout tag = HexLayout::Tag(bytes, kChunk - 20, kChunk + 30);
    EXPECT_EQ(tag.text(), ReferenceTagHex(file, kChunk - 20, kChunk + 30));
    const HexBytes part = bytes.slice(kChunk - 20, kChunk + 30);
    EXPECT_EQ(part.first(), kChunk - 20);
    EXPECT_EQ(part.end(), kChunk + 31);
    EXPECT_TRUE(part.bytes(kChunk - 21, 10).empty());
    EXPECT_EQ(part.bytes(kChunk + 25, 100),
              Bytes(file.begin() + kChunk + 25, file.begin() + kChunk + 31));
}

// What a view was given stays as it was while the store is emptied and refilled.
TEST(HexBytes, SnapshotOutlivesTheNextLoad) {
    const Bytes first = CountingBytes(kChunk + 1000);
    Bytes second(first.size() + 5000, 0xAB);
    HexStore store;
    const std::uint64_t ticket = testing::BeginLoadOf(store, first);
    testing::AdvanceTo(store, ticket, kChunk + 512);
    const HexBytes partial = store.snapshot();
    testing::AdvanceTo(store, ticket, first.size());
    const HexBytes whole = store.snapshot();
    const HexLayout tag = HexLayout::Tag(whole, 100, 130);

    Store(store, second);
    EXPECT_EQ(store.bytes(0, 4), Bytes(4, 0xAB));
    EXPECT_EQ(partial.end(), kChunk + 512);
    EXPECT_EQ(partial.bytes(0, first.size()), Bytes(first.begin(), first.begin() + kChunk + 512));
    EXPECT_EQ(whole.bytes(0, first.size()), first);
    EXPECT_EQ(tag.text(), ReferenceTagHex(first, 100, 130));
}

// Readers of snapshots read through the cache while the loader fills the same chunk and a new
// load replaces it; run under the thread sanitizer.
TEST(HexBytes, SnapshotsAreReadWhileTheLoaderWrites) {
    const Bytes file = CountingBytes(2 * kChunk + 300);
    HexStore store;
    const std::uint64_t ticket = testing::BeginLoadOf(store, file);
    testing::AdvanceTo(store, ticket, 4096);
    std::jthread loader([&] {
        testing::AdvanceTo(store, ticket, file.size(), 4096);
        // The next file begins with the same bytes, so every snapshot matches `file`.
        Store(store, CountingBytes(5000));
    });
    for (int i = 0; i < 200; ++i) {
        const HexBytes bytes = store.snapshot();
        if (bytes.empty()) continue;
        const std::uint64_t last = bytes.end() - 1;
        const std::uint64_t first = last > 40 ? last - 40 : 0;
        ASSERT_EQ(HexLayout::Tag(bytes, first, last).text(), ReferenceTagHex(file, first, last));
    }
}

TEST(HexScrollScale, ReachesEveryEndWithinAnIntRange) {
    const std::uint64_t cases[] = {
        0, 1, 100, INT_MAX, std::uint64_t{INT_MAX} + 1, std::uint64_t{1} << 40, UINT64_MAX / 2};
    for (const std::uint64_t maxTop : cases) {
        SCOPED_TRACE(maxTop);
        const HexScrollScale scale = HexScrollScale::ForLines(maxTop);
        EXPECT_GE(scale.maximum, 0);
        EXPECT_EQ(scale.valueOf(maxTop), scale.maximum);
        EXPECT_EQ(scale.topLineOf(scale.maximum), maxTop);
        EXPECT_EQ(scale.topLineOf(0), 0u);
        if (maxTop <= INT_MAX) {
            EXPECT_EQ(scale.linesPerStep, 1u);
            EXPECT_EQ(scale.maximum, static_cast<int>(maxTop));
        }
        const std::uint64_t middle = maxTop / 3;
        EXPECT_LE(scale.topLineOf(scale.valueOf(middle)), middle);
        EXPECT_GT(scale.topLineOf(scale.valueOf(middle)) + scale.linesPerStep, middle);
    }
    const HexScrollScale small = HexScrollScale::ForLines(1000, 100);
    EXPECT_EQ(small.linesPerStep, 10u);
    EXPECT_EQ(small.maximum, 100);
    EXPECT_EQ(small.topLineOf(small.valueOf(999)), 990u);
    EXPECT_EQ(small.topLineOf(small.valueOf(1000)), 1000u);
}

}  // namespace
}  // namespace presentation
