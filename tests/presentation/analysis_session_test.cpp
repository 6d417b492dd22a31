// The Start command without widgets: the size test, the "rtmp" path rule, repeated Starts and
// the hex loader that each Start begins.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/resource_strings.h"
#include "presentation/analysis_session.h"
#include "test_files.h"

namespace presentation {
namespace {

using testing::AppendTag;
using testing::AppendTagData;
using testing::Bytes;
using testing::EmptyOnMetaData;
using testing::FlvHeader;
using testing::TempFolder;

class RecordingListener : public SessionListener {
public:
    void OnMessage(std::string_view text) override { messages.emplace_back(text); }
    void OnRowAdded(std::int32_t row) override { addedRows.push_back(row); }
    void OnLoaderMessage(std::string_view text) override {
        std::lock_guard lock(m_lock);
        loaderMessages.emplace_back(text);
    }

    std::vector<std::string> messages;
    std::vector<std::int32_t> addedRows;
    std::vector<std::string> loaderMessages;

private:
    std::mutex m_lock;
};

// A script tag, then an AVC key frame and an AAC frame.
Bytes SmallFlv() {
    Bytes file = FlvHeader();
    AppendTagData(file, 18, 0, EmptyOnMetaData());
    AppendTagData(file, 9, 0, {0x17, 0x01, 0, 0, 0, 0, 0, 0, 2, 0x65, 0x88});
    AppendTagData(file, 8, 23, {0xAF, 0x01, 0x21, 0x10});
    return file;
}

StartOptions StartOf(const std::string& pathText, HexLoading hexLoading = HexLoading::Deferred) {
    StartOptions options;
    options.pathText = pathText;
    options.hexLoading = hexLoading;
    return options;
}

std::vector<std::string> AllTexts(const TagRows& rows) {
    std::vector<std::string> texts;
    for (std::int32_t row = 0; row < rows.rowCount(); ++row) {
        for (int column = 0; column < kColumnCount; ++column) {
            texts.push_back(rows.text(row, column));
        }
    }
    return texts;
}

class AnalysisSessionTest : public ::testing::Test {
protected:
    void SetUp() override { engine::SetUiLanguage(engine::UiLanguage::English); }

    TempFolder folder;
    RecordingListener listener;
};

TEST_F(AnalysisSessionTest, FileOfSizeZeroEndsStartAfterEmptyingTheViews) {
    const std::string small = folder.write("a.flv", SmallFlv()).string();
    const std::string empty = folder.write("empty.flv", Bytes{}).string();
    AnalysisSession session(listener);
    ASSERT_EQ(session.Start(StartOf(small)), StartOutcome::Analysed);
    ASSERT_EQ(session.rows().rowCount(), 3);
    listener.messages.clear();

    EXPECT_EQ(session.Start(StartOf(empty)), StartOutcome::EmptyFile);
    EXPECT_EQ(listener.messages, std::vector<std::string>{"error: file size = 0"});
    EXPECT_EQ(session.rows().rowCount(), 0);
    EXPECT_TRUE(session.metaDataItems().empty());
    EXPECT_TRUE(session.statisticsItems().empty());
    EXPECT_EQ(session.filePath(), empty);
    EXPECT_EQ(session.LoadHex(), std::nullopt);
}

TEST_F(AnalysisSessionTest, FileThatCannotBeOpenedLeavesTheGridOfTheResetEngine) {
    AnalysisSession session(listener);
    EXPECT_EQ(session.Start(StartOf((folder.path() / "missing.flv").string())),
              StartOutcome::Analysed);
    EXPECT_EQ(listener.messages, std::vector<std::string>{"Failed to open file!"});
    EXPECT_EQ(session.rows().rowCount(), 0);
    ASSERT_EQ(session.metaDataItems().size(), 10u);
    EXPECT_EQ(session.metaDataItems()[2].value, "-1");
    ASSERT_EQ(session.statisticsItems().size(), 2u);
    EXPECT_EQ(session.statisticsItems()[0].value, "0");
    EXPECT_EQ(session.lastByte(), std::nullopt);
    EXPECT_EQ(session.LoadHex(), HexLoadResult::NothingToLoad);
}

struct PathCase {
    const char* name;
    std::string pathText;  // "@" stands for the analysed file
    bool captureRan;
    bool analysesFile;
    std::string filePath;  // "@" for the analysed file
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class PathRuleTest : public AnalysisSessionTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathRuleTest, PathBoxTextBecomesThePathOfTheAnalysis) {
    const PathCase& c = GetParam();
    const std::string file = folder.write("capture.flv", SmallFlv()).string();
    auto resolve = [&](const std::string& text) { return text == "@" ? file : text; };
    AnalysisSession session(listener);
    if (c.captureRan) session.setCaptureFilePath(file);

    session.Start(StartOf(resolve(c.pathText)));
    EXPECT_EQ(session.filePath(), resolve(c.filePath));
    if (c.analysesFile) {
        EXPECT_EQ(session.rows().rowCount(), 3);
        EXPECT_EQ(listener.messages, std::vector<std::string>{"Finish!"});
    } else {
        EXPECT_EQ(session.rows().rowCount(), 0);
        EXPECT_EQ(listener.messages, std::vector<std::string>{"Failed to open file!"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathRuleTest,
    ::testing::Values(
        PathCase{"file path", "@", false, true, "@"},
        PathCase{"url after a capture", "rtmp://host/live/a", true, true, "@"},
        PathCase{"url without a capture", "rtmp://host/live/a", false, false, ""},
        PathCase{"bare scheme", "rtmp", true, true, "@"},
        PathCase{"http url after a capture", "http://host/live/a.flv?k=v", true, true, "@"},
        PathCase{"https url without a capture", "https://host/a", false, false, ""},
        PathCase{"upper-case http is a path", "HTTP://host/a", true, false, "HTTP://host/a"},
        PathCase{"upper-case scheme is a path", "RTMP://host/live/a", true, false,
                 "RTMP://host/live/a"}));

TEST_F(AnalysisSessionTest, SecondStartOnTheSameFileGivesTheSameRowsAndGrid) {
    const std::string file = folder.write("a.flv", SmallFlv()).string();
    AnalysisSession session(listener);
    session.Start(StartOf(file));
    const std::vector<std::string> rows = AllTexts(session.rows());
    const std::vector<GridItem> meta = session.metaDataItems();
    const std::vector<GridItem> stats = session.statisticsItems();

    session.Start(StartOf(file));
    EXPECT_EQ(AllTexts(session.rows()), rows);
    EXPECT_EQ(session.metaDataItems(), meta);
    EXPECT_EQ(session.statisticsItems(), stats);
    EXPECT_EQ(listener.messages, (std::vector<std::string>{"Finish!", "Finish!"}));
    EXPECT_EQ(listener.addedRows, (std::vector<std::int32_t>{0, 1, 2, 0, 1, 2}));
}

TEST_F(AnalysisSessionTest, RowSegmentIsTheSegmentAfterTheRow) {
    const std::string file = folder.write("a.flv", SmallFlv()).string();
    AnalysisSession session(listener);
    session.Start(StartOf(file));
    listener.messages.clear();

    std::uint64_t begin = 1;
    std::uint64_t end = 1;
    EXPECT_TRUE(session.RowSegment(0, begin, end));
    EXPECT_EQ(begin, 13u);
    EXPECT_EQ(end, 13u + 11 + EmptyOnMetaData().size() + 4 - 1);
    EXPECT_TRUE(listener.messages.empty());

    for (const std::int32_t row : {3, -1}) {
        EXPECT_FALSE(session.RowSegment(row, begin, end));
        EXPECT_EQ(begin, 0u);
        EXPECT_EQ(end, 0u);
    }
    EXPECT_EQ(listener.messages,
              (std::vector<std::string>{"Warning:tag idx exceeds.", "Warning:tag idx exceeds."}));
}

TEST_F(AnalysisSessionTest, SecondStartReplacesTheLoaderOfTheFirst) {
    // Enough megabytes that the first loader is still busy when the second Start comes.
    Bytes large = FlvHeader();
    for (int i = 0; i < 32; ++i) AppendTag(large, 9, 1 << 20, 40 * i, 0x5A);
    const Bytes small = SmallFlv();
    const std::string largePath = folder.write("large.flv", large).string();
    const std::string smallPath = folder.write("small.flv", small).string();

    AnalysisSession session(listener);
    session.Start(StartOf(largePath, HexLoading::Background));
    session.Start(StartOf(smallPath, HexLoading::Background));
    session.WaitForLoader();

    const HexStore& store = session.hexStore();
    EXPECT_EQ(store.bytesLoaded(), small.size());
    EXPECT_EQ(store.bytes(0, store.bytesLoaded()), small);
    EXPECT_TRUE(listener.loaderMessages.empty());
}

TEST_F(AnalysisSessionTest, DeferredLoadRunsOnlyWhenAskedFor) {
    const Bytes small = SmallFlv();
    const std::string file = folder.write("a.flv", small).string();
    AnalysisSession session(listener);
    session.Start(StartOf(file));
    EXPECT_EQ(session.hexStore().bytesLoaded(), 0u);

    EXPECT_EQ(session.LoadHex(), HexLoadResult::Loaded);
    EXPECT_EQ(session.hexStore().bytes(0, small.size()), small);
    ASSERT_TRUE(session.lastByte().has_value());
    EXPECT_EQ(*session.lastByte(), small.size() - 1);
}

// A file that grew after its Start: the load goes on over the new bytes only, and the rows it
// had reached stay loaded meanwhile.
TEST_F(AnalysisSessionTest, ExtendHexLoadPassesTheBytesTheFileGrewBy) {
    Bytes file = SmallFlv();
    const auto path = folder.write("a.flv", file);
    AnalysisSession session(listener);
    session.Start(StartOf(path.string(), HexLoading::Background));
    session.WaitForLoader();
    const std::uint64_t firstLast = *session.lastByte();

    AppendTag(file, 9, 3000, 80, 0x27);
    folder.write("a.flv", file);
    session.ExtendHexLoad(file.size() - 1);
    EXPECT_EQ(session.hexStore().inspect(firstLast).message, "");
    session.WaitForLoader();
    EXPECT_EQ(*session.lastByte(), file.size() - 1);
    EXPECT_EQ(session.hexStore().bytesLoaded(), file.size());
    EXPECT_EQ(session.hexStore().bytes(0, file.size()), file);

    // A last byte that is not beyond the current one changes nothing.
    session.ExtendHexLoad(firstLast);
    EXPECT_EQ(*session.lastByte(), file.size() - 1);
    EXPECT_TRUE(listener.loaderMessages.empty());
}

// The check runs in Start's own walk: the rows stay as they are, and a finding's row is the
// list row of its tag, also after a gap that resync skipped.
// The timeline a checking Start hands out at the default step is the check's own; it is the one
// a Start without the check gathers, and another step still gets a timeline of its own.
TEST_F(AnalysisSessionTest, TimelineOfACheckingStartIsTheOneWithoutTheCheck) {
    Bytes file = FlvHeader();
    AppendTagData(file, 18, 0, EmptyOnMetaData());
    AppendTagData(file, 9, 0, {0x17, 0x00, 0, 0, 0, 1, 0x64, 0, 0x1F, 0xFF});
    for (std::uint32_t frame = 0; frame < 150; ++frame) {
        const std::uint8_t kind = frame % 25 == 0 ? 0x17 : 0x27;
        AppendTagData(file, 9, frame * 40, {kind, 0x01, 0, 0, 0, 0, 0, 0, 2, 0x65, 0x88});
        AppendTagData(file, 8, frame * 40 + 7, {0xAF, 0x01, 0x21, 0x10});
    }
    // A jump the check reports, which the timeline keeps as it is.
    AppendTagData(file, 9, 9000, {0x27, 0x01, 0, 0, 0, 0, 0, 0, 2, 0x41, 0x9A});
    const std::string path = folder.write("gops.flv", file).string();

    const auto timelineOf = [&](bool check, std::uint32_t step) {
        AnalysisSession session(listener);
        StartOptions options = StartOf(path);
        options.check = check;
        options.timeline = true;
        options.timelineStep = step;
        session.Start(options);
        EXPECT_NE(session.timeline(), nullptr);
        EXPECT_EQ(session.check() != nullptr, check);
        return session.timeline() != nullptr
                   ? std::make_pair(session.timeline()->heldRows(), session.timeline()->gops())
                   : std::make_pair(std::map<std::uint32_t, engine::TimelineRow>{},
                                    std::vector<engine::TimelineGop>{});
    };
    const auto alone = timelineOf(false, engine::Timeline::kDefaultStep);
    ASSERT_EQ(alone.second.size(), 6u);
    EXPECT_EQ(timelineOf(true, engine::Timeline::kDefaultStep), alone);
    const auto halves = timelineOf(true, 500);
    EXPECT_EQ(halves, timelineOf(false, 500));
    EXPECT_EQ(halves.first.size(), 2 * alone.first.size() - 1);
}

TEST_F(AnalysisSessionTest, CheckRunsInTheSameWalkAndPointsAtListRows) {
    Bytes file = SmallFlv();
    const std::size_t bad = file.size();
    AppendTagData(file, 8, 46, {0xAF, 0x01, 0x21});
    file[bad] = 0x0B;  // an unknown tag type
    const std::size_t after = file.size();
    AppendTagData(file, 8, 69, {0xAF, 0x01, 0x21});
    AppendTagData(file, 8, 2000, {0xAF, 0x01, 0x21});
    const std::string path = folder.write("a.flv", file).string();

    AnalysisSession session(listener);
    session.Start(StartOf(path));
    EXPECT_EQ(session.check(), nullptr);
    const std::vector<std::string> plainRows = AllTexts(session.rows());

    StartOptions checked = StartOf(path);
    checked.check = true;
    session.Start(checked);
    ASSERT_NE(session.check(), nullptr);
    EXPECT_EQ(AllTexts(session.rows()), plainRows);
    EXPECT_NE(session.check()->errorCount(), 0u);

    checked.resync = true;
    session.Start(checked);
    ASSERT_EQ(session.rows().rowCount(), 5);
    const engine::StreamCheck& check = *session.check();
    bool sawSkip = false;
    bool sawJump = false;
    for (const engine::CheckFinding& finding : check.findings()) {
        if (finding.code == "E209") {
            sawSkip = true;
            EXPECT_EQ(finding.offset, static_cast<std::int64_t>(bad));
            EXPECT_EQ(finding.row, engine::kNoRow);
        }
        if (finding.code == "W302") {
            sawJump = true;
            EXPECT_EQ(finding.row, 4);
            std::uint64_t begin = 0;
            std::uint64_t end = 0;
            ASSERT_TRUE(session.RowSegment(finding.row, begin, end));
            EXPECT_EQ(begin + 4, static_cast<std::uint64_t>(finding.offset));
            EXPECT_EQ(session.rows().record(finding.row).timestamp, 2000u);
        }
    }
    EXPECT_TRUE(sawSkip);
    EXPECT_TRUE(sawJump);
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    ASSERT_TRUE(session.RowSegment(3, begin, end));
    EXPECT_EQ(begin, after);

    // A file that cannot be opened leaves no check behind.
    StartOptions missing = StartOf(folder.path().string() + "/absent.flv");
    missing.check = true;
    session.Start(missing);
    EXPECT_EQ(session.check(), nullptr);
}

}  // namespace
}  // namespace presentation
