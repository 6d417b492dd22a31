#include <gtest/gtest.h>

#include "engine_test_support.h"

using namespace flvtest;
using engine::FlvParser;

namespace {

const Bytes kStart = {0, 0, 0, 1};
// The low five bits of the first byte are the NAL unit type: 0x67 gives 7 (SPS), and the arrays
// below give 8 (PPS), 6 (SEI), 5 (IDR slice) and 13 (SPS extension).
const Bytes kSps = {0x67, 0x4D, 0x40, 0x1E, 0xAB};
const Bytes kPps = {0x68, 0xEE, 0x3C, 0x80};
const Bytes kSei = {0x06, 0x05, 0x01, 0xAA};
const Bytes kSlice = {0x65, 0x88, 0x84, 0x00, 0x33};
const Bytes kSpsExt = {0x6D, 0x01, 0x02};

// Profile and level go into the record fields alone. kSps keeps its own 0x4D and 0x1E (77 and 30),
// so a test that expects 100 and 31 shows the parser reads the record.
AvcConfig Config(std::uint8_t profile, std::uint8_t level) {
    AvcConfig config;
    config.profile = profile;
    config.level = level;
    config.sps = {kSps};
    config.pps = {kPps};
    return config;
}

class VideoTagTest : public ::testing::Test {
protected:
    Analysis run(const Bytes& tags) {
        return Analyse(parser, dir.file("v.flv"), Concat({FileHeader(), tags}),
                       {.outputVideo = true});
    }
    Bytes h264() const { return ReadFile(dir.file("v.264")); }
    TempDir dir;
    FlvParser parser;
};

TEST_F(VideoTagTest, AnnexBStreamOfParameterSetsAndEveryNalUnit) {
    Analysis a = run(Concat({AvcTag(1, 0, AvcConfigRecord(Config(77, 30)), 0),
                             AvcTag(1, 1, NalUnits(4, {kSei, kSlice}), 0),
                             AvcTag(2, 1, NalUnits(4, {kSei, kSlice}), 40)}));
    EXPECT_EQ(h264(), Concat({kStart, kSps, kStart, kPps, kStart, kSei, kStart, kSlice, kStart,
                              kSei, kStart, kSlice}));
    ASSERT_EQ(a.listener.tags.size(), 3u);
    EXPECT_EQ(a.listener.tags[0].firstByte, 0x17);
    EXPECT_EQ(a.listener.tags[2].firstByte, 0x27);
    // The sequence header is counted but is no frame of the interval series.
    EXPECT_EQ(VideoTimestamps(parser), (std::vector<std::uint32_t>{0, 40}));
    std::uint64_t video = 0, audio = 0;
    parser.GetTagCounts(video, audio);
    EXPECT_EQ(video, 3u);
}

TEST_F(VideoTagTest, NalLengthSizeFollowsEachSequenceHeader) {
    AvcConfig two = Config(66, 21);
    two.lengthSizeMinusOne = 1;
    AvcConfig one = Config(66, 21);
    one.lengthSizeMinusOne = 0;
    run(Concat({AvcTag(1, 0, AvcConfigRecord(two), 0), AvcTag(1, 1, NalUnits(2, {kSlice, kSei}), 0),
                AvcTag(1, 0, AvcConfigRecord(one), 40), AvcTag(1, 1, NalUnits(1, {kSlice}), 40)}));
    EXPECT_EQ(h264(), Concat({kStart, kSps, kStart, kPps, kStart, kSlice, kStart, kSei, kStart,
                              kSps, kStart, kPps, kStart, kSlice}));
    EXPECT_EQ(parser.sideFiles().nalLengthSize(), 1);
}

TEST_F(VideoTagTest, HighProfileExtensionIsWrittenOtherProfilesIgnoreIt) {
    AvcConfig high = Config(100, 31);
    high.withExtension = true;
    high.spsExt = {kSpsExt};
    run(AvcTag(1, 0, AvcConfigRecord(high), 0));
    EXPECT_EQ(h264(), Concat({kStart, kSps, kStart, kPps, kStart, kSpsExt}));
    EXPECT_EQ(parser.state().avcProfile, 100);
    EXPECT_EQ(parser.state().avcLevel, 31);
    engine::FlvMetaData m;
    parser.GetMetaData(m);
    EXPECT_EQ(m.profile, "High");
    EXPECT_EQ(m.level, "31");

    // The copy still carries the extension, so the profile alone decides that it is left out. The
    // expected bytes hold nothing of the first run: a new analysis replaces the side file.
    AvcConfig main = high;
    main.profile = 77;
    run(AvcTag(1, 0, AvcConfigRecord(main), 0));
    EXPECT_EQ(h264(), Concat({kStart, kSps, kStart, kPps}));
}

// Counts and lengths that run past the data end the writing of that tag; what came before
// stays, and the analysis goes on.
struct BrokenRecordCase {
    const char* name;
    Bytes payload;
    std::uint8_t packetType;
    Bytes written;
};

class BrokenAvcDataTest : public VideoTagTest,
                          public ::testing::WithParamInterface<BrokenRecordCase> {};

TEST_P(BrokenAvcDataTest, EndsTheWritingOfThatTag) {
    const BrokenRecordCase& c = GetParam();
    // The second tag is well formed, and finding its slice behind c.written proves that parsing
    // resumed at the next tag. Rows with packet type 1 send no sequence header, so they rely on
    // four-byte lengths as the starting value.
    Analysis a = run(
        Concat({AvcTag(1, c.packetType, c.payload, 0), AvcTag(1, 1, NalUnits(4, {kSlice}), 40)}));
    EXPECT_EQ(h264(), Concat({c.written, kStart, kSlice}));
    EXPECT_EQ(a.listener.tags.size(), 2u);
}

Bytes Record(std::initializer_list<std::uint8_t> bytes) {
    return Bytes(bytes);
}

// In the SPS rows, 0xE2 & 0x1F asks for two sets where one follows, so the first stays, while
// length 9 meets five bytes and nothing is written. A PPS length of 0xFFFF meets one byte. The
// High row stops two bytes into the extension fields, after both parameter sets. Among the NAL
// units, length 0x00000100 claims 256 bytes where one is left, and the last row has two of four
// length bytes.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenAvcDataTest,
    ::testing::Values(
        BrokenRecordCase{"ShortRecord", Record({1, 77, 0, 30}), 0, {}},
        BrokenRecordCase{"SpsCountBeyondData",
                         Concat({Record({1, 77, 0, 30, 0xFF, 0xE2, 0, 5}), kSps}), 0,
                         Concat({kStart, kSps})},
        BrokenRecordCase{
            "SpsLengthBeyondData", Concat({Record({1, 77, 0, 30, 0xFF, 0xE1, 0, 9}), kSps}), 0, {}},
        BrokenRecordCase{"NoPpsCount", Concat({Record({1, 77, 0, 30, 0xFF, 0xE1, 0, 5}), kSps}), 0,
                         Concat({kStart, kSps})},
        BrokenRecordCase{
            "PpsLengthBeyondData",
            Concat({Record({1, 77, 0, 30, 0xFF, 0xE1, 0, 5}), kSps, Record({1, 0xFF, 0xFF, 0x68})}),
            0, Concat({kStart, kSps})},
        BrokenRecordCase{"HighExtensionCut",
                         Concat({AvcConfigRecord(Config(100, 31)), Record({0xFD, 0xF8})}), 0,
                         Concat({kStart, kSps, kStart, kPps})},
        BrokenRecordCase{"NalLengthBeyondData",
                         Concat({NalUnits(4, {kSei}), Record({0, 0, 1, 0, 0x65})}), 1,
                         Concat({kStart, kSei})},
        BrokenRecordCase{"NalLengthFieldCut", Concat({NalUnits(4, {kSei}), Record({0, 0})}), 1,
                         Concat({kStart, kSei})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VideoTagTest, EndOfSequenceIsListedAndWritesNothing) {
    Analysis a =
        run(Concat({AvcTag(1, 0, AvcConfigRecord(Config(77, 30)), 0), AvcTag(1, 2, {}, 80)}));
    EXPECT_EQ(h264(), Concat({kStart, kSps, kStart, kPps}));
    ASSERT_EQ(a.listener.tags.size(), 2u);
    // Data size 5 is the first byte, the packet type and three composition time bytes. Unlike the
    // sequence header, this tag does enter the timestamp series.
    EXPECT_EQ(a.listener.tags[1], (TagReport{9, 5, 80, 0, 0x17}));
    EXPECT_EQ(VideoTimestamps(parser), std::vector<std::uint32_t>{80});
}

TEST_F(VideoTagTest, OtherCodecsConsumeTheirHeaderBytesAndWriteNothing) {
    Bytes vp6 = VideoTag(0x14, Bytes(99, 0x5A), 0);    // DataSize 100: adjustment + 98 bytes
    Bytes h263 = VideoTag(0x22, Bytes(99, 0x5A), 40);  // DataSize 100: 99 bytes
    // The last vp6 tag follows both foreign codecs and sets the codec id back to 4, the low nibble
    // of 0x14. A wrong byte count in an earlier tag would put the parser out of step before it.
    Analysis a = run(Concat({AvcTag(1, 1, NalUnits(4, {kSlice}), 0), vp6, h263, vp6}));
    EXPECT_EQ(h264(), Concat({kStart, kSlice}));
    ASSERT_EQ(a.listener.tags.size(), 4u);
    EXPECT_EQ(a.listener.tags[1], (TagReport{9, 100, 0, 0, 0x14}));
    EXPECT_EQ(a.listener.tags[2], (TagReport{9, 100, 40, 0, 0x22}));
    EXPECT_EQ(parser.state().lastVideoCodecId, 4);
    EXPECT_EQ(parser.segments().size(), 5u);
}

TEST_F(VideoTagTest, SequenceHeaderSetsProfileWithoutTheSideFile) {
    Analyse(parser, dir.file("p.flv"),
            Concat({FileHeader(), AvcTag(1, 0, AvcConfigRecord(Config(100, 40)), 0)}));
    EXPECT_EQ(parser.state().avcProfile, 100);
    EXPECT_EQ(parser.state().avcLevel, 40);
    EXPECT_EQ(parser.sideFiles().nalLengthSize(), 4);
}

}  // namespace

namespace {

// Enhanced RTMP tags whose packet type is 7 (ModEx) or 4 (Metadata) are neither AVC nor VP6:
// a 3-byte ModEx tag is read whole (no AVC header of 5 bytes is looked for), and nothing of
// it reaches the H.264 side file.
TEST_F(VideoTagTest, EnhancedModExAndMetadataTagsAreNoAvcOrVp6) {
    // The top bit of the first byte marks an enhanced tag, whose low nibble is a packet type. Here
    // 0x97 gives 7 and 0xD4 gives 4, which in a plain tag are the codec ids of AVC and VP6, so the
    // top bit has to be tested before the nibble is used.
    const Bytes modEx = {0x97, 0x00, 0x01};  // ModEx of 1 byte, cut before the next type
    const Bytes metadata = Concat({{0xD4}, Text("hvc1"), {0x02, 0x00, 0x00}});
    Analysis a = run(Concat({VideoTag(modEx[0], Bytes(modEx.begin() + 1, modEx.end()), 0),
                             VideoTag(metadata[0], Bytes(metadata.begin() + 1, metadata.end()), 0),
                             AvcTag(1, 0, AvcConfigRecord(Config(77, 30)), 40)}));
    ASSERT_EQ(a.listener.tags.size(), 3u);
    EXPECT_EQ(a.listener.tags[0].dataSize, 3);
    EXPECT_EQ(a.listener.tags[1].fourCc, "hvc1");
    EXPECT_EQ(h264(), Concat({kStart, kSps, kStart, kPps}));
}

}  // namespace
