/*
 * Checks the wording the engine gives to numeric FLV codes: packed audio and video flag bytes, tag
 * types, codec ids and AVC profile numbers. The two parameterized suites share one case type and
 * compare a flag byte's whole description with an exact string, so separators and spelling count.
 * The plain tests walk small tables that mix known codes with values that must reach the fallback
 * name. One test changes the process-wide UI language and puts it back; the others pass a language
 * or call functions that take none.
 */
#include "engine/code_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace engine {
namespace {

using enum UiLanguage;

// One flag byte, the language to describe it in and the complete text expected. Both suites below
// use it, the byte being split differently in each.
struct FlagsCase {
    std::uint8_t flags;
    UiLanguage language;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup and prints the case readably instead of as
// raw bytes. The conversion to int matters: a uint8_t would be streamed as a character, not as a
// number such as 0x2e.
void PrintTo(const FlagsCase& c, std::ostream* os) {
    *os << "0x" << std::hex << int{c.flags} << (c.language == Chinese ? " zh" : " en");
}

class AudioFlagsTest : public testing::TestWithParam<FlagsCase> {};

TEST_P(AudioFlagsTest, NamesEveryField) {
    EXPECT_EQ(DescribeAudioFlags(GetParam().flags, GetParam().language), GetParam().text);
}

// The high four bits give the format, the next two the rate, then one bit each for sample size and
// channels. 0x5A is 0101 10 1 0: format 5, rate 2 (22-kHz), 16Bit, Mono. Format 9 reads "reserved"
// while format 12 takes the fallback, and only the fallback differs between the languages here.
INSTANTIATE_TEST_SUITE_P(
    CodeTables, AudioFlagsTest,
    testing::Values(FlagsCase{0xAF, English, "AAC|44-kHz|16Bit|Stereo"},
                    FlagsCase{0x2E, English, "MP3|44-kHz|16Bit|Mono"},
                    FlagsCase{0x00, English, "Linear PCM, platform endian|5.5-kHz|8Bit|Mono"},
                    FlagsCase{0x45, Chinese, "Nellymoser 16-kHz mono|11-kHz|8Bit|Stereo"},
                    FlagsCase{0x5A, English, "Nellymoser 8-kHz mono|22-kHz|16Bit|Mono"},
                    FlagsCase{0x9F, English, "reserved|44-kHz|16Bit|Stereo"},
                    FlagsCase{0xCF, English, "Unknown|44-kHz|16Bit|Stereo"},
                    FlagsCase{0xCF, Chinese, "未知|44-kHz|16Bit|Stereo"},
                    FlagsCase{0xD0, Chinese, "未知|5.5-kHz|8Bit|Mono"},
                    FlagsCase{0xE2, Chinese, "MP3 8-Khz|5.5-kHz|16Bit|Mono"},
                    FlagsCase{0xF3, English, "Device-specific sound|5.5-kHz|16Bit|Stereo"}));

class VideoFlagsTest : public testing::TestWithParam<FlagsCase> {};

TEST_P(VideoFlagsTest, NamesFrameTypeAndCodec) {
    EXPECT_EQ(DescribeVideoFlags(GetParam().flags, GetParam().language), GetParam().text);
}

// The high nibble is the frame type and the low nibble the codec, so 0x24 is type 2 with codec 4.
// Each half falls back by itself, which is why 0x08 gives the fallback twice. The space before the
// bar in the 0x41 row is part of the expected text.
INSTANTIATE_TEST_SUITE_P(
    CodeTables, VideoFlagsTest,
    testing::Values(FlagsCase{0x17, English, "key frame|AVC"},
                    FlagsCase{0x22, English, "inter frame|Sorenson H.263"},
                    FlagsCase{0x33, Chinese, "disposable inter frame|Screen video"},
                    FlagsCase{0x41, English, "generated keyframe |JPEG"},
                    FlagsCase{0x55, English, "video info/command frame|On2 VP6 with alpha channel"},
                    FlagsCase{0x16, English, "key frame|Screen video version 2"},
                    FlagsCase{0x24, English, "inter frame|On2 VP6"},
                    FlagsCase{0x08, English, "Unknown|Unknown"},
                    FlagsCase{0x08, Chinese, "未知|未知"},
                    FlagsCase{0x00, English, "Unknown|Unknown"},
                    FlagsCase{0x6F, Chinese, "未知|未知"}));

// The language is passed explicitly, so the result doesn't depend on the running setting. 10 and 0
// stand for types without a name.
TEST(CodeTables, TagTypeNamesFollowTheLanguage) {
    EXPECT_EQ(TagTypeName(8, English), "Audio");
    EXPECT_EQ(TagTypeName(9, English), "Video");
    EXPECT_EQ(TagTypeName(18, English), "Script Data");
    EXPECT_EQ(TagTypeName(10, English), "Unknown");
    EXPECT_EQ(TagTypeName(8, Chinese), "音频");
    EXPECT_EQ(TagTypeName(9, Chinese), "视频");
    EXPECT_EQ(TagTypeName(18, Chinese), "Script数据");
    EXPECT_EQ(TagTypeName(0, Chinese), "未知");
}

// Calls without a language argument must follow the current setting, including after it changes a
// second time.
TEST(CodeTables, RunningLanguageDecidesTheFallback) {
    // The setting is shared by the process, so it is saved here and restored at the end. EXPECT_EQ
    // doesn't leave the test on a mismatch, so the restore is still reached.
    const UiLanguage saved = CurrentUiLanguage();
    SetUiLanguage(Chinese);
    EXPECT_EQ(TagTypeName(9), "视频");
    EXPECT_EQ(DescribeVideoFlags(0x00), "未知|未知");
    // 0xC0 has format 12, which has no name, and zeros in the remaining fields: the lowest rate,
    // 8Bit and Mono.
    EXPECT_EQ(DescribeAudioFlags(0xC0), "未知|5.5-kHz|8Bit|Mono");
    SetUiLanguage(English);
    EXPECT_EQ(TagTypeName(9), "Video");
    EXPECT_EQ(DescribeVideoFlags(0x00), "Unknown|Unknown");
    SetUiLanguage(saved);
}

// These names differ from the flag descriptions above, so the two sets can't be merged: the
// fallback is lower-case "unknown", codec 5 lacks the word "channel", and video codec 1 and audio
// format 9 have no name of their own.
TEST(CodeTables, GridCodecNamesHaveTheirOwnWordingAndFallback) {
    const std::pair<int, std::string_view> video[] = {{2, "Sorenson H.263"},
                                                      {3, "Screen video"},
                                                      {4, "On2 VP6"},
                                                      {5, "On2 VP6 with alpha"},
                                                      {6, "Screen video version 2"},
                                                      {7, "AVC"},
                                                      {1, "unknown"},
                                                      {-1, "unknown"},
                                                      {0, "unknown"},
                                                      {8, "unknown"}};
    // The streamed id tells which row failed, since the loop runs them all in one test.
    for (const auto& [id, name] : video) EXPECT_EQ(VideoCodecName(id), name) << id;

    // Covers all sixteen values a four-bit format can hold, plus 16 and -1 just outside that
    // range.
    const std::pair<int, std::string_view> audio[] = {{0, "Linear PCM, platform endian"},
                                                      {1, "ADPCM"},
                                                      {2, "MP3"},
                                                      {3, "Linear PCM, little endian"},
                                                      {4, "Nellymoser 16kHz mono"},
                                                      {5, "Nellymoser 8kHz mono"},
                                                      {6, "Nellymoser"},
                                                      {7, "G.711 A-law logarithmic PCM"},
                                                      {8, "G.711 mu-law logarithmic PCM"},
                                                      {9, "unknown"},
                                                      {10, "AAC"},
                                                      {11, "Speex"},
                                                      {12, "unknown"},
                                                      {13, "unknown"},
                                                      {14, "MP3 8kHz"},
                                                      {15, "Device-specific sound"},
                                                      {16, "unknown"},
                                                      {-1, "unknown"}};
    for (const auto& [id, name] : audio) EXPECT_EQ(AudioCodecName(id), name) << id;
}

// Profiles match by exact value: 67, right beside Baseline's 66, must be unknown, as must 0, 255
// and -1.
TEST(CodeTables, AvcProfileNames) {
    const std::pair<int, std::string_view> cases[] = {
        {66, "Baseline"}, {77, "Main"},        {88, "Extended"},    {100, "High"},
        {110, "High 10"}, {122, "High 4:2:2"}, {144, "High 4:4:4"}, {0, "unknown"},
        {67, "unknown"},  {255, "unknown"},    {-1, "unknown"}};
    for (const auto& [value, name] : cases) EXPECT_EQ(AvcProfileName(value), name) << value;
}

}  // namespace
}  // namespace engine
