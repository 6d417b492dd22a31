// The per-tag lists when they spill their full blocks to a temporary file: every element reads
// back as written, in order and at random, and the segments' begins across a spilled block edge
// and a resync's gap come out as without spilling.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/chunked_list.h"
#include "engine/segment_list.h"
#include "engine_test_support.h"

namespace flvtest {
namespace {

using List = engine::ChunkedList<std::uint64_t>;
constexpr std::size_t kBlock = List::kBlockSize;
constexpr std::size_t kResident = 3;

std::uint64_t ValueAt(std::size_t index) {
    return index * 0x9E3779B97F4A7C15ull;
}

void Fill(List& list, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) list.push_back(ValueAt(i));
}

// Every element, in order, then in a random order, then back().
void ExpectReadsBack(const List& list, std::size_t count) {
    ASSERT_EQ(list.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(list[i], ValueAt(i)) << i;
    }
    std::mt19937_64 random(count);
    for (std::size_t n = 0; n < count && n < 5 * kBlock; ++n) {
        const std::size_t i = random() % count;
        ASSERT_EQ(list[i], ValueAt(i)) << i;
    }
    if (count > 0) {
        EXPECT_EQ(list.back(), ValueAt(count - 1));
    }
}

// Restores TMPDIR as it was.
class TmpDirSetting {
public:
    explicit TmpDirSetting(const std::string& value) {
        if (const char* old = std::getenv("TMPDIR")) m_old = old;
        setenv("TMPDIR", value.c_str(), 1);
    }
    ~TmpDirSetting() {
        if (m_old) {
            setenv("TMPDIR", m_old->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    TmpDirSetting(const TmpDirSetting&) = delete;
    TmpDirSetting& operator=(const TmpDirSetting&) = delete;

private:
    std::optional<std::string> m_old;
};

struct SizeCase {
    std::size_t count;
    std::size_t spilled;  // full blocks past the resident ones, the last block not counted
};

class SpillSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SpillSizes, EveryElementReadsBack) {
    const SizeCase c = GetParam();
    List list;
    list.spillBeyond(kResident);
    Fill(list, c.count);
    EXPECT_EQ(list.spilledBlocks(), c.spilled);
    ExpectReadsBack(list, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    AroundTheBlockEdges, SpillSizes,
    ::testing::Values(SizeCase{0, 0}, SizeCase{1, 0}, SizeCase{kBlock, 0}, SizeCase{kBlock + 1, 0},
                      SizeCase{(kResident - 1) * kBlock, 0}, SizeCase{kResident * kBlock, 0},
                      SizeCase{kResident * kBlock + 1, 0}, SizeCase{(kResident + 1) * kBlock, 0},
                      SizeCase{(kResident + 1) * kBlock + 1, 1},
                      SizeCase{(kResident + 2) * kBlock + 1, 2},
                      SizeCase{40 * kBlock + 7, 40 - kResident}));

TEST(Spill, ABudgetOfNoBlocksSpillsAllButTheLast) {
    List list;
    list.spillBeyond(0);
    Fill(list, 3 * kBlock);
    EXPECT_EQ(list.spilledBlocks(), 2u);
    ExpectReadsBack(list, 3 * kBlock);
}

TEST(Spill, TwoNeighboursAcrossASpilledEdgeAreValidTogether) {
    List list;
    list.spillBeyond(0);
    Fill(list, 4 * kBlock);
    const std::uint64_t& last = list[2 * kBlock - 1];
    const std::uint64_t& first = list[2 * kBlock];
    EXPECT_EQ(last, ValueAt(2 * kBlock - 1));
    EXPECT_EQ(first, ValueAt(2 * kBlock));
}

TEST(Spill, ClearGivesTheFileBackAndTheListIsReused) {
    List list;
    list.spillBeyond(1);
    Fill(list, 5 * kBlock);
    EXPECT_EQ(list.spilledBlocks(), 3u);
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.spilledBlocks(), 0u);
    // Spilling stopped with clear().
    Fill(list, 5 * kBlock);
    EXPECT_EQ(list.spilledBlocks(), 0u);
    ExpectReadsBack(list, 5 * kBlock);
    list.clear();
    list.spillBeyond(1);
    Fill(list, 4 * kBlock + 3);
    EXPECT_EQ(list.spilledBlocks(), 3u);
    ExpectReadsBack(list, 4 * kBlock + 3);
}

TEST(Spill, WithoutATemporaryFileTheBlocksStayInMemory) {
    TempDir dir;
    const TmpDirSetting missing((dir.path() / "no such folder").string());
    List list;
    list.spillBeyond(0);
    Fill(list, 6 * kBlock + 1);
    EXPECT_EQ(list.spilledBlocks(), 0u);
    ExpectReadsBack(list, 6 * kBlock + 1);
}

// A file size limit stands in for a full disk: the blocks written before it stay in the file,
// the one it refuses and those after it stay in memory.
TEST(Spill, AfterAFailedWriteTheBlocksStayInMemory) {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 2 * kBlock * sizeof(std::uint64_t);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    List list;
    list.spillBeyond(0);
    Fill(list, 6 * kBlock + 1);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(list.spilledBlocks(), 2u);
    ExpectReadsBack(list, 6 * kBlock + 1);
}

TEST(Spill, RecordsOfSeveralFieldsReadBack) {
    struct Record {
        std::int32_t size;
        std::uint16_t code;
        std::uint8_t type;
    };
    engine::ChunkedList<Record> list;
    list.spillBeyond(0);
    const std::size_t count = 2 * kBlock + 5;
    for (std::size_t i = 0; i < count; ++i) {
        list.push_back({static_cast<std::int32_t>(i), static_cast<std::uint16_t>(i * 7),
                        static_cast<std::uint8_t>(i)});
    }
    EXPECT_EQ(list.spilledBlocks(), 2u);
    for (std::size_t i = 0; i < count; i += 97) {
        EXPECT_EQ(list[i].size, static_cast<std::int32_t>(i));
        EXPECT_EQ(list[i].code, static_cast<std::uint16_t>(i * 7));
        EXPECT_EQ(list[i].type, static_cast<std::uint8_t>(i));
    }
}

// Segments of 10 bytes from offset 0; `gapAt` begins 5 bytes after the one before it.
engine::SegmentList SegmentsWithGap(std::size_t count, std::size_t gapAt,
                                    std::optional<std::size_t> spill) {
    engine::SegmentList segments;
    if (spill) segments.spillBeyond(*spill);
    std::int64_t begin = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i == gapAt) {
            begin += 5;
            segments.appendAfterGap({begin, begin + 9});
        } else {
            segments.appendFollowing({begin, begin + 9});
        }
        begin += 10;
    }
    return segments;
}

TEST(SpilledSegments, BeginsAcrossASpilledBlockEdgeAndAGap) {
    const std::size_t count = 4 * kBlock + 10;
    for (const std::size_t gapAt : {kBlock, 2 * kBlock + 1, count + 1}) {
        const engine::SegmentList kept = SegmentsWithGap(count, gapAt, std::nullopt);
        const engine::SegmentList spilled = SegmentsWithGap(count, gapAt, 0);
        EXPECT_EQ(spilled.spilledBlocks(), 4u);
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(spilled[i].beginPos, kept[i].beginPos) << gapAt << " " << i;
            ASSERT_EQ(spilled[i].endPos, kept[i].endPos) << gapAt << " " << i;
        }
        EXPECT_EQ(spilled[kBlock].beginPos, spilled[kBlock - 1].endPos + (gapAt == kBlock ? 6 : 1));
    }
}

// A walk with a resync, its gap right after a spilled block's last segment: the segments and
// timestamps come out as in a walk that keeps everything in memory.
TEST(SpilledSegments, AResyncsGapInAWalkThatSpills) {
    std::vector<Bytes> parts{FileHeader()};
    constexpr std::uint32_t kTags = 3 * kBlock;
    for (std::uint32_t i = 0; i < kTags; ++i) {
        // Segment i + 1 is tag i's: the gap comes before segment kBlock, the first of block 1.
        if (i == kBlock - 1) parts.push_back(Bytes{0xEE, 0xEE, 0xEE});
        parts.push_back(i % 3 == 1 ? VideoTag(0x12, {1, 2}, i * 40)
                                   : AudioTag(0x2B, {1, 2, 3}, i * 23));
    }
    Bytes file;
    for (const Bytes& part : parts) file.insert(file.end(), part.begin(), part.end());
    TempDir dir;
    engine::ParseOptions options;
    options.resync = true;
    engine::FlvParser kept;
    Analyse(kept, dir.file("kept.flv"), file, options);
    options.spillBeyondBlocks = 0;
    engine::FlvParser spilled;
    Analyse(spilled, dir.file("spilled.flv"), file, options);

    EXPECT_EQ(spilled.resyncs(), 1u);
    EXPECT_EQ(spilled.segments().size(), kTags + 1);
    EXPECT_EQ(spilled.segments().spilledBlocks(), 3u);
    EXPECT_EQ(Segments(spilled), Segments(kept));
    EXPECT_EQ(VideoTimestamps(spilled), VideoTimestamps(kept));
    EXPECT_EQ(AudioTimestamps(spilled), AudioTimestamps(kept));
    EXPECT_EQ(spilled.segments()[kBlock].beginPos, spilled.segments()[kBlock - 1].endPos + 4);
}

}  // namespace
}  // namespace flvtest
