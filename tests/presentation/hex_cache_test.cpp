// The hex store's chunk cache: reads across chunk edges, a budget far smaller than the file, a
// file within the budget, a file cut and one grown after the analysis.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "hex_reference.h"
#include "presentation/hex/chunk_cache.h"
#include "presentation/hex/hex_layout.h"
#include "presentation/hex/hex_loader.h"
#include "presentation/hex/hex_store.h"
#include "test_files.h"

namespace presentation {
namespace {

using testing::Bytes;
using testing::CountingBytes;
using testing::ReferenceHexLines;
using testing::ReferenceTagHex;
using testing::TempFolder;

constexpr std::uint64_t kChunk = ChunkCache::kChunkBytes;

Bytes Slice(const Bytes& file, std::uint64_t offset, std::uint64_t count) {
    if (offset >= file.size()) return {};
    const std::uint64_t end = std::min<std::uint64_t>(file.size(), offset + count);
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(offset),
                 file.begin() + static_cast<std::ptrdiff_t>(end));
}

void AppendToFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The most a cache holds: its budget and the two chunks it keeps for reuse.
constexpr std::uint64_t MostHeld(std::uint64_t budget) {
    return budget + 2 * kChunk;
}

TEST(ChunkCache, BudgetOfOneChunkGivesTheFilesBytesForAnyRange) {
    TempFolder folder;
    const Bytes file = CountingBytes(20 * kChunk + 123);
    HexStore store(kChunk);
    ASSERT_EQ(
        LoadHexDump(store, folder.write("a.flv", file).string(), file.size() - 1, {}, nullptr),
        HexLoadResult::Loaded);
    ASSERT_EQ(store.bytesLoaded(), file.size());
    EXPECT_LE(store.cache().heldBytes(), MostHeld(kChunk));

    // Chunk edges first, then ranges drawn at random over the whole file.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges = {{0, 1},
                                                                   {kChunk - 1, 2},
                                                                   {kChunk, 1},
                                                                   {2 * kChunk - 5, kChunk + 10},
                                                                   {0, 3 * kChunk},
                                                                   {file.size() - 1, 1},
                                                                   {file.size() - 10, 100},
                                                                   {file.size(), 5}};
    std::uint64_t state = 12345;
    for (int i = 0; i < 300; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const std::uint64_t offset = (state >> 16) % file.size();
        const std::uint64_t count =
            i % 10 == 0 ? (state >> 40) % (3 * kChunk) : (state >> 44) % 5000;
        ranges.emplace_back(offset, count);
    }
    for (const auto& [offset, count] : ranges) {
        ASSERT_EQ(store.bytes(offset, count), Slice(file, offset, count))
            << offset << " +" << count;
    }
    EXPECT_LE(store.cache().heldBytes(), MostHeld(kChunk));
    const std::uint64_t last = file.size() - 1;
    EXPECT_EQ(store.FormatTagHex(kChunk - 20, kChunk + 30),
              ReferenceTagHex(file, kChunk - 20, kChunk + 30));
    EXPECT_EQ(store.hexLines(last / 16 - 1, 5),
              ReferenceHexLines(file, file.size(), last / 16 * 16 - 16));

    // A smaller budget lets go at once; a larger one keeps what it holds.
    store.setCacheBudget(4 * kChunk);
    for (std::uint64_t k = 0; k < 8; ++k) store.bytes(k * kChunk, 1);
    EXPECT_LE(store.cache().heldBytes(), MostHeld(4 * kChunk));
    EXPECT_GE(store.cache().heldBytes(), 4 * kChunk);
    store.setCacheBudget(kChunk);
    EXPECT_LE(store.cache().heldBytes(), MostHeld(kChunk));
}

// Within the budget the loader's pass leaves the whole file cached, as the bytes were when they
// were passed: the file emptied afterwards still shows them.
TEST(ChunkCache, FileWithinTheBudgetIsCachedWholeAfterTheLoad) {
    TempFolder folder;
    const Bytes file = CountingBytes(3 * kChunk + 5);
    const auto path = folder.write("a.flv", file);
    HexStore store;
    ASSERT_EQ(LoadHexDump(store, path.string(), file.size() - 1, {}, nullptr),
              HexLoadResult::Loaded);
    EXPECT_EQ(store.cache().heldBytes(), 4 * kChunk);
    std::filesystem::resize_file(path, 0);
    EXPECT_EQ(store.bytes(0, file.size()), file);

    // The next load lets go of the previous file's chunks.
    ASSERT_EQ(
        LoadHexDump(store, folder.write("b.flv", CountingBytes(100)).string(), 99, {}, nullptr),
        HexLoadResult::Loaded);
    EXPECT_EQ(store.cache().heldBytes(), kChunk);
}

// A file cut after the analysis, its chunks no longer cached: what it still holds shows, the
// rest comes up short instead of showing other bytes.
TEST(ChunkCache, FileCutAfterTheLoadShowsWhatIsThere) {
    TempFolder folder;
    const Bytes file = CountingBytes(4 * kChunk);
    const auto path = folder.write("a.flv", file);
    HexStore store(kChunk);
    ASSERT_EQ(LoadHexDump(store, path.string(), file.size() - 1, {}, nullptr),
              HexLoadResult::Loaded);
    const std::uint64_t cut = 2 * kChunk + kChunk / 2;
    std::filesystem::resize_file(path, cut);

    EXPECT_EQ(store.bytes(cut - 10, 100), Slice(file, cut - 10, 10));
    EXPECT_TRUE(store.bytes(3 * kChunk, 100).empty());
    EXPECT_EQ(store.bytes(0, 16), Slice(file, 0, 16));
    EXPECT_EQ(store.FormatTagHex(cut - 4, cut + 20), ReferenceTagHex(file, cut - 4, cut - 1));

    // The Show all layout still has the loaded lines; those past the cut read empty.
    const HexLayout all = HexLayout::AllLines(store.snapshot());
    const std::uint64_t cutLine = cut / 16;
    EXPECT_EQ(all.lineText(cutLine - 1), ReferenceTagHex(file, cut - 16, cut - 1));
    EXPECT_EQ(all.lineLength(cutLine + 10), 47u);
    EXPECT_EQ(all.lineText(cutLine + 10), "");
    EXPECT_LT(all.text({cutLine - 1, 0}, {cutLine + 3, 0}).size(), 4u * 48);
    EXPECT_EQ(all.text({cutLine + 10, 0}, {cutLine + 12, 0}), "");
}

struct GrowCase {
    std::size_t firstSize;      // the file at the analysis
    std::uint64_t firstLast;    // the analysis's last byte
    std::size_t grownSize;      // the file when the walk goes on
    std::uint64_t grownLast;    // the new last byte
    std::uint64_t firstLoaded;  // where the first load ended
};

class HexLoaderGrowTest : public ::testing::TestWithParam<GrowCase> {};

TEST_P(HexLoaderGrowTest, ExtendGoesOnWhereTheLoadEnded) {
    const GrowCase& c = GetParam();
    TempFolder folder;
    const Bytes grown = CountingBytes(c.grownSize);
    const Bytes first(grown.begin(), grown.begin() + static_cast<std::ptrdiff_t>(c.firstSize));
    const auto path = folder.write("a.flv", first);
    HexStore store(kChunk);
    ASSERT_EQ(LoadHexDump(store, path.string(), c.firstLast, {}, nullptr), HexLoadResult::Loaded);
    ASSERT_EQ(store.bytesLoaded(), c.firstLoaded);
    const HexBytes before = store.snapshot();
    EXPECT_NE(store.inspect(c.grownLast).message, "");

    AppendToFile(path,
                 Bytes(grown.begin() + static_cast<std::ptrdiff_t>(c.firstSize), grown.end()));
    std::vector<std::uint64_t> progress;
    HexLoadOptions options;
    options.readBytes = 16;
    options.onProgress = [&progress](std::uint64_t loaded) { progress.push_back(loaded); };
    EXPECT_EQ(ExtendHexDump(store, c.grownLast, {}, options), HexLoadResult::Loaded);

    const std::uint64_t loaded = std::min<std::uint64_t>(HexLoadEnd(c.grownLast), c.grownSize);
    EXPECT_EQ(store.bytesLoaded(), loaded);
    ASSERT_FALSE(progress.empty());
    EXPECT_GT(progress.front(), c.firstLoaded);  // only the new bytes are passed
    EXPECT_LE(progress.front(), c.firstLoaded + 16);
    EXPECT_EQ(store.showAllText(), ReferenceHexLines(grown, loaded));
    EXPECT_EQ(store.inspect(c.grownLast).message, "");
    EXPECT_EQ(store.FormatTagHex(0, c.grownLast), ReferenceTagHex(grown, 0, c.grownLast));
    // What an earlier look at the store got stays as it was.
    EXPECT_EQ(before.end(), c.firstLoaded);
    EXPECT_EQ(before.bytes(0, c.grownSize), Slice(grown, 0, c.firstLoaded));
}

INSTANTIATE_TEST_SUITE_P(
    HexLoader, HexLoaderGrowTest,
    ::testing::Values(
        GrowCase{100, 40, 300, 250, 48},  // the first load ended at its block
        GrowCase{33, 32, 80, 79, 33},     // ... at the file's end, inside a block
        GrowCase{40, 99, 120, 110, 40},   // ... short of its last byte (file cut message)
        GrowCase{kChunk + 7, kChunk + 6, 3 * kChunk, 3 * kChunk - 1, kChunk + 7}));  // chunks

TEST(HexLoader, ExtendWithoutAFileOrBelowTheLoadedBytesPassesNothing) {
    TempFolder folder;
    HexStore store;
    EXPECT_EQ(ExtendHexDump(store, 100, {}), HexLoadResult::Replaced);
    ASSERT_EQ(
        LoadHexDump(store, folder.write("a.flv", CountingBytes(64)).string(), 63, {}, nullptr),
        HexLoadResult::Loaded);
    EXPECT_EQ(ExtendHexDump(store, 40, {}), HexLoadResult::Loaded);
    EXPECT_EQ(store.bytesLoaded(), 64u);
}

}  // namespace
}  // namespace presentation
