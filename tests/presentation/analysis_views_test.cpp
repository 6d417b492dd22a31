// The presentation over real analyses: the engine walks a built file, its reports become rows,
// and the rows' segments are inspected through the hex store.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/flv_parser.h"
#include "engine/resource_strings.h"
#include "presentation/hex/hex_format.h"
#include "presentation/hex/hex_loader.h"
#include "presentation/hex/hex_store.h"
#include "presentation/texts/grid_items.h"
#include "presentation/texts/tag_rows.h"
#include "test_files.h"

namespace presentation {
namespace {

using testing::AppendTagData;
using testing::Bytes;
using testing::EmptyOnMetaData;
using testing::FlvHeader;
using testing::TempFolder;

class RowsListener : public engine::TagListener {
public:
    explicit RowsListener(TagRows& rows) : m_rows(rows) {}
    bool OnFlvTag(int tagType, int dataSize, std::uint32_t timestamp, int streamId,
                  std::uint8_t firstByte, std::string_view fourCc) override {
        ++reports;
        return m_rows.OnFlvTag(tagType, dataSize, timestamp, streamId, firstByte, fourCc);
    }
    void OnFlvMessage(std::string_view text) override { messages.emplace_back(text); }

    int reports = 0;
    std::vector<std::string> messages;

private:
    TagRows& m_rows;
};

// scriptTags script tags, then avTags tags alternating Sorenson video and MP3 audio.
Bytes FlvWith(int scriptTags, int avTags) {
    Bytes file = FlvHeader();
    for (int i = 0; i < scriptTags; ++i) AppendTagData(file, 18, 0, EmptyOnMetaData());
    for (int i = 0; i < avTags; ++i) {
        if (i % 2 == 0) {
            AppendTagData(file, 9, i * 20, {0x22, 0x00, 0x01, 0x02});
        } else {
            AppendTagData(file, 8, i * 20, {0x2E, 0xFF, 0xFB});
        }
    }
    return file;
}

struct AnalysisCase {
    int scriptTags;
    int avTags;
    bool limit;
    int reports;
    int rows;
};

void PrintTo(const AnalysisCase& c, std::ostream* os) {
    *os << (c.limit ? "limit " : "no limit ") << c.scriptTags << '+' << c.avTags;
}

class AnalysisRowsTest : public ::testing::TestWithParam<AnalysisCase> {};

TEST_P(AnalysisRowsTest, RowLimitWithScriptTags) {
    const AnalysisCase& c = GetParam();
    engine::SetUiLanguage(engine::UiLanguage::English);
    TempFolder folder;
    const Bytes file = FlvWith(c.scriptTags, c.avTags);
    const auto path = folder.write("a.flv", file);

    TagRows rows;
    rows.reset(c.limit);
    RowsListener listener(rows);
    engine::FlvParser parser;
    engine::ParseOptions options;
    options.limitItems = c.limit;
    parser.ParseFLVFile(path.string(), options, listener);

    EXPECT_EQ(listener.reports, c.reports);
    ASSERT_EQ(rows.rowCount(), c.rows);
    EXPECT_EQ(rows.text(0, kColumnType), "Script Data");
    EXPECT_EQ(rows.text(0, kColumnFirstByte), "");
    EXPECT_EQ(rows.colours(0).background, (Rgb{255, 153, 0}));
    EXPECT_EQ(rows.text(c.scriptTags, kColumnFirstByte), "inter frame|Sorenson H.263");
    EXPECT_EQ(rows.text(c.scriptTags + 1, kColumnFirstByte), "MP3|44-kHz|16Bit|Mono");
    EXPECT_EQ(rows.text(c.rows - 1, kColumnNumber), std::to_string(c.rows - 1));

    // Every row r is segment r + 1, and its bytes come out of the hex store.
    HexStore store;
    ASSERT_EQ(LoadHexDump(store, path.string(), LastByteToLoad(parser), {}, nullptr),
              HexLoadResult::Loaded);
    for (std::int32_t row : {0, c.scriptTags, c.rows - 1}) {
        std::int64_t begin = 0;
        std::int64_t end = 0;
        ASSERT_TRUE(parser.GetTagPos(static_cast<std::uint64_t>(row) + 1, begin, end, listener));
        const std::optional<std::string> text = store.ShowTagHex(begin, end);
        ASSERT_TRUE(text) << row;
        const Bytes segment(file.begin() + begin, file.begin() + end + 1);
        std::string expected;
        AppendTagBytes(expected, segment);
        EXPECT_EQ(*text, expected) << row;
    }
}

INSTANTIATE_TEST_SUITE_P(AnalysisViews, AnalysisRowsTest,
                         ::testing::Values(AnalysisCase{1, 6000, true, 5001, 5001},
                                           AnalysisCase{1, 6000, false, 6001, 6001},
                                           AnalysisCase{2, 5000, true, 5002, 5001},
                                           AnalysisCase{2, 6000, true, 5002, 5001}));

// An Enhanced RTMP HEVC sequence start and coded frame, and Opus audio, built by hand: the rows
// name the FourCCs the engine found in the tags.
TEST(AnalysisViews, EnhancedTagsNameTheirFourCcInTheList) {
    engine::SetUiLanguage(engine::UiLanguage::English);
    TempFolder folder;
    Bytes file = FlvHeader();
    AppendTagData(file, 9, 0, {0x90, 'h', 'v', 'c', '1', 0x01});
    AppendTagData(file, 8, 0, {0x90, 'O', 'p', 'u', 's', 0x4F});
    AppendTagData(file, 9, 40, {0xA1, 'h', 'v', 'c', '1', 0x00, 0x00, 0x00, 0x26});
    AppendTagData(file, 9, 80, {0xA1, 'h', 'v'});
    const auto path = folder.write("e.flv", file);

    TagRows rows;
    rows.reset(true);
    RowsListener listener(rows);
    engine::FlvParser parser;
    parser.ParseFLVFile(path.string(), {}, listener);

    ASSERT_EQ(rows.rowCount(), 4);
    EXPECT_EQ(rows.text(0, kColumnFirstByte), "key frame|hvc1 SequenceStart");
    EXPECT_EQ(rows.text(1, kColumnFirstByte), "reserved|Opus SequenceStart");
    EXPECT_EQ(rows.text(2, kColumnFirstByte), "inter frame|hvc1 CodedFrames");
    EXPECT_EQ(rows.text(3, kColumnFirstByte), "inter frame|Unknown CodedFrames");
}

TEST(AnalysisViews, FileWithoutSegmentsLoadsNothing) {
    TempFolder folder;
    const auto path = folder.write("short.flv", Bytes{'F', 'L', 'V', 1, 5});
    TagRows rows;
    rows.reset(true);
    RowsListener listener(rows);
    engine::FlvParser parser;
    parser.ParseFLVFile(path.string(), {}, listener);
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_EQ(LastByteToLoad(parser), std::nullopt);

    HexStore store;
    EXPECT_EQ(LoadHexDump(store, path.string(), LastByteToLoad(parser), {}, nullptr),
              HexLoadResult::NothingToLoad);
    EXPECT_EQ(store.bytesLoaded(), 0u);
}

TEST(AnalysisViews, GridOfAFileWithoutScriptTagOrAvc) {
    TempFolder folder;
    const auto path = folder.write("a.flv", FlvWith(0, 8));
    TagRows rows;
    RowsListener listener(rows);
    engine::FlvParser parser;
    parser.ParseFLVFile(path.string(), {}, listener);
    engine::FlvMetaData meta;
    parser.GetMetaData(meta);
    std::uint64_t video = 0;
    std::uint64_t audio = 0;
    parser.GetTagCounts(video, audio);

    std::vector<std::string> values;
    for (const GridItem& item : MetaDataItems(meta)) values.push_back(item.value);
    for (const GridItem& item : StatisticsItems(video, audio)) values.push_back(item.value);
    const std::vector<std::string> expected = {
        "", "unknown", "-1", "-1", "-1kbps", "-1", "unknown", "0", "unknown", "-1kbps", "4", "4"};
    EXPECT_EQ(values, expected);
}

}  // namespace
}  // namespace presentation
