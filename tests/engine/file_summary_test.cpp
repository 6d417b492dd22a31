// The summary of a file as an observer of the walk, and the walk that keeps nothing per tag.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "check_fixtures.h"
#include "engine/check/stream_check.h"
#include "engine/file_summary.h"
#include "engine_test_support.h"

namespace flvtest {
namespace {

using namespace checkfixtures;

// Video at 0, 40, 80 (a key frame, two inter frames) after its configuration; MP3 at 22 kHz
// stereo from 30 ms on; a resync's gap before the last audio tag.
Bytes MixedFile() {
    return Concat({FileHeader(), AvcConfigTag(), KeyFrame(0), AudioTag(0x2B, {1, 2, 3}, 30),
                   InterFrame(40), AudioTag(0x2B, {1, 2, 3}, 56), InterFrame(80),
                   Bytes{0xEE, 0xEE, 0xEE}, AudioTag(0x2B, {1, 2, 3}, 82)});
}

struct Walk {
    engine::StreamCheck check;
    engine::FileSummary summary;
    engine::FlvParser parser;
};

void WalkFile(Walk& walk, const std::string& path, bool keepTagRecords) {
    engine::ParseOptions options;
    options.resync = true;
    options.keepTagRecords = keepTagRecords;
    RecordingListener listener;
    walk.parser.ParseFLVFile(path, options, listener,
                             engine::TagObservers{&walk.summary, &walk.check});
}

TEST(TagRecords, WalkWithoutThemObservesTheSameTagsAndKeepsNone) {
    TempDir dir;
    const std::string path = dir.file("mixed.flv");
    WriteFile(path, MixedFile());
    Walk kept;
    Walk none;
    WalkFile(kept, path, true);
    WalkFile(none, path, false);

    EXPECT_FALSE(kept.parser.segments().empty());
    EXPECT_TRUE(none.parser.segments().empty());
    EXPECT_TRUE(VideoTimestamps(none.parser).empty());
    EXPECT_TRUE(AudioTimestamps(none.parser).empty());
    EXPECT_EQ(none.parser.resyncs(), 1u);
    // The findings, their rows included, come out alike.
    ASSERT_EQ(none.check.findings().size(), kept.check.findings().size());
    ASSERT_FALSE(kept.check.findings().empty());
    for (std::size_t i = 0; i < kept.check.findings().size(); ++i) {
        EXPECT_EQ(none.check.findings()[i].code, kept.check.findings()[i].code);
        EXPECT_EQ(none.check.findings()[i].offset, kept.check.findings()[i].offset);
        EXPECT_EQ(none.check.findings()[i].row, kept.check.findings()[i].row);
    }
    EXPECT_EQ(none.summary.tags(), kept.summary.tags());
}

TEST(FileSummary, FramesRatesAndFormatsOfEachStream) {
    TempDir dir;
    const std::string path = dir.file("mixed.flv");
    const Bytes file = MixedFile();
    WriteFile(path, file);
    Walk walk;
    WalkFile(walk, path, false);
    const engine::FileSummary& s = walk.summary;

    EXPECT_EQ(s.size(), static_cast<std::int64_t>(file.size()));
    EXPECT_EQ(s.videoTags(), 4u);
    EXPECT_EQ(s.audioTags(), 3u);
    EXPECT_EQ(s.scriptTags(), 0u);
    ASSERT_TRUE(s.video());
    ASSERT_TRUE(s.audio());
    const engine::StreamSummary& video = *s.video();
    EXPECT_EQ(video.codec, "AVC");
    // The configuration is a tag, not a frame.
    EXPECT_EQ(video.frames, 3u);
    EXPECT_EQ(video.keyFrames, 1u);
    EXPECT_EQ(video.firstTimestamp, 0u);
    EXPECT_EQ(video.lastTimestamp, 80u);
    // Three frames over 80 ms and one interval more: 25 a second.
    ASSERT_TRUE(video.FrameRate());
    EXPECT_DOUBLE_EQ(*video.FrameRate(), 25.0);
    const engine::StreamSummary& audio = *s.audio();
    EXPECT_EQ(audio.codec, "MP3");
    EXPECT_EQ(audio.frames, 3u);
    EXPECT_EQ(audio.sampleRate, 22050u);
    EXPECT_EQ(audio.channels, 2u);
    // 4 bytes a frame, three frames over 52 ms and 26 ms more.
    ASSERT_TRUE(audio.Bitrate());
    EXPECT_DOUBLE_EQ(*audio.Bitrate(), 3 * 4 * 8 / 0.078);
    EXPECT_FALSE(audio.width);
    ASSERT_TRUE(s.Duration());
    EXPECT_DOUBLE_EQ(*s.Duration(), 0.082);
    // The video starts 30 ms before the audio.
    EXPECT_EQ(s.StartOffset(), -30);
}

TEST(FileSummary, OneFrameHasNoRatesAndAStreamWithoutFramesNoTimes) {
    TempDir dir;
    const std::string path = dir.file("short.flv");
    WriteFile(path, Concat({FileHeader(), AvcConfigTag(), KeyFrame(40), AacConfigTag()}));
    Walk walk;
    WalkFile(walk, path, false);
    const engine::FileSummary& s = walk.summary;
    ASSERT_TRUE(s.video());
    EXPECT_EQ(s.video()->frames, 1u);
    EXPECT_FALSE(s.video()->FrameRate());
    EXPECT_FALSE(s.video()->Bitrate());
    ASSERT_TRUE(s.audio());
    EXPECT_EQ(s.audio()->frames, 0u);
    // AudioSpecificConfig 0x12 0x10: AAC LC, 44.1 kHz, two channels.
    EXPECT_EQ(s.audio()->sampleRate, 44100u);
    EXPECT_EQ(s.audio()->channels, 2u);
    EXPECT_FALSE(s.StartOffset());
    ASSERT_TRUE(s.Duration());
    EXPECT_DOUBLE_EQ(*s.Duration(), 0.0);
}

// Enhanced RTMP streams as FFmpeg 8.1 writes them: 160x90 at 25 frames a second beside a
// 48 kHz mono tone; the picture size from the sequence start (AV1, HEVC) or a key frame (VP9).
struct EnhancedCase {
    const char* file;
    const char* videoCodec;
    const char* audioCodec;
    std::optional<std::uint32_t> sampleRate;
};

class EnhancedSummary : public ::testing::TestWithParam<EnhancedCase> {};

TEST_P(EnhancedSummary, CodecsSizeAndRates) {
    Walk walk;
    WalkFile(walk, std::string(TAGORA_ENHANCED_FIXTURES) + "/" + GetParam().file, false);
    const engine::FileSummary& s = walk.summary;
    ASSERT_TRUE(s.video());
    ASSERT_TRUE(s.audio());
    EXPECT_EQ(s.video()->codec, GetParam().videoCodec);
    EXPECT_EQ(s.video()->width, 160u);
    EXPECT_EQ(s.video()->height, 90u);
    EXPECT_EQ(s.video()->frames, 25u);
    ASSERT_TRUE(s.video()->FrameRate());
    EXPECT_NEAR(*s.video()->FrameRate(), 25.0, 0.01);
    EXPECT_EQ(s.audio()->codec, GetParam().audioCodec);
    EXPECT_EQ(s.audio()->sampleRate, GetParam().sampleRate);
    EXPECT_GT(s.audio()->frames, 0u);
    EXPECT_EQ(walk.check.errorCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, EnhancedSummary,
    ::testing::Values(EnhancedCase{"hevc_aac.flv", "hvc1", "AAC", 48000u},
                      EnhancedCase{"av1_opus.flv", "av01", "Opus", std::nullopt},
                      EnhancedCase{"vp9_flac.flv", "vp09", "fLaC", std::nullopt}),
    [](const auto& info) {
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace flvtest
