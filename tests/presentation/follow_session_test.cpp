// Following a file while it is written: whatever pieces it grows in, the follow ends with what a
// Start on the finished file gives.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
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
    void OnLoaderMessage(std::string_view) override {}

    std::vector<std::string> messages;
    std::vector<std::int32_t> addedRows;
};

Bytes ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Everything an analysis leaves for the views and the side files.
struct Outcome {
    std::vector<std::string> messages;
    std::vector<std::int32_t> addedRows;
    std::vector<std::string> rowTexts;
    std::vector<std::pair<std::int64_t, std::int64_t>> segments;
    std::vector<GridItem> metaData;
    std::vector<GridItem> statistics;
    std::vector<std::int32_t> videoIntervals;
    std::vector<std::int32_t> audioIntervals;
    std::vector<std::string> findings;
    engine::WalkEnd walkEnd = engine::WalkEnd::NotRun;
    std::uint64_t resyncs = 0;
    std::optional<std::uint64_t> lastByte;
    Bytes video;
    Bytes audio;
    bool operator==(const Outcome&) const = default;
};

std::vector<std::string> RowTexts(const TagRows& rows) {
    std::vector<std::string> texts;
    for (std::int32_t row = 0; row < rows.rowCount(); ++row) {
        for (int column = 0; column < kColumnCount; ++column)
            texts.push_back(rows.text(row, column));
    }
    return texts;
}

std::vector<std::string> FindingTexts(const engine::StreamCheck* check) {
    std::vector<std::string> texts;
    if (check == nullptr) return texts;
    for (const engine::CheckFinding& f : check->findings()) {
        texts.push_back(std::string(f.code) + "@" + std::to_string(f.offset) + " row " +
                        std::to_string(f.row) + ": " + f.message);
    }
    return texts;
}

Outcome OutcomeOf(const AnalysisSession& session, const RecordingListener& listener,
                  const std::filesystem::path& flv) {
    Outcome o;
    o.messages = listener.messages;
    o.addedRows = listener.addedRows;
    o.rowTexts = RowTexts(session.rows());
    for (const engine::FlvSegPos& s : session.parser().segments()) {
        o.segments.emplace_back(s.beginPos, s.endPos);
    }
    o.metaData = session.metaDataItems();
    o.statistics = session.statisticsItems();
    session.parser().GetVideoIntervals(o.videoIntervals);
    session.parser().GetAudioIntervals(o.audioIntervals);
    o.findings = FindingTexts(session.check());
    o.walkEnd = session.parser().walkEnd();
    o.resyncs = session.parser().resyncs();
    o.lastByte = session.lastByte();
    std::filesystem::path base = flv;
    o.video = ReadAll(base.replace_extension("264"));
    o.audio = ReadAll(base.replace_extension("pcm"));
    return o;
}

struct FollowCase {
    const char* name;
    Bytes file;
    bool limitItems = false;
    bool resync = false;
};

void PrintTo(const FollowCase& c, std::ostream* os) {
    *os << c.name;
}

// An AVC sequence header, key frames and AAC frames after an onMetaData.
Bytes AvcAacFile(int frames) {
    Bytes file = FlvHeader();
    AppendTagData(file, 18, 0, EmptyOnMetaData());
    AppendTagData(file, 9, 0, {0x17, 0x00, 0,    0,    0,    0x01, 0x64, 0x00, 0x1F, 0xFF, 0xE1,
                               0x00, 0x04, 0x67, 0x64, 0x00, 0x1F, 0x01, 0x00, 0x02, 0x68, 0xEE});
    AppendTagData(file, 8, 0, {0xAF, 0x00, 0x12, 0x10});
    for (int i = 0; i < frames; ++i) {
        const auto t = static_cast<std::uint32_t>(40 * i);
        AppendTagData(file, 9, t, {0x17, 0x01, 0, 0, 0, 0, 0, 0, 2, 0x65, 0x88});
        AppendTagData(file, 8, t + 3, {0xAF, 0x01, 0x21, 0x10, static_cast<std::uint8_t>(i)});
    }
    return file;
}

std::vector<FollowCase> Cases() {
    std::vector<FollowCase> cases;
    cases.push_back({"AvcAac", AvcAacFile(40)});
    {
        // A tag of an unknown type in the middle ends the walk; with resync it is gone past.
        Bytes file = AvcAacFile(5);
        AppendTag(file, 10, 30, 300);
        const Bytes rest = AvcAacFile(5);
        file.insert(file.end(), rest.begin() + 13, rest.end());
        cases.push_back({"UnknownType", file});
        cases.push_back({"UnknownTypeResync", file, false, true});
    }
    {
        // A tag whose DataSize runs past the end: it stays cut, also when the follow ends.
        Bytes file = AvcAacFile(3);
        Bytes data(40);
        data[0] = 0x17;
        AppendTagData(file, 9, 500, data);
        file.erase(file.end() - 20, file.end());
        cases.push_back({"CutLastTag", file});
        cases.push_back({"CutLastTagResync", file, false, true});
    }
    {
        Bytes file = AvcAacFile(3);
        file.insert(file.end(), {1, 2, 3, 4, 5});
        cases.push_back({"TrailingBytes", file});
    }
    {
        Bytes file = AvcAacFile(3);
        file[0] = 'X';
        cases.push_back({"BadSignature", file});
    }
    {
        Bytes file = FlvHeader();
        for (int i = 0; i < 5003; ++i)
            AppendTag(file, i % 2 ? 8 : 9, 2, static_cast<std::uint32_t>(i));
        cases.push_back({"Limit", file, true});
    }
    return cases;
}

class FollowSessionTest : public ::testing::TestWithParam<FollowCase> {
protected:
    void SetUp() override {
        engine::SetUiLanguage(engine::UiLanguage::English);
        std::filesystem::create_directories(folder.path() / "whole");
        std::filesystem::create_directories(folder.path() / "grown");
    }

    StartOptions OptionsFor(const std::filesystem::path& path, const FollowCase& c) const {
        StartOptions options;
        options.pathText = path.string();
        options.outputVideo = true;
        options.outputAudio = true;
        options.limitItems = c.limitItems;
        options.resync = c.resync;
        options.check = true;
        options.hexLoading = HexLoading::Deferred;
        return options;
    }

    Outcome StartOn(const FollowCase& c) {
        const std::filesystem::path path = folder.path() / "whole" / "movie.flv";
        folder.write("whole/movie.flv", c.file);
        RecordingListener listener;
        AnalysisSession session(listener);
        EXPECT_EQ(session.Start(OptionsFor(path, c)), StartOutcome::Analysed);
        return OutcomeOf(session, listener, path);
    }

    // Writes the file in pieces that end at `cuts` and then at random places, with a follow
    // step after each piece (and now and then two pieces without a step between them).
    Outcome FollowOn(const FollowCase& c, std::vector<std::size_t> cuts, unsigned seed) {
        const std::filesystem::path path = folder.path() / "grown" / "movie.flv";
        std::mt19937 random(seed);
        std::size_t written = cuts.empty() ? 1 : cuts.front();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.file.data()),
                   static_cast<std::streamsize>(written));
        RecordingListener listener;
        AnalysisSession session(listener);
        EXPECT_EQ(session.BeginFollow(OptionsFor(path, c)), StartOutcome::Analysed);
        std::ofstream out(path, std::ios::binary | std::ios::app);
        std::size_t nextCut = 1;
        std::vector<std::string> rowsSoFar;
        while (written < c.file.size()) {
            std::size_t end = 0;
            if (nextCut < cuts.size()) {
                end = cuts[nextCut++];
            } else {
                std::uniform_int_distribution<std::size_t> piece(1, 2 * c.file.size() / 40 + 2);
                end = std::min(c.file.size(), written + piece(random));
            }
            out.write(reinterpret_cast<const char*>(c.file.data() + written),
                      static_cast<std::streamsize>(end - written));
            out.flush();
            written = end;
            if (random() % 4 == 0) continue;
            session.FollowStep();
            // What a step lists stays listed: the rows grow, they never change.
            const std::vector<std::string> rows = RowTexts(session.rows());
            EXPECT_TRUE(std::equal(rowsSoFar.begin(), rowsSoFar.end(), rows.begin()));
            rowsSoFar = rows;
            EXPECT_TRUE(session.following());
        }
        session.EndFollow();
        EXPECT_FALSE(session.following());
        return OutcomeOf(session, listener, path);
    }

    TempFolder folder;
};

TEST_P(FollowSessionTest, EndsWithWhatStartGivesOnTheFinishedFile) {
    const FollowCase& c = GetParam();
    const Outcome whole = StartOn(c);
    ASSERT_FALSE(whole.messages.empty());
    // Cuts inside the file header, inside the first tag's header and inside its body.
    EXPECT_EQ(FollowOn(c, {5, 13 + 4, 13 + 11 + 7}, 1), whole);
    for (unsigned seed = 2; seed < 6; ++seed) EXPECT_EQ(FollowOn(c, {}, seed), whole) << seed;
}

INSTANTIATE_TEST_SUITE_P(Files, FollowSessionTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FollowSession, RowsOfCompleteTagsOnlyAndFindingsSoFar) {
    engine::SetUiLanguage(engine::UiLanguage::English);
    TempFolder folder;
    const Bytes file = AvcAacFile(2);
    // Up to the middle of the last tag.
    const std::filesystem::path path = folder.write("a.flv", Bytes(file.begin(), file.end() - 8));
    RecordingListener listener;
    AnalysisSession session(listener);
    StartOptions options;
    options.pathText = path.string();
    options.check = true;
    options.hexLoading = HexLoading::Deferred;
    ASSERT_EQ(session.BeginFollow(options), StartOutcome::Analysed);
    // The cut tag is not there yet: no row, no message, no finding of a cut tag.
    EXPECT_EQ(session.rows().rowCount(), 6);
    EXPECT_TRUE(listener.messages.empty());
    EXPECT_TRUE(session.walking());
    const std::optional<engine::StreamCheck> soFar = session.checkSoFar();
    ASSERT_TRUE(soFar.has_value());
    for (const engine::CheckFinding& f : soFar->findings()) EXPECT_NE(f.code, "E206") << f.message;
    EXPECT_EQ(session.statisticsItems(), StatisticsItems(3, 2));
    EXPECT_FALSE(session.FollowStep());

    folder.write("a.flv", file);
    EXPECT_TRUE(session.FollowStep());
    EXPECT_EQ(session.rows().rowCount(), 7);
    session.EndFollow();
    EXPECT_EQ(listener.messages, std::vector<std::string>{"Finish!"});
}

// onMetaData's duration, filesize and data rates describe the finished file: held against the
// part written so far they would be false alarms, so the findings so far leave them out and the
// end has them.
TEST(FollowSession, FindingsSoFarLeaveOutWhatOnlyTheFinishedFileCanTell) {
    engine::SetUiLanguage(engine::UiLanguage::English);
    Bytes metaData = {0x02, 0x00, 0x0A};
    for (char c : std::string_view("onMetaData")) metaData.push_back(static_cast<std::uint8_t>(c));
    metaData.insert(metaData.end(), {0x08, 0, 0, 0, 4});
    const auto number = [&](std::string_view key, std::initializer_list<std::uint8_t> value) {
        metaData.insert(metaData.end(), {0x00, static_cast<std::uint8_t>(key.size())});
        for (char c : key) metaData.push_back(static_cast<std::uint8_t>(c));
        metaData.push_back(0x00);
        metaData.insert(metaData.end(), value);
    };
    number("duration", {0x40, 0x46, 0x80, 0, 0, 0, 0, 0});       // 45 s
    number("filesize", {0x41, 0x2E, 0x84, 0x80, 0, 0, 0, 0});    // 1,000,000 bytes
    number("videodatarate", {0x40, 0xC3, 0x88, 0, 0, 0, 0, 0});  // 10,000 kbit/s
    number("audiodatarate", {0x40, 0xC3, 0x88, 0, 0, 0, 0, 0});
    metaData.insert(metaData.end(), {0x00, 0x00, 0x09});
    Bytes file = FlvHeader();
    AppendTagData(file, 18, 0, metaData);
    const Bytes media = AvcAacFile(10);
    const std::size_t mediaStart = 13 + 11 + EmptyOnMetaData().size() + 4;
    file.insert(file.end(), media.begin() + static_cast<std::ptrdiff_t>(mediaStart), media.end());

    TempFolder folder;
    const std::filesystem::path path = folder.write("a.flv", Bytes(file.begin(), file.end() - 40));
    RecordingListener listener;
    AnalysisSession session(listener);
    StartOptions options;
    options.pathText = path.string();
    options.check = true;
    options.hexLoading = HexLoading::Deferred;
    ASSERT_EQ(session.BeginFollow(options), StartOutcome::Analysed);
    const auto codes = [](const engine::StreamCheck& check) {
        std::vector<std::string> found;
        for (const engine::CheckFinding& f : check.findings()) found.emplace_back(f.code);
        return found;
    };
    const std::optional<engine::StreamCheck> soFar = session.checkSoFar();
    ASSERT_TRUE(soFar.has_value());
    EXPECT_THAT(codes(*soFar), ::testing::Not(::testing::Contains("W701")));
    for (const char* code : {"W704", "W705", "W706"}) {
        EXPECT_THAT(codes(*soFar), ::testing::Not(::testing::Contains(code)));
    }

    folder.write("a.flv", file);
    session.FollowStep();
    session.EndFollow();
    ASSERT_NE(session.check(), nullptr);
    EXPECT_THAT(codes(*session.check()), ::testing::Contains("W701"));
    for (const char* code : {"W704", "W705", "W706"}) {
        EXPECT_THAT(codes(*session.check()), ::testing::Contains(code));
    }
}

// The hex panel can show the rows a follow adds while it goes on: each step carries the load on
// to the tags it walked, and the end of the follow to the last ones, from where it was.
TEST(FollowSession, TheBytesOfTheRowsAFollowAddsAreLoadedAsTheyCome) {
    engine::SetUiLanguage(engine::UiLanguage::English);
    TempFolder folder;
    const Bytes file = AvcAacFile(2);
    const std::filesystem::path path = folder.write("a.flv", Bytes(file.begin(), file.end() - 8));
    RecordingListener listener;
    AnalysisSession session(listener);
    StartOptions options;
    options.pathText = path.string();
    ASSERT_EQ(session.BeginFollow(options), StartOutcome::Analysed);
    session.WaitForLoader();
    const auto bytesOfRow = [&](std::int32_t row) {
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
        EXPECT_TRUE(session.RowSegment(row, begin, end));
        const HexStore::Inspection seen = session.hexStore().inspect(end);
        EXPECT_TRUE(seen.message.empty()) << seen.message;
        return session.hexStore().bytes(begin, end - begin + 1);
    };
    const auto fileBytes = [&](std::int32_t row) {
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
        session.RowSegment(row, begin, end);
        return std::vector<std::uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(begin),
                                         file.begin() + static_cast<std::ptrdiff_t>(end) + 1);
    };
    ASSERT_EQ(session.rows().rowCount(), 6);
    EXPECT_EQ(bytesOfRow(5), fileBytes(5));

    folder.write("a.flv", file);
    ASSERT_TRUE(session.FollowStep());
    session.WaitForLoader();
    ASSERT_EQ(session.rows().rowCount(), 7);
    EXPECT_EQ(bytesOfRow(6), fileBytes(6));
    EXPECT_EQ(bytesOfRow(0), fileBytes(0));

    session.EndFollow();
    session.WaitForLoader();
    EXPECT_EQ(session.hexStore().bytesLoaded(), file.size());
    EXPECT_EQ(bytesOfRow(6), fileBytes(6));
}

// What a file cut under the follow is written anew with, after the follow has walked part of it.
struct Cut {
    const char* name;
    std::size_t keep;  // bytes left of what was there
    bool rewrite;      // then written anew from offset 0 with another file's bytes
};

void PrintTo(const Cut& c, std::ostream* os) {
    *os << c.name;
}

class FollowTruncatedTest : public ::testing::TestWithParam<Cut> {};

// Bytes at an offset the walk has passed are never read as the tags that follow it: the step
// that sees the cut says so once and the follow walks no more; its end keeps the rows walked,
// without a finding of the cut or of what onMetaData claims for the whole file.
TEST_P(FollowTruncatedTest, EndsWithTheTagsWalkedAndSaysSoOnce) {
    const Cut& c = GetParam();
    engine::SetUiLanguage(engine::UiLanguage::English);
    TempFolder folder;
    const Bytes file = AvcAacFile(10);
    // Some tags, then part of the next.
    const std::filesystem::path path =
        folder.write("a.flv", Bytes(file.begin(), file.begin() + 200));
    RecordingListener listener;
    AnalysisSession session(listener);
    StartOptions options;
    options.pathText = path.string();
    options.check = true;
    options.hexLoading = HexLoading::Deferred;
    ASSERT_EQ(session.BeginFollow(options), StartOutcome::Analysed);
    const std::vector<std::string> walked = RowTexts(session.rows());
    ASSERT_GT(walked.size(), 0u);

    std::filesystem::resize_file(path, c.keep);
    if (c.rewrite) {
        // Another writer's stream: the same tags without the onMetaData before them.
        Bytes other = FlvHeader();
        other.insert(other.end(), file.begin() + 13 + 11 + EmptyOnMetaData().size() + 4,
                     file.end());
        folder.write("a.flv", other);
    }
    session.FollowStep();
    EXPECT_TRUE(session.truncated());
    EXPECT_FALSE(session.walking());
    EXPECT_TRUE(session.following());
    EXPECT_EQ(listener.messages, std::vector<std::string>{path.string() + ": file truncated"});
    folder.write("a.flv", file);
    session.FollowStep();
    EXPECT_EQ(RowTexts(session.rows()), walked);
    session.EndFollow();

    EXPECT_EQ(RowTexts(session.rows()), walked);
    EXPECT_EQ(listener.messages,
              (std::vector<std::string>{path.string() + ": file truncated", "Finish!"}));
    EXPECT_EQ(session.parser().walkEnd(), engine::WalkEnd::EndOfInput);
    ASSERT_NE(session.check(), nullptr);
    EXPECT_EQ(FindingTexts(session.check()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cuts, FollowTruncatedTest,
                         ::testing::Values(Cut{"ToZero", 0, false},
                                           Cut{"InsideTheWalkedTags", 60, false},
                                           Cut{"ToZeroAndWrittenAnew", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that loses only bytes the walk has not passed (a recorder that cuts off a tag it could
// not finish) is no truncation: the follow goes on and ends as Start on the finished file.
TEST(FollowSession, BytesCutAfterTheWalkedTagsAreNoTruncation) {
    engine::SetUiLanguage(engine::UiLanguage::English);
    TempFolder folder;
    const Bytes file = AvcAacFile(3);
    const std::filesystem::path path = folder.write("a.flv", Bytes(file.begin(), file.end() - 8));
    RecordingListener listener;
    AnalysisSession session(listener);
    StartOptions options;
    options.pathText = path.string();
    options.check = true;
    options.hexLoading = HexLoading::Deferred;
    ASSERT_EQ(session.BeginFollow(options), StartOutcome::Analysed);
    const std::int32_t rows = session.rows().rowCount();
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    ASSERT_TRUE(session.RowSegment(rows - 1, begin, end));
    // The cut last tag goes; what the walk has read ahead of it is not read again.
    std::filesystem::resize_file(path, end + 1);
    session.FollowStep();
    EXPECT_FALSE(session.truncated());
    EXPECT_TRUE(session.walking());
    session.EndFollow();
    EXPECT_EQ(listener.messages, std::vector<std::string>{"Finish!"});
    EXPECT_EQ(session.rows().rowCount(), rows);
    for (const engine::CheckFinding& f : session.check()->findings()) {
        EXPECT_NE(f.code, "E206") << f.message;
        EXPECT_NE(f.code, "W208") << f.message;
    }
}

}  // namespace
}  // namespace presentation
