#include "presentation/texts/tag_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/resource_strings.h"

namespace presentation {
namespace {

using engine::UiLanguage;

constexpr Rgb kCyan{0, 255, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kOrange{255, 153, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// Restores the running language after a test that changes it.
class LanguageScope {
public:
    explicit LanguageScope(UiLanguage language) : m_saved(engine::CurrentUiLanguage()) {
        engine::SetUiLanguage(language);
    }
    ~LanguageScope() { engine::SetUiLanguage(m_saved); }

private:
    UiLanguage m_saved;
};

struct RowCase {
    UiLanguage language;
    int tagType;
    int dataSize;
    std::uint32_t timestamp;
    std::uint8_t firstByte;
    std::array<std::string, 5> texts;  // columns 1 to 5; column 0 is the row number
    Rgb background;
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << (c.language == UiLanguage::Chinese ? "zh " : "en ") << c.texts[0] << ' ' << c.texts[4];
}

class TagRowTextTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(TagRowTextTest, TextsAndColoursOfOneReport) {
    const RowCase& c = GetParam();
    LanguageScope language(c.language);
    TagRows rows;
    rows.reset(true);
    ASSERT_TRUE(rows.OnFlvTag(18, 1, 0, 0, 0x02, {}));
    ASSERT_TRUE(rows.OnFlvTag(c.tagType, c.dataSize, c.timestamp, 0, c.firstByte, {}));

    EXPECT_EQ(rows.text(1, kColumnNumber), "1");
    for (int column = kColumnType; column < kColumnCount; ++column) {
        EXPECT_EQ(rows.text(1, column), c.texts[column - 1]) << "column " << column;
    }
    EXPECT_EQ(rows.colours(1), (RowColours{c.background, kBlack}));
}

INSTANTIATE_TEST_SUITE_P(
    TagRows, TagRowTextTest,
    ::testing::Values(
        RowCase{UiLanguage::English,
                8,
                370,
                23,
                0xAF,
                {"Audio", "370", "23", "0", "AAC|44-kHz|16Bit|Stereo"},
                kYellow},
        RowCase{UiLanguage::Chinese,
                8,
                370,
                23,
                0xAF,
                {"音频", "370", "23", "0", "AAC|44-kHz|16Bit|Stereo"},
                kYellow},
        RowCase{UiLanguage::English,
                9,
                5000,
                40,
                0x17,
                {"Video", "5000", "40", "0", "key frame|AVC"},
                kCyan},
        RowCase{UiLanguage::Chinese,
                9,
                5000,
                40,
                0x17,
                {"视频", "5000", "40", "0", "key frame|AVC"},
                kCyan},
        RowCase{UiLanguage::English,
                9,
                12,
                0,
                0x00,
                {"Video", "12", "0", "0", "Unknown|Unknown"},
                kCyan},
        RowCase{UiLanguage::Chinese, 9, 12, 0, 0x00, {"视频", "12", "0", "0", "未知|未知"}, kCyan},
        RowCase{UiLanguage::English,
                8,
                3,
                0x80000000u,
                0xC0,
                {"Audio", "3", "-2147483648", "0", "Unknown|5.5-kHz|8Bit|Mono"},
                kYellow},
        RowCase{UiLanguage::Chinese,
                8,
                3,
                0xFFFFFFFFu,
                0xC0,
                {"音频", "3", "-1", "0", "未知|5.5-kHz|8Bit|Mono"},
                kYellow},
        RowCase{
            UiLanguage::English, 18, 300, 0, 0x02, {"Script Data", "300", "0", "0", ""}, kOrange},
        RowCase{
            UiLanguage::Chinese, 18, 300, 0, 0x02, {"Script数据", "300", "0", "0", ""}, kOrange},
        RowCase{UiLanguage::English, 10, 7, 9, 0xAF, {"Unknown", "7", "9", "0", ""}, kWhite},
        RowCase{UiLanguage::Chinese, 10, 7, 9, 0x17, {"未知", "7", "9", "0", ""}, kWhite}));

TEST(TagRows, HeadersFollowTheLanguage) {
    {
        LanguageScope language(UiLanguage::English);
        const std::array<std::string, kColumnCount> english = {
            "Number", "Type", "Datasize", "TimeStamp", "StreamID", "TagData First Byte"};
        for (int column = 0; column < kColumnCount; ++column) {
            EXPECT_EQ(ColumnHeader(column), english[column]);
        }
    }
    LanguageScope language(UiLanguage::Chinese);
    const std::array<std::string, kColumnCount> chinese = {"序号",   "类型",     "大小",
                                                           "时间戳", "StreamID", "TagData首字节"};
    for (int column = 0; column < kColumnCount; ++column) {
        EXPECT_EQ(ColumnHeader(column), chinese[column]);
    }
}

TEST(TagRows, ColourComparesExactlyWithTheRunningLanguage) {
    LanguageScope language(UiLanguage::Chinese);
    EXPECT_EQ(RowColoursFor("视频").background, kCyan);
    EXPECT_EQ(RowColoursFor("Video").background, kWhite);
    EXPECT_EQ(RowColoursFor("Script数据").background, kOrange);
    engine::SetUiLanguage(UiLanguage::English);
    EXPECT_EQ(RowColoursFor("Video").background, kCyan);
    EXPECT_EQ(RowColoursFor("video").background, kWhite);
    EXPECT_EQ(RowColoursFor("Audio ").background, kWhite);
}

struct LimitCase {
    bool limitRows;
    int scriptTags;
    int avTags;
    int expectedRows;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << (c.limitRows ? "limit " : "no limit ") << c.scriptTags << '+' << c.avTags;
}

class TagRowLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(TagRowLimitTest, KeepsTheFirstRowsOfTheFile) {
    const LimitCase& c = GetParam();
    LanguageScope language(UiLanguage::English);
    TagRows rows;
    rows.reset(c.limitRows);
    int accepted = 0;
    bool refusedThenAccepted = false;
    for (int i = 0; i < c.scriptTags + c.avTags; ++i) {
        const bool script = i < c.scriptTags;
        const bool added = rows.OnFlvTag(script ? 18 : (i % 2 ? 8 : 9), 10, i, 0, 0xAF, {});
        if (added && accepted != i) refusedThenAccepted = true;
        accepted += added ? 1 : 0;
    }
    EXPECT_FALSE(refusedThenAccepted);
    EXPECT_EQ(rows.rowCount(), c.expectedRows);
    EXPECT_EQ(accepted, c.expectedRows);
    EXPECT_EQ(rows.refusedByLimit(), c.expectedRows < c.scriptTags + c.avTags);
    EXPECT_EQ(rows.text(0, kColumnType), "Script Data");
    EXPECT_EQ(rows.text(0, kColumnFirstByte), "");
    EXPECT_EQ(rows.colours(0).background, kOrange);
    const std::int32_t last = rows.rowCount() - 1;
    EXPECT_EQ(rows.text(last, kColumnNumber), std::to_string(c.expectedRows - 1));
    EXPECT_EQ(rows.text(last, kColumnTimeStamp), std::to_string(c.expectedRows - 1));
}

INSTANTIATE_TEST_SUITE_P(TagRows, TagRowLimitTest,
                         ::testing::Values(LimitCase{true, 1, 6000, 5001},
                                           LimitCase{false, 1, 6000, 6001},
                                           LimitCase{true, 2, 5000, 5001},
                                           LimitCase{true, 1, 5000, 5001},
                                           LimitCase{true, 1, 4999, 5000}));

TEST(TagRows, ResetStartsANewListWithTheNewLimit) {
    TagRows rows;
    rows.reset(true);
    for (int i = 0; i < 5001; ++i) rows.OnFlvTag(9, 1, 0, 0, 0x17, {});
    EXPECT_FALSE(rows.OnFlvTag(9, 1, 0, 0, 0x17, {}));

    rows.reset(false);
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_FALSE(rows.refusedByLimit());
    for (int i = 0; i < 5002; ++i) ASSERT_TRUE(rows.OnFlvTag(8, 1, 0, 0, 0xAF, {}));
    EXPECT_EQ(rows.text(5001, kColumnNumber), "5001");
}

TEST(TagRows, TextsFollowTheLanguageOfANewAnalysis) {
    LanguageScope language(UiLanguage::English);
    TagRows rows;
    rows.reset(true);
    rows.OnFlvTag(9, 1, 0, 0, 0x08, {});
    EXPECT_EQ(rows.text(0, kColumnType), "Video");
    EXPECT_EQ(rows.text(0, kColumnFirstByte), "Unknown|Unknown");

    engine::SetUiLanguage(UiLanguage::Chinese);
    rows.reset(true);
    rows.OnFlvTag(9, 1, 0, 0, 0x08, {});
    rows.OnFlvTag(11, 1, 0, 0, 0x08, {});
    EXPECT_EQ(rows.text(0, kColumnType), "视频");
    EXPECT_EQ(rows.text(0, kColumnFirstByte), "未知|未知");
    EXPECT_EQ(rows.colours(0).background, kCyan);
    EXPECT_EQ(rows.colours(1).background, kWhite);
}

// The list keeps a record at 20 bytes: the FourCC is a 16-bit index into the rows' table.
static_assert(sizeof(TagRecord) <= 20);

struct EnhancedRowCase {
    UiLanguage language;
    int tagType;
    std::uint8_t firstByte;
    std::string_view fourCc;  // as the engine reports it; empty: the tag was too short
    std::string_view text;
};

void PrintTo(const EnhancedRowCase& c, std::ostream* os) {
    *os << (c.language == UiLanguage::Chinese ? "zh " : "en ") << c.text;
}

class EnhancedRowTest : public ::testing::TestWithParam<EnhancedRowCase> {};

TEST_P(EnhancedRowTest, FirstByteColumnNamesTheFourCc) {
    const EnhancedRowCase& c = GetParam();
    LanguageScope language(c.language);
    TagRows rows;
    rows.reset(true);
    ASSERT_TRUE(rows.OnFlvTag(c.tagType, 9, 0, 0, c.firstByte, c.fourCc));
    EXPECT_EQ(rows.text(0, kColumnFirstByte), c.text);
    EXPECT_EQ(rows.fourCc(rows.record(0)), c.fourCc);
}

INSTANTIATE_TEST_SUITE_P(
    TagRows, EnhancedRowTest,
    ::testing::Values(
        EnhancedRowCase{UiLanguage::English, 9, 0x91, "hvc1", "key frame|hvc1 CodedFrames"},
        EnhancedRowCase{UiLanguage::Chinese, 9, 0x91, "hvc1", "key frame|hvc1 CodedFrames"},
        EnhancedRowCase{UiLanguage::English, 9, 0xA3, "", "inter frame|Unknown CodedFramesX"},
        EnhancedRowCase{UiLanguage::Chinese, 9, 0xA3, "", "inter frame|未知 CodedFramesX"},
        EnhancedRowCase{UiLanguage::English, 8, 0x90, "Opus", "reserved|Opus SequenceStart"},
        EnhancedRowCase{UiLanguage::Chinese, 8, 0x90, "", "reserved|未知 SequenceStart"},
        EnhancedRowCase{UiLanguage::English, 9, 0x17, "", "key frame|AVC"},
        EnhancedRowCase{UiLanguage::English, 8, 0xAF, "", "AAC|44-kHz|16Bit|Stereo"}));

TEST(TagRows, EachFourCcIsKeptOnceAndAResetForgetsThem) {
    LanguageScope language(UiLanguage::English);
    TagRows rows;
    rows.reset(true);
    rows.OnFlvTag(9, 9, 0, 0, 0x90, "hvc1");
    rows.OnFlvTag(8, 9, 0, 0, 0x90, "Opus");
    rows.OnFlvTag(9, 9, 40, 0, 0x91, "hvc1");
    rows.OnFlvTag(9, 9, 80, 0, 0x17, {});
    EXPECT_EQ(rows.record(0).fourCc, rows.record(2).fourCc);
    EXPECT_NE(rows.record(0).fourCc, rows.record(1).fourCc);
    EXPECT_EQ(rows.record(3).fourCc, 0u);
    EXPECT_EQ(rows.text(2, kColumnFirstByte), "key frame|hvc1 CodedFrames");

    rows.reset(true);
    rows.OnFlvTag(8, 9, 0, 0, 0x91, "fLaC");
    EXPECT_EQ(rows.record(0).fourCc, 1u);
    EXPECT_EQ(rows.text(0, kColumnFirstByte), "reserved|fLaC CodedFrames");
}

TEST(TagRows, AFileWithMoreDistinctFourCcsThanTheTableHoldsShowsTheRestUnreadable) {
    LanguageScope language(UiLanguage::English);
    TagRows rows;
    rows.reset(false);
    constexpr int kTableSize = 65535;
    auto fourCcOf = [](int i) {
        return std::string{'x', static_cast<char>(i >> 16), static_cast<char>(i >> 8),
                           static_cast<char>(i)};
    };
    for (int i = 0; i <= kTableSize; ++i) rows.OnFlvTag(9, 9, 0, 0, 0x91, fourCcOf(i));
    rows.OnFlvTag(9, 9, 0, 0, 0x91, fourCcOf(0));
    EXPECT_EQ(rows.record(kTableSize - 1).fourCc, kTableSize);
    EXPECT_EQ(rows.text(kTableSize, kColumnFirstByte), "key frame|Unknown CodedFrames");
    EXPECT_EQ(rows.record(kTableSize + 1).fourCc, 1u);
    EXPECT_EQ(rows.text(kTableSize + 1, kColumnFirstByte), "key frame|x??? CodedFrames");
}

}  // namespace
}  // namespace presentation
