// The stream check on files built one fault at a time, on files ffmpeg made, on Enhanced RTMP
// tags built from the format's description, and the resync past a bad tag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "check_fixtures.h"
#include "engine/check/check_codes.h"
#include "engine/check/stream_check.h"
#include "engine_test_support.h"

using namespace flvtest;
using namespace checkfixtures;
using engine::CheckLevel;

namespace {

struct Checked {
    std::vector<engine::CheckFinding> findings;
    RecordingListener listener;
    std::vector<engine::FlvSegPos> segments;
    std::size_t errors = 0;
};

Checked Check(const Bytes& bytes, bool resync = false, engine::CheckOptions options = {}) {
    TempDir dir;
    const std::string path = dir.file("check.flv");
    WriteFile(path, bytes);
    engine::FlvParser parser;
    engine::StreamCheck check(options);
    Checked out;
    engine::ParseOptions parse;
    parse.resync = resync;
    parser.ParseFLVFile(path, parse, out.listener, &check);
    out.findings = check.findings();
    out.segments = Segments(parser);
    out.errors = check.errorCount();
    return out;
}

std::string Describe(const std::vector<engine::CheckFinding>& findings) {
    std::string text;
    for (const auto& f : findings) {
        text += std::string(f.code) + " @" + std::to_string(f.offset) + " row " +
                std::to_string(f.row) + ": " + f.message + "\n";
    }
    return text;
}

const engine::CheckFinding* Find(const std::vector<engine::CheckFinding>& findings,
                                 std::string_view code) {
    for (const auto& f : findings) {
        if (f.code == code) return &f;
    }
    return nullptr;
}

std::string HexOffset(std::int64_t offset) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%08llx", static_cast<unsigned long long>(offset));
    return text;
}

class StreamFaults : public ::testing::TestWithParam<FaultCase> {};

TEST(StreamCheck, CleanFixtureHasNoFinding) {
    const Checked checked = Check(Clean().bytes());
    EXPECT_TRUE(checked.findings.empty()) << Describe(checked.findings);
}

TEST_P(StreamFaults, FindsTheFaultWithItsCodeLevelOffsetAndRow) {
    const FaultCase& c = GetParam();
    const Checked checked = Check(c.fixture.bytes());
    const engine::CheckFinding* found = Find(checked.findings, c.code.code);
    ASSERT_NE(found, nullptr) << Describe(checked.findings);
    EXPECT_EQ(found->level, c.code.level);
    EXPECT_EQ(std::string_view(found->code).substr(0, 1), c.code.level == CheckLevel::Error ? "E"
                                                          : c.code.level == CheckLevel::Warning
                                                              ? "W"
                                                              : "I");
    EXPECT_EQ(found->offset, c.offset) << found->message;
    EXPECT_EQ(found->row, c.row) << found->message;
    EXPECT_NE(found->message.find(c.message), std::string::npos) << found->message;
}

INSTANTIATE_TEST_SUITE_P(OneFaultEach, StreamFaults, ::testing::ValuesIn(FaultCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return CaseName(info.param);
                         });

TEST(StreamCheck, FindingsComeInFileOrderAndThresholdIsAnOption) {
    Fixture f = Clean();
    f.tags[6] = InterFrame(600);
    f.tags[4] = WithPreviousTagSize(f.tags[4], 1);
    f.header.previousTagSize0 = 3;
    engine::CheckOptions options;
    options.jumpThresholdMs = 500;
    const Checked checked = Check(f.bytes(), false, options);
    ASSERT_EQ(checked.findings.size(), 4u) << Describe(checked.findings);
    EXPECT_TRUE(std::is_sorted(checked.findings.begin(), checked.findings.end(),
                               [](const auto& a, const auto& b) { return a.offset < b.offset; }));
    EXPECT_EQ(checked.findings[2].code, "W302");
    EXPECT_EQ(checked.findings[3].code, "W304");
    EXPECT_EQ(Check(f.bytes()).findings.size(), 2u);
}

// A tag that cannot be read in the middle: the default walk ends there; with resync every tag
// after it is reported and recorded where it lies.
TEST(StreamCheck, ResyncSkipsABadTagAndListsEveryTagAfterIt) {
    for (const bool badSize : {false, true}) {
        Fixture f = Clean();
        for (int i = 0; i < 20; ++i)
            f.tags.push_back(AacFrame(69 + 23 * static_cast<std::uint32_t>(i)));
        if (badSize) {
            f.tags[3][1] = 0xFF;  // DataSize 0xFF0005: it runs past the end of the file
        } else {
            f.tags[3][0] = 0x0A;
        }
        const Bytes bytes = f.bytes();

        const Checked plain = Check(bytes);
        EXPECT_EQ(plain.listener.tags.size(), 3u);
        EXPECT_EQ(Find(plain.findings, "E209"), nullptr);

        const Checked resynced = Check(bytes, true);
        ASSERT_EQ(resynced.listener.tags.size(), f.tags.size() - 1) << Describe(resynced.findings);
        const engine::CheckFinding* skipped = Find(resynced.findings, "E209");
        ASSERT_NE(skipped, nullptr) << Describe(resynced.findings);
        EXPECT_EQ(skipped->offset, f.offset(3));
        EXPECT_EQ(skipped->row, engine::kNoRow);
        EXPECT_EQ(skipped->message, "resync: " + std::to_string(f.tags[3].size()) +
                                        " bytes skipped, from " + HexOffset(f.offset(3)) +
                                        " to the next tag at " + HexOffset(f.offset(4)));
        // Segment k + 1 is tag k of the file, the bad one left out.
        ASSERT_EQ(resynced.segments.size(), f.tags.size());
        for (std::size_t k = 0; k < f.tags.size(); ++k) {
            if (k == 3) continue;
            const engine::FlvSegPos segment = resynced.segments[k < 3 ? k + 1 : k];
            EXPECT_EQ(segment.beginPos, f.offset(k));
            EXPECT_EQ(segment.endPos, f.offset(k + 1) - 1);
        }
        // The row of a finding after the gap is the row the list shows.
        EXPECT_EQ(resynced.listener.tags[3].timestamp, 40u);
    }
}

TEST(StreamCheck, ResyncThatFindsNoTagSkipsToTheEnd) {
    Fixture f = Clean();
    f.tags[6][0] = 0x0A;
    f.tags[7] = Bytes(30, 0xEE);
    const Checked checked = Check(f.bytes(), true);
    const engine::CheckFinding* skipped = Find(checked.findings, "E209");
    ASSERT_NE(skipped, nullptr) << Describe(checked.findings);
    EXPECT_EQ(skipped->offset, f.offset(6));
    EXPECT_NE(skipped->message.find(std::to_string(f.end() - f.offset(6)) + " bytes to the end"),
              std::string::npos);
    EXPECT_EQ(checked.listener.tags.size(), 6u);
}

}  // namespace
