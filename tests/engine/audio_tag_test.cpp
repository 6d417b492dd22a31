/*
 * Runs the parser over small FLV files made of audio tags and compares three results: the tags
 * reported to the listener, the timestamps kept for the chart, and the side file a.pcm written
 * beside a.flv when audio output is on.
 */
#include <gtest/gtest.h>

#include "engine_test_support.h"

using namespace flvtest;
using engine::FlvParser;

namespace {

class AudioTagTest : public ::testing::Test {
protected:
    TempDir dir;
    FlvParser parser;
    std::string pcm() const { return dir.file("a.pcm"); }
};

// The AAC data size counts two bytes ahead of the payload: the config gives 2 + 2 = 4, frame1 2 +
// 3 = 5, the empty frame 2. The sequence header is reported and counted but adds no timestamp,
// hence five tags and four timestamps. Packet type 2 is written out like type 1.
TEST_F(AudioTagTest, AacSideFileHoldsRawFramesWithoutTheSequenceHeader) {
    Bytes frame1 = {0x21, 0x10, 0x05}, frame2 = {0x21, 0x2A}, frame3 = {0x01, 0x02, 0x03, 0x04};
    Bytes file = Concat({FileHeader(), AacTag(0, {0x12, 0x10}, 0), AacTag(1, frame1, 0),
                         AacTag(1, frame2, 23), AacTag(2, frame3, 46), AacTag(1, {}, 69)});
    Analysis a = Analyse(parser, dir.file("a.flv"), file, {.outputAudio = true});
    EXPECT_EQ(ReadFile(pcm()), Concat({frame1, frame2, frame3}));
    ASSERT_EQ(a.listener.tags.size(), 5u);
    EXPECT_EQ(a.listener.tags[0], (TagReport{8, 4, 0, 0, 0xAF}));
    EXPECT_EQ(a.listener.tags[1], (TagReport{8, 5, 0, 0, 0xAF}));
    EXPECT_EQ(a.listener.tags[4], (TagReport{8, 2, 69, 0, 0xAF}));
    EXPECT_EQ(AudioTimestamps(parser), (std::vector<std::uint32_t>{0, 23, 46, 69}));
    std::uint64_t video = 0, audio = 0;
    parser.GetTagCounts(video, audio);
    EXPECT_EQ(audio, 5u);
}

// The high four bits of the first byte give the sound format, here 2 and 0 rather than AAC's 10.
TEST_F(AudioTagTest, OtherSoundFormatsWriteNothingButAreListed) {
    Bytes file = Concat({FileHeader(), AudioTag(0x2E, Bytes(40, 0xFF), 0), AudioTag(0x2E, {}, 26),
                         AudioTag(0x06, {1, 2}, 52)});
    Analysis a = Analyse(parser, dir.file("a.flv"), file, {.outputAudio = true});
    EXPECT_TRUE(ReadFile(pcm()).empty());
    EXPECT_EQ(AudioTimestamps(parser), (std::vector<std::uint32_t>{0, 26, 52}));
    ASSERT_EQ(a.listener.tags.size(), 3u);
    EXPECT_EQ(a.listener.tags[1], (TagReport{8, 1, 26, 0, 0x2E}));
}

TEST_F(AudioTagTest, SameAnalysisWithoutTheSideFile) {
    Bytes file = Concat(
        {FileHeader(), AacTag(0, {0x12, 0x10}, 0), AacTag(1, {1, 2, 3}, 0), AacTag(1, {4}, 23)});
    Analysis a = Analyse(parser, dir.file("a.flv"), file);
    EXPECT_EQ(a.listener.tags.size(), 3u);
    EXPECT_EQ(AudioTimestamps(parser), (std::vector<std::uint32_t>{0, 23}));
    // endPos is the last byte's own position, so one more equals the file size.
    EXPECT_EQ(parser.segments().back().endPos + 1, static_cast<std::int64_t>(file.size()));
}

}  // namespace
