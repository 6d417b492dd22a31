// Column 5 of Enhanced RTMP tags: the frame type (or "reserved"), the FourCC the tag holds and
// its packet type's name; and where the engine finds that FourCC in a tag.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/code_tables.h"
#include "engine/enhanced_fourcc.h"
#include "engine_test_support.h"

namespace {

using engine::UiLanguage;
using flvtest::Bytes;
using flvtest::Concat;
using flvtest::Text;

// Short names for the two languages keep the table rows below to one line.
constexpr UiLanguage English = UiLanguage::English;
constexpr UiLanguage Chinese = UiLanguage::Chinese;

// One row of the text tables below: a flags byte and a FourCC go in, the column text comes out. No
// file is parsed for it, so a row checks the wording alone.
struct TextCase {
    // 9 selects the video function; the test sends any other value to the audio one.
    int tagType;
    std::uint8_t flags;
    std::string_view fourCc;  // empty: the tag is too short for one
    UiLanguage language;
    // Compared as a whole string, so blanks count: the text for 0xC7 has one before the bar.
    std::string_view text;
};

// GoogleTest finds this overload by the argument's type and prints its text for a failing row
// instead of the raw bytes. The flags are widened to int because a uint8_t would be written as a
// character. std::hex stays set on the stream, but no further number follows here.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.tagType << " 0x" << std::hex << int{c.flags} << ' ' << c.fourCc
        << (c.language == Chinese ? " zh" : " en");
}

class EnhancedTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(EnhancedTextTest, NamesFourCcAndPacketType) {
    const TextCase& c = GetParam();
    const std::string text = c.tagType == 9
                                 ? engine::DescribeVideoTag(c.flags, c.fourCc, c.language)
                                 : engine::DescribeAudioTag(c.flags, c.fourCc, c.language);
    EXPECT_EQ(text, c.text);
}

// With bit 7 set, bits 6 to 4 are the frame type and the low four bits the packet type: 0xA2 is 1
// 010 0010, so inter frame and SequenceEnd. Frame types 0, 6 and 7 and packet types 8 and 15 have
// no name and give the unknown word, the one part that follows the language. An empty FourCC gives
// that word too, and unprintable bytes in a FourCC become question marks. That row passes its
// length of 4 explicitly.
INSTANTIATE_TEST_SUITE_P(
    VideoPacketTypes, EnhancedTextTest,
    testing::Values(TextCase{9, 0x90, "hvc1", English, "key frame|hvc1 SequenceStart"},
                    TextCase{9, 0x91, "hvc1", English, "key frame|hvc1 CodedFrames"},
                    TextCase{9, 0xA2, "av01", English, "inter frame|av01 SequenceEnd"},
                    TextCase{9, 0xA3, "vp09", English, "inter frame|vp09 CodedFramesX"},
                    TextCase{9, 0xD4, "hvc1", English, "video info/command frame|hvc1 Metadata"},
                    TextCase{9, 0x95, "av01", English, "key frame|av01 MPEG2TSSequenceStart"},
                    TextCase{9, 0xB6, "avc1", English, "disposable inter frame|avc1 Multitrack"},
                    TextCase{9, 0xC7, "vp09", English, "generated keyframe |vp09 ModEx"},
                    TextCase{9, 0x98, "hvc1", English, "key frame|hvc1 Unknown"},
                    TextCase{9, 0x9F, "hvc1", Chinese, "key frame|hvc1 未知"},
                    TextCase{9, 0x80, "hvc1", English, "Unknown|hvc1 SequenceStart"},
                    TextCase{9, 0xE1, "av01", Chinese, "未知|av01 CodedFrames"},
                    TextCase{9, 0xF1, "av01", English, "Unknown|av01 CodedFrames"},
                    TextCase{9, 0x91, "hvc1", Chinese, "key frame|hvc1 CodedFrames"},
                    TextCase{9, 0x91, "", English, "key frame|Unknown CodedFrames"},
                    TextCase{9, 0x91, "", Chinese, "key frame|未知 CodedFrames"},
                    TextCase{9, 0x91, std::string_view("h\x01v\xFF", 4), English,
                             "key frame|h?v? CodedFrames"}));

// A high nibble of 9 marks these audio tags and reads as "reserved" in both languages; the low
// nibble is the packet type. The names differ from the video ones: 3 and 6 are unknown here but
// CodedFramesX and Multitrack for video, and 4 is MultichannelConfig instead of Metadata. A shared
// name table would break these rows.
INSTANTIATE_TEST_SUITE_P(
    AudioPacketTypes, EnhancedTextTest,
    testing::Values(TextCase{8, 0x90, "Opus", English, "reserved|Opus SequenceStart"},
                    TextCase{8, 0x91, "fLaC", English, "reserved|fLaC CodedFrames"},
                    TextCase{8, 0x92, "ac-3", English, "reserved|ac-3 SequenceEnd"},
                    TextCase{8, 0x93, "ec-3", English, "reserved|ec-3 Unknown"},
                    TextCase{8, 0x94, "mp4a", English, "reserved|mp4a MultichannelConfig"},
                    TextCase{8, 0x95, ".mp3", English, "reserved|.mp3 Multitrack"},
                    TextCase{8, 0x96, "Opus", Chinese, "reserved|Opus 未知"},
                    TextCase{8, 0x97, "Opus", English, "reserved|Opus ModEx"},
                    TextCase{8, 0x9C, "Opus", English, "reserved|Opus Unknown"},
                    TextCase{8, 0x91, "Opus", Chinese, "reserved|Opus CodedFrames"},
                    TextCase{8, 0x90, "", English, "reserved|Unknown SequenceStart"},
                    TextCase{8, 0x90, "", Chinese, "reserved|未知 SequenceStart"}));

// Below bit 7 for video and any SoundFormat but 9 the legacy texts stay, whatever FourCC.
INSTANTIATE_TEST_SUITE_P(LegacyBytes, EnhancedTextTest,
                         testing::Values(TextCase{9, 0x17, "", English, "key frame|AVC"},
                                         TextCase{9, 0x17, "hvc1", English, "key frame|AVC"},
                                         TextCase{9, 0x7F, "", Chinese, "未知|未知"},
                                         TextCase{8, 0xAF, "", English, "AAC|44-kHz|16Bit|Stereo"},
                                         TextCase{
                                             8, 0x8F, "Opus", English,
                                             "G.711 mu-law logarithmic PCM|44-kHz|16Bit|Stereo"},
                                         TextCase{8, 0xD0, "", Chinese, "未知|5.5-kHz|8Bit|Mono"}));

// One tag for a full parse, with the FourCC that must come out of it.
struct FourCcCase {
    // Becomes the suffix of the test's name, so it has to be unique in the list and hold nothing
    // but letters, digits and underscores.
    const char* name;
    int tagType;
    // The tag's whole body. The first byte is the flags byte, which the test reads without a
    // check, so the body must not be empty.
    Bytes data;
    std::string fourCc;  // as the listener receives it
};

void PrintTo(const FourCcCase& c, std::ostream* os) {
    *os << c.name;
}

class ReportedFourCcTest : public testing::TestWithParam<FourCcCase> {};

// Wraps the body in a tag, puts a file header before it and lets the parser read the file from
// disk, so the search for the FourCC runs on the path a real file takes.
TEST_P(ReportedFourCcTest, ListenerReceivesTheTagsFourCc) {
    const FourCcCase& c = GetParam();
    flvtest::TempDir dir;
    engine::FlvParser parser;
    // The builders take the flags byte apart from the rest of the body, hence the split after
    // data[0].
    const Bytes tag =
        c.tagType == 9 ? flvtest::VideoTag(c.data[0], Bytes(c.data.begin() + 1, c.data.end()), 0)
                       : flvtest::AudioTag(c.data[0], Bytes(c.data.begin() + 1, c.data.end()), 0);
    flvtest::Analysis a =
        flvtest::Analyse(parser, dir.file("e.flv"), Concat({flvtest::FileHeader(), tag}));
    // A fatal check, because the lines below index tags[0].
    ASSERT_EQ(a.listener.tags.size(), 1u);
    // The reported byte stays the tag's own first byte even where prefixes lead to another packet
    // type: the ModEx case reports 0x97, not the 0x01 behind the prefix.
    EXPECT_EQ(a.listener.tags[0].firstByte, c.data[0]);
    EXPECT_EQ(a.listener.tags[0].fourCc, c.fourCc);
}

// After a ModEx flags byte comes a size byte holding the size less one, the prefix data, then a
// byte whose low nibble is the next packet type. ModExThenMultitrack runs 0x97, size 0x00 for one
// byte 0xAA, 0x07 for ModEx again, size 0x00 for 0xBB, 0x06 for Multitrack, layout byte 0x01, then
// the FourCC. ModExCutShort announces 5 + 1 = 6 bytes but has three, so nothing is reported. The
// legacy cases carry FourCC letters that must be ignored because their flags byte is not an
// enhanced one.
INSTANTIATE_TEST_SUITE_P(
    Tags, ReportedFourCcTest,
    testing::Values(
        FourCcCase{"HevcFrame", 9, Concat({{0x91}, Text("hvc1"), {0, 0, 0, 0x65}}), "hvc1"},
        FourCcCase{"Av1Start", 9, Concat({{0x90}, Text("av01"), {0x81}}), "av01"},
        // OneTrack CodedFrames, the FourCC, then the track id.
        FourCcCase{"MultitrackOneTrack", 9, Concat({{0x96, 0x01}, Text("vp09"), {0x00, 0x12}}),
                   "vp09"},
        // ManyTracksManyCodecs: the first track's FourCC stands in the same place.
        FourCcCase{"MultitrackManyCodecs", 9,
                   Concat({{0x96, 0x21}, Text("avc1"), {0x00, 0x00, 0x00, 0x01, 0x12}}), "avc1"},
        // A ModEx prefix of two bytes, then CodedFrames and the FourCC.
        FourCcCase{"ModEx", 9, Concat({{0x97, 0x01, 0xAA, 0xBB, 0x01}, Text("hvc1"), {0x00}}),
                   "hvc1"},
        // A size byte of 255 escapes to a 16-bit size (here 1 + 1 = 2 bytes).
        FourCcCase{"ModExSixteenBitSize", 9,
                   Concat({{0x97, 0xFF, 0x00, 0x01, 0xAA, 0xBB, 0x01}, Text("av01"), {0x00}}),
                   "av01"},
        // Two ModEx prefixes in a row, the second followed by Multitrack and its layout byte.
        FourCcCase{"ModExThenMultitrack", 9,
                   Concat({{0x97, 0x00, 0xAA, 0x07, 0x00, 0xBB, 0x06, 0x01}, Text("hvc1"), {0x00}}),
                   "hvc1"},
        FourCcCase{"ModExCutShort", 9, {0x97, 0x05, 0xAA, 0xBB, 0xCC}, ""},
        FourCcCase{"TooShort", 9, Concat({{0x91}, Text("hv")}), ""},
        // A command frame holds a command byte, no FourCC.
        FourCcCase{"CommandFrame", 9, {0xD0, 0x01, 0x02, 0x03, 0x04}, ""},
        FourCcCase{"LegacyAvc", 9, Concat({{0x17, 0x01, 0, 0, 0}, Text("hvc1")}), ""},
        FourCcCase{"OpusStart", 8, Concat({{0x90}, Text("Opus"), {0x01}}), "Opus"},
        FourCcCase{"AudioMultitrack", 8, Concat({{0x95, 0x01}, Text("fLaC"), {0x00}}), "fLaC"},
        FourCcCase{"AudioTooShort", 8, Concat({{0x90}, Text("Opu")}), ""},
        FourCcCase{"AudioModEx", 8, Concat({{0x97, 0x00, 0xAA, 0x01}, Text("ac-3"), {0x00}}),
                   "ac-3"},
        FourCcCase{"LegacyAac", 8, Concat({{0xAF, 0x01}, Text("Opus")}), ""}),
    [](const testing::TestParamInfo<FourCcCase>& info) { return std::string(info.param.name); });

}  // namespace
