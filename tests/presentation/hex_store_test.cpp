#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <optional>
#include <semaphore>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "hex_reference.h"
#include "hex_store_fill.h"
#include "presentation/hex/hex_loader.h"
#include "presentation/hex/hex_store.h"
#include "test_files.h"

namespace presentation {
namespace {

using testing::AppendTag;
using testing::Bytes;
using testing::CountingByte;
using testing::CountingBytes;
using testing::FlvHeader;
using testing::Lines;
using testing::ReferenceHexLines;
using testing::ReferenceTagHex;
using testing::TempFolder;

struct Messages {
    std::vector<std::string> texts;
    std::function<void(std::string_view)> sink() {
        return [this](std::string_view text) { texts.emplace_back(text); };
    }
};

HexLoadResult Load(HexStore& store, const std::filesystem::path& file,
                   std::optional<std::uint64_t> lastByte, Messages* messages = nullptr,
                   HexLoadOptions options = {}) {
    return LoadHexDump(store, file.string(), lastByte, {}, messages ? messages->sink() : nullptr,
                       options);
}

// Header, a 300-byte script tag (segment 13 to 327) and a 32-byte tag (328 to 359).
class LoadedFlvTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_file = FlvHeader();
        AppendTag(m_file, 18, 300, 0, 0x02);
        AppendTag(m_file, 9, 17, 40, 0x17);
        ASSERT_EQ(m_file.size(), 360u);
        ASSERT_EQ(Load(m_store, m_folder.write("a.flv", m_file), 359), HexLoadResult::Loaded);
        ASSERT_EQ(m_store.bytesLoaded(), 360u);
    }

    TempFolder m_folder;
    Bytes m_file;
    HexStore m_store;
};

TEST_F(LoadedFlvTest, ScriptTagAtOffset13) {
    const std::optional<std::string> text = m_store.ShowTagHex(13, 327);
    ASSERT_TRUE(text);
    const std::vector<std::string> lines = Lines(*text);
    ASSERT_EQ(lines.size(), 20u);
    for (std::size_t i = 0; i < 19; ++i) EXPECT_EQ(lines[i].size(), 47u) << i;
    EXPECT_EQ(lines[19].size(), 11u * 3 - 1);
    EXPECT_EQ(lines[0].substr(0, 14), "12 00 01 2C 00");
    EXPECT_TRUE(lines[19].ends_with("00 00 01 37"));
    EXPECT_EQ(*text, ReferenceTagHex(m_file, 13, 327));
}

TEST_F(LoadedFlvTest, ThirtyTwoByteSegmentEndsWithoutLineFeed) {
    const std::optional<std::string> text = m_store.ShowTagHex(328, 359);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), 32u * 3 - 1);
    EXPECT_EQ(std::count(text->begin(), text->end(), '\n'), 1);
    EXPECT_EQ(text->substr(0, 11), "09 00 00 11");
    EXPECT_TRUE(text->ends_with("00 00 00 1C"));
    EXPECT_EQ(*text, ReferenceTagHex(m_file, 328, 359));
}

TEST_F(LoadedFlvTest, RangesMatchTheDigitLayout) {
    const std::pair<std::uint64_t, std::uint64_t> ranges[] = {
        {0, 12}, {0, 0}, {5, 20}, {13, 28}, {13, 29}, {100, 131}, {0, 359}, {359, 359}};
    for (const auto& [begin, end] : ranges) {
        EXPECT_EQ(m_store.FormatTagHex(begin, end), ReferenceTagHex(m_file, begin, end))
            << begin << ".." << end;
    }
}

TEST_F(LoadedFlvTest, FormatTagHexCutsToWhatIsLoaded) {
    EXPECT_EQ(m_store.FormatTagHex(350, 5000), ReferenceTagHex(m_file, 350, 359));
    EXPECT_EQ(m_store.FormatTagHex(360, 400), "");
    EXPECT_EQ(m_store.FormatTagHex(20, 10), "");
    EXPECT_EQ(m_store.FormatTagHex(0, UINT64_MAX), ReferenceTagHex(m_file, 0, 359));
}

TEST_F(LoadedFlvTest, ShowAllAndItsLines) {
    EXPECT_EQ(m_store.showAllText(), ReferenceHexLines(m_file, 360));
    EXPECT_EQ(m_store.lineCount(), 23u);
    const std::string all = m_store.showAllText();
    EXPECT_EQ(m_store.hexLines(0, 2), all.substr(0, 96));
    EXPECT_EQ(m_store.hexLines(22, 5), all.substr(22 * 48));
    EXPECT_EQ(m_store.hexLines(23, 1), "");
    EXPECT_EQ(m_store.hexLines(UINT64_MAX, UINT64_MAX), "");
    EXPECT_EQ(m_store.hexLines(1, UINT64_MAX), all.substr(48));
    EXPECT_EQ(m_store.bytes(355, 100), Bytes(m_file.begin() + 355, m_file.end()));
}

TEST(HexStore, InspectionWaitsForTheTagsLastByte) {
    TempFolder folder;
    Bytes file = FlvHeader();
    file.resize(40, 0xEE);
    HexStore store;
    EXPECT_EQ(store.ShowTagHex(0, 0), std::nullopt);

    ASSERT_EQ(Load(store, folder.write("a.flv", file), 12), HexLoadResult::Loaded);
    ASSERT_EQ(store.bytesLoaded(), 16u);
    EXPECT_EQ(store.ShowTagHex(13, 16), std::nullopt);  // last byte at offset bytesLoaded
    EXPECT_EQ(store.ShowTagHex(12, 15), "00 EE EE EE");
    EXPECT_EQ(store.ShowTagHex(0, 0), "46");
}

struct BlockCase {
    std::size_t fileSize;
    std::uint64_t lastByte;
    std::vector<std::uint64_t> progress;  // bytesLoaded after each read of one block
};

class HexLoaderBlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(HexLoaderBlockTest, ReadsBlocksUpToTheBoundaryAfterLastByte) {
    const BlockCase& c = GetParam();
    TempFolder folder;
    const Bytes file = CountingBytes(c.fileSize);
    const auto path = folder.write("a.flv", file);

    HexStore oneBlock;
    std::vector<std::uint64_t> progress;
    HexLoadOptions options;
    options.readBytes = 16;
    options.onProgress = [&progress](std::uint64_t loaded) { progress.push_back(loaded); };
    EXPECT_EQ(Load(oneBlock, path, c.lastByte, nullptr, options), HexLoadResult::Loaded);
    EXPECT_EQ(progress, c.progress);

    HexStore bigReads;
    EXPECT_EQ(Load(bigReads, path, c.lastByte), HexLoadResult::Loaded);
    const std::uint64_t loaded = c.progress.empty() ? 0 : c.progress.back();
    for (const HexStore* store : {&oneBlock, &bigReads}) {
        EXPECT_EQ(store->bytesLoaded(), loaded);
        EXPECT_EQ(store->showAllText(), ReferenceHexLines(file, loaded));
    }
}

INSTANTIATE_TEST_SUITE_P(
    HexLoader, HexLoaderBlockTest,
    ::testing::Values(BlockCase{33, 32, {16, 32, 33}},  // header and one tag of DataSize 5
                      BlockCase{33, 12, {16}},          // header only, stray bytes after it
                      BlockCase{100, 15, {16}}, BlockCase{100, 16, {16, 32}},
                      BlockCase{10, 12, {10}}, BlockCase{0, 0, {}},
                      BlockCase{64, UINT64_MAX, {16, 32, 48, 64}}));

TEST(HexLoader, ThirtyThreeByteFileEndsWithAOneGroupLine) {
    TempFolder folder;
    Bytes file = FlvHeader();
    AppendTag(file, 8, 5, 0, 0xAF);
    ASSERT_EQ(file.size(), 33u);
    HexStore store;
    ASSERT_EQ(Load(store, folder.write("a.flv", file), 32), HexLoadResult::Loaded);
    const std::vector<std::string> lines = Lines(store.showAllText());
    ASSERT_EQ(lines.size(), 4u);  // three lines, each ended by a line feed
    EXPECT_EQ(lines[0], "46 4C 56 01 05 00 00 00 09 00 00 00 00 08 00 00");
    EXPECT_EQ(lines[2], "10");
    EXPECT_EQ(lines[3], "");
}

TEST(HexLoader, OpenFailureKeepsThePreviousFile) {
    TempFolder folder;
    const Bytes file = CountingBytes(50);
    HexStore store;
    ASSERT_EQ(Load(store, folder.write("a.flv", file), 49), HexLoadResult::Loaded);

    Messages messages;
    EXPECT_EQ(Load(store, folder.path() / "missing.flv", 10, &messages), HexLoadResult::OpenFailed);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Failed to open files!"});
    EXPECT_EQ(store.bytesLoaded(), 50u);
    EXPECT_EQ(store.ShowTagHex(40, 49), ReferenceTagHex(file, 40, 49));
}

TEST(HexLoader, PathThatBecameAFifoIsRefusedWithoutWaitingForAWriter) {
    TempFolder folder;
    const std::filesystem::path fifo = folder.path() / "a.flv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    HexStore store;
    Messages messages;
    EXPECT_EQ(Load(store, fifo, 10, &messages), HexLoadResult::OpenFailed);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Failed to open files!"});
}

// A file that now ends before the analysed bytes: what was read shows, and an inspection of
// the rest has the loader's message instead of the one for a load that still runs.
TEST(HexLoader, FileCutBeforeTheLastByteLeavesItsMessageForTheBytesNotRead) {
    TempFolder folder;
    const Bytes file = CountingBytes(40);
    HexStore store;
    EXPECT_EQ(store.inspect(0).message, kFileLoadingMessage);
    ASSERT_EQ(Load(store, folder.write("a.flv", file), 99), HexLoadResult::Loaded);
    EXPECT_EQ(store.inspect(39).message, "");
    EXPECT_EQ(store.inspect(39).bytes.end(), 40u);
    EXPECT_EQ(store.inspect(40).message, kHexFileCutMessage);

    // A whole file past its last byte leaves none; the next load forgets it.
    ASSERT_EQ(Load(store, folder.write("b.flv", file), 39), HexLoadResult::Loaded);
    EXPECT_EQ(store.inspect(40).message, kFileLoadingMessage);
}

TEST(HexLoader, NothingToLoadWithoutASegment) {
    TempFolder folder;
    HexStore store;
    ASSERT_EQ(Load(store, folder.write("a.flv", CountingBytes(50)), 49), HexLoadResult::Loaded);

    Messages messages;
    EXPECT_EQ(Load(store, folder.path() / "missing.flv", std::nullopt, &messages),
              HexLoadResult::NothingToLoad);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(store.bytesLoaded(), 0u);
    EXPECT_EQ(store.showAllText(), "");
}

TEST(HexLoader, StopsWhenAskedAndKeepsWhatItLoaded) {
    TempFolder folder;
    const Bytes file = CountingBytes(100);
    HexStore store;
    std::stop_source stop;
    HexLoadOptions options;
    options.readBytes = 16;
    options.onProgress = [&stop](std::uint64_t loaded) {
        if (loaded == 32) stop.request_stop();
    };
    EXPECT_EQ(LoadHexDump(store, folder.write("a.flv", file).string(), 99, stop.get_token(),
                          nullptr, options),
              HexLoadResult::Stopped);
    EXPECT_EQ(store.bytesLoaded(), 32u);
    EXPECT_EQ(store.showAllText(), ReferenceHexLines(file, 32));
}

TEST(HexLoader, NewerLoadReplacesARunningOne) {
    TempFolder folder;
    HexStore store;
    HexLoadOptions options;
    options.readBytes = 16;
    options.onProgress = [&store](std::uint64_t loaded) {
        if (loaded == 16) store.beginLoad();
    };
    EXPECT_EQ(Load(store, folder.write("a.flv", CountingBytes(100)), 99, nullptr, options),
              HexLoadResult::Replaced);
    EXPECT_EQ(store.bytesLoaded(), 0u);
}

TEST(HexStore, AdvancesOnlyTheCurrentLoadAndStopsAtTheFilesEnd) {
    HexStore store;
    const Bytes data = CountingBytes(40);
    const std::uint64_t first = testing::BeginLoadOf(store, data);
    const std::uint64_t second = testing::BeginLoadOf(store, data);
    EXPECT_EQ(store.advance(first, 16), HexStore::AdvanceResult::Refused);
    EXPECT_EQ(store.advance(second, 32), HexStore::AdvanceResult::Advanced);
    EXPECT_EQ(store.advance(second, 48), HexStore::AdvanceResult::FileEnded);
    EXPECT_EQ(store.bytesLoaded(), 40u);
    EXPECT_EQ(store.bytes(0, 100), data);
    // A store emptied without a file has nothing to pass.
    const std::uint64_t empty = store.beginLoad();
    EXPECT_EQ(store.advance(empty, 16), HexStore::AdvanceResult::Refused);
    EXPECT_EQ(store.bytesLoaded(), 0u);
}

TEST(HexLoader, ShowAllWhileLoadingShowsTheLinesSoFar) {
    TempFolder folder;
    const Bytes file = CountingBytes(100);
    const auto path = folder.write("a.flv", file);
    HexStore store;
    std::binary_semaphore reached{0};
    std::binary_semaphore resume{0};
    HexLoadOptions options;
    options.readBytes = 16;
    options.onProgress = [&](std::uint64_t loaded) {
        if (loaded == 32) {
            reached.release();
            resume.acquire();
        }
    };
    std::jthread loader([&] { LoadHexDump(store, path.string(), 99, {}, nullptr, options); });

    reached.acquire();
    EXPECT_EQ(store.showAllText(), ReferenceHexLines(file, 32));
    EXPECT_EQ(store.ShowTagHex(13, 40), std::nullopt);
    resume.release();
    loader.join();
    EXPECT_EQ(store.showAllText(), ReferenceHexLines(file, 100));
    EXPECT_EQ(store.ShowTagHex(13, 40), ReferenceTagHex(file, 13, 40));
}

TEST(HexStore, ShowAllInPiecesEqualsTheWholeText) {
    TempFolder folder;
    const Bytes file = CountingBytes(200 * 1024 + 7);
    HexStore store;
    ASSERT_EQ(Load(store, folder.write("a.flv", file), file.size() - 1), HexLoadResult::Loaded);
    std::string joined;
    int pieces = 0;
    EXPECT_TRUE(store.writeShowAllText([&](std::string_view piece) {
        joined += piece;
        ++pieces;
    }));
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(joined, ReferenceHexLines(file, file.size()));
}

// One loader and several readers at once, as the loader thread and inspection threads run in
// the window. Each reader checks every text it gets against the file; with a budget of one
// chunk every reader also reads chunks again that the others let go of.
class HexStoreReadersTest : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(HexStoreReadersTest, ConcurrentReadersSeeOnlyLoadedBytes) {
    TempFolder folder;
    constexpr std::uint64_t kChunk = std::uint64_t{1} << 20;
    const Bytes file = CountingBytes(3 * kChunk + 5);
    const auto path = folder.write("a.flv", file);
    HexStore store(GetParam());
    std::atomic<bool> loading{true};
    constexpr int kReaders = 3;
    std::latch readersRunning(kReaders);

    auto reader = [&](std::uint64_t seed) {
        readersRunning.count_down();
        std::uint64_t state = seed;
        std::uint64_t previous = 0;
        for (int i = 0; i < 20000 && loading.load(); ++i) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            const std::uint64_t loaded = store.bytesLoaded();
            EXPECT_GE(loaded, previous);
            previous = loaded;
            const std::uint64_t begin = (state >> 20) % file.size();
            const std::uint64_t end =
                std::min<std::uint64_t>(begin + (state >> 8) % 64, file.size() - 1);
            if (const auto text = store.ShowTagHex(begin, end)) {
                EXPECT_EQ(*text, ReferenceTagHex(file, begin, end));
            }
            const std::string lines = store.hexLines(begin / 16, 2);
            if (!lines.empty()) {
                const std::uint64_t offset = begin / 16 * 16;
                EXPECT_EQ(lines, ReferenceHexLines(file, offset + lines.size() / 3, offset));
            }
        }
    };

    std::jthread loader([&] {
        readersRunning.wait();
        HexLoadOptions options;
        options.readBytes = 4096;
        EXPECT_EQ(LoadHexDump(store, path.string(), file.size() - 1, {}, nullptr, options),
                  HexLoadResult::Loaded);
        loading.store(false);
    });
    std::vector<std::jthread> readers;
    for (std::uint64_t seed = 1; seed <= kReaders; ++seed) readers.emplace_back(reader, seed);
    loader.join();
    readers.clear();

    EXPECT_EQ(store.bytesLoaded(), file.size());
    EXPECT_EQ(store.FormatTagHex(kChunk - 8, kChunk + 8),
              ReferenceTagHex(file, kChunk - 8, kChunk + 8));
}

INSTANTIATE_TEST_SUITE_P(HexStore, HexStoreReadersTest,
                         ::testing::Values(ChunkCache::kDefaultBudget, ChunkCache::kChunkBytes));

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAGORA_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TAGORA_UNDER_SANITIZER 1
#endif
#endif

#ifndef TAGORA_UNDER_SANITIZER
// Runs in a child process: caps the address space a little above what is in use and loads a
// file larger than the cap, with a budget larger than the cap too: once no chunk can be mapped
// the cache takes the least recently used one, so the load passes the whole file and every
// byte still reads as the file's.
int LoadBeyondTheMemoryLimit(const std::string& path, std::uint64_t fileSize) {
    HexStore store;
    std::uint64_t pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    if (pages == 0) return 10;
    const rlim_t cap = pages * sysconf(_SC_PAGESIZE) + (rlim_t{32} << 20);
    const rlimit limit{cap, cap};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 11;

    const HexLoadResult result = LoadHexDump(store, path, fileSize - 1, {}, nullptr);
    if (result != HexLoadResult::Loaded) return 12;
    if (store.bytesLoaded() != fileSize) return 13;
    if (store.cache().heldBytes() >= ChunkCache::kDefaultBudget) return 14;
    for (const std::uint64_t offset : {std::uint64_t{0}, fileSize / 2, fileSize - 16}) {
        const std::vector<std::uint8_t> bytes = store.bytes(offset, 16);
        if (bytes.size() != 16) return 15;
        for (std::uint64_t k = 0; k < 16; ++k) {
            if (bytes[k] != CountingByte(offset + k)) return 16;
        }
    }
    return 0;
}
#endif

TEST(HexLoaderDeathTest, RunningOutOfMemoryReusesCachedChunks) {
#ifdef TAGORA_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers reserve more address space than the cap allows";
#else
    TempFolder folder;
    constexpr std::uint64_t kFileSize = std::uint64_t{64} << 20;
    const std::filesystem::path path = folder.path() / "big.flv";
    {
        std::ofstream out(path, std::ios::binary);
        std::vector<char> piece(1 << 20);
        for (std::uint64_t offset = 0; offset < kFileSize; offset += piece.size()) {
            for (std::size_t i = 0; i < piece.size(); ++i) {
                piece[i] = static_cast<char>(CountingByte(offset + i));
            }
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits without running destructors; it removes the folder it made itself (the
    // threadsafe style runs the test body again in the child, file and all).
    EXPECT_EXIT(
        {
            const int code = LoadBeyondTheMemoryLimit(path.string(), kFileSize);
            std::error_code ignored;
            std::filesystem::remove_all(folder.path(), ignored);
            std::_Exit(code);
        },
        ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace presentation
