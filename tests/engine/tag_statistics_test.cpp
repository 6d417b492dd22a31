/*
 * Checks the series of timestamp differences that the parser gives for video and for audio after a
 * walk, and the tag counts beside them. Each test writes tags behind a file header, analyses them
 * and reads the results back from the same parser, so run must come before video or audio.
 */
#include <gtest/gtest.h>

#include "engine_test_support.h"

using namespace flvtest;
using engine::FlvParser;

namespace {

class StatisticsTest : public ::testing::Test {
protected:
    void run(const Bytes& tags) {
        Analyse(parser, dir.file("s.flv"), Concat({FileHeader(), tags}));
    }
    std::vector<std::int32_t> video() const {
        std::vector<std::int32_t> series;
        parser.GetVideoIntervals(series);
        return series;
    }
    std::vector<std::int32_t> audio() const {
        std::vector<std::int32_t> series;
        parser.GetAudioIntervals(series);
        return series;
    }
    TempDir dir;
    FlvParser parser;
};

const Bytes kFrame = {1, 2, 3};

TEST_F(StatisticsTest, IntervalsOfSuccessiveTimestamps) {
    // The two kinds are interleaved but each is compared only with its own predecessor. Audio
    // going from 1000 back to 960 gives -40, so a step backwards stays negative.
    run(Concat({VideoTag(0x22, kFrame, 0), AudioTag(0x2E, kFrame, 1000), VideoTag(0x22, kFrame, 40),
                AudioTag(0x2E, kFrame, 960), VideoTag(0x22, kFrame, 80),
                VideoTag(0x22, kFrame, 120)}));
    EXPECT_EQ(video(), (std::vector<std::int32_t>{40, 40, 40}));
    EXPECT_EQ(audio(), std::vector<std::int32_t>{-40});
}

TEST_F(StatisticsTest, StepAcrossTheTimestampWrapIsSmall) {
    // 4294967280 is 16 below 2^32, so the step to 16 is 16 + 16 = 32 in 32-bit arithmetic.
    run(Concat({VideoTag(0x22, kFrame, 4294967280u), VideoTag(0x22, kFrame, 16)}));
    EXPECT_EQ(VideoTimestamps(parser), (std::vector<std::uint32_t>{4294967280u, 16}));
    EXPECT_EQ(video(), std::vector<std::int32_t>{32});
}

TEST_F(StatisticsTest, NoIntervalsFromOneOrNoTimestamp) {
    run(VideoTag(0x22, kFrame, 5));
    EXPECT_TRUE(video().empty());
    EXPECT_TRUE(audio().empty());
}

TEST_F(StatisticsTest, SequenceHeadersAreCountedButNotTimed) {
    // Timing the two sequence headers would put an extra 0 at the front of each series. The
    // closing AVC tag of packet type 2 is timed, hence the final 0 from 80 to 80.
    run(Concat({AacTag(0, {0x12, 0x10}, 0), AacTag(1, kFrame, 0), AacTag(1, kFrame, 23),
                AacTag(1, kFrame, 46), AvcTag(1, 0, {1, 77, 0, 30, 0xFF, 0xE0, 0}, 0),
                AvcTag(1, 1, {}, 0), AvcTag(2, 1, {}, 40), AvcTag(2, 1, {}, 80),
                AvcTag(1, 2, {}, 80)}));
    EXPECT_EQ(audio(), (std::vector<std::int32_t>{23, 23}));
    EXPECT_EQ(video(), (std::vector<std::int32_t>{40, 40, 0}));
    std::uint64_t videoCount = 0, audioCount = 0;
    parser.GetTagCounts(videoCount, audioCount);
    EXPECT_EQ(videoCount, 5u);
    EXPECT_EQ(audioCount, 4u);
}

TEST_F(StatisticsTest, SeriesIsAppendedToWhatTheCallerPasses) {
    run(Concat({VideoTag(0x22, kFrame, 0), VideoTag(0x22, kFrame, 33)}));
    std::vector<std::int32_t> series = {7};
    parser.GetVideoIntervals(series);
    EXPECT_EQ(series, (std::vector<std::int32_t>{7, 33}));
}

}  // namespace
