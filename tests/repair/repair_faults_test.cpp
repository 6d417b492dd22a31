// The repair of every check fixture with one fault: the copy has no error left and none of
// the faults it mends, flvmeta finds no error in it and ffprobe reads it; and the repair says
// what it did with the code of the fault.
#include <gtest/gtest.h>

#include <set>

#include "check_fixtures.h"
#include "engine_test_support.h"
#include "repair/repair.h"
#include "repair_test_support.h"

using namespace checkfixtures;
using namespace repairtest;

namespace {

// Faults the repair leaves as they are (docs/repair.md says why): a first frame that is not a
// key frame, and a configuration change, which without --split is kept in place.
const std::set<std::string_view> kLeft = {"W402", "W403", "W502"};
// Encrypted tags are copied as they are: the copy keeps them, and flvmeta, which knows no
// Filter bit, calls them an unknown tag type.
const std::set<std::string_view> kCopied = {"W204"};

class RepairFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(RepairFaults, CopyHasNoErrorAndNoneOfTheMendedFaults) {
    const FaultCase& c = GetParam();
    flvtest::TempDir dir;
    const std::string input = dir.file("in.flv");
    const std::string output = dir.file("out.flv");
    flvtest::WriteFile(input, c.fixture.bytes());

    const repair::RepairResult result = repair::RepairFLVFile(input, output, {});
    if (c.code.code == "E101") {
        EXPECT_FALSE(result.written);
        EXPECT_NE(result.error.find("\"FLV\""), std::string::npos) << result.error;
        EXPECT_FALSE(std::filesystem::exists(output));
        return;
    }
    ASSERT_TRUE(result.written) << result.error;
    EXPECT_EQ(flvtest::ReadFile(input), c.fixture.bytes());
    if (!kLeft.contains(c.code.code)) {
        EXPECT_TRUE(HasCode(result.changes, c.code.code)) << Describe(result.changes);
    }

    const CheckedFile checked = CheckFile(output);
    EXPECT_EQ(checked.errors, 0u) << Describe(checked.findings);
    if (!kLeft.contains(c.code.code) && !kCopied.contains(c.code.code)) {
        EXPECT_FALSE(HasCode(checked.findings, c.code.code)) << Describe(checked.findings);
    }
    std::string flvmeta;
    if (!kCopied.contains(c.code.code)) {
        EXPECT_EQ(FlvmetaErrors(output, &flvmeta), 0) << flvmeta;
    }
    std::string why;
    EXPECT_TRUE(FfprobeReads(output, &why)) << why;
}

INSTANTIATE_TEST_SUITE_P(OneFaultEach, RepairFaults, ::testing::ValuesIn(FaultCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return CaseName(info.param);
                         });

// With --split a changed configuration begins a new file, each with its own configurations and
// onMetaData and timestamps from 0; neither holds the change.
TEST(RepairSplit, AChangedConfigurationStartsANewFile) {
    for (const std::string_view code : {"W403", "W502"}) {
        for (const FaultCase& c : FaultCases()) {
            if (c.code.code != code) continue;
            flvtest::TempDir dir;
            const std::string input = dir.file("in.flv");
            flvtest::WriteFile(input, c.fixture.bytes());
            repair::RepairOptions options;
            options.split = true;
            const repair::RepairResult result =
                repair::RepairFLVFile(input, dir.file("out.flv"), options);
            ASSERT_TRUE(result.written) << result.error;
            ASSERT_EQ(result.outputs.size(), 2u) << c.name;
            EXPECT_EQ(result.outputs[0], dir.file("out-1.flv"));
            EXPECT_EQ(result.outputs[1], dir.file("out-2.flv"));
            EXPECT_FALSE(std::filesystem::exists(dir.file("out.flv")));
            for (const std::string& part : result.outputs) {
                const CheckedFile checked = CheckFile(part);
                EXPECT_EQ(checked.errors, 0u) << c.name << "\n" << Describe(checked.findings);
                EXPECT_FALSE(HasCode(checked.findings, code)) << Describe(checked.findings);
                EXPECT_TRUE(FfprobeReads(part)) << part;
            }
        }
    }
}

}  // namespace

namespace {

// Enhanced RTMP by FourCC: a frame before its sequence start is dropped, a repeated start too,
// and with --split a changed start begins a new file.
TEST(RepairEnhanced, FramesBeforeTheStartRepeatsAndAChangeAreMended) {
    using namespace flvtest;
    auto ex = [](std::uint8_t frameType, std::uint8_t packetType, const Bytes& body,
                 std::uint32_t ts) {
        return VideoTag(static_cast<std::uint8_t>(0x80 | (frameType << 4) | packetType),
                        Concat({Text("hvc1"), body}), ts);
    };
    const Bytes frame = {0, 0, 0, 0, 0, 0, 2, 0x26, 1};
    TempDir dir;
    const std::string input = dir.file("in.flv");
    FileHeaderFields header;
    header.flags = 0x01;
    WriteFile(input, Concat({FileHeader(header), ex(1, 1, frame, 0), ex(1, 0, {1, 2, 3}, 0),
                             ex(1, 1, frame, 0), ex(1, 0, {1, 2, 3}, 40), ex(2, 1, frame, 40),
                             ex(1, 0, {1, 2, 4}, 80), ex(1, 1, frame, 80), ex(2, 1, frame, 120)}));
    repair::RepairOptions options;
    options.split = true;
    const repair::RepairResult result = repair::RepairFLVFile(input, dir.file("out.flv"), options);
    ASSERT_TRUE(result.written) << result.error;
    for (const std::string_view code : {"E604", "I608", "W607"}) {
        EXPECT_TRUE(HasCode(result.changes, code)) << code << "\n" << Describe(result.changes);
    }
    ASSERT_EQ(result.outputs.size(), 2u) << Describe(result.changes);
    for (const std::string& part : result.outputs) {
        const CheckedFile checked = CheckFile(part);
        EXPECT_EQ(checked.errors, 0u) << Describe(checked.findings);
        for (const std::string_view code : {"E604", "I608", "W607", "W303"}) {
            EXPECT_FALSE(HasCode(checked.findings, code)) << part << "\n"
                                                          << Describe(checked.findings);
        }
    }
}

}  // namespace

namespace {

// A first timestamp far from 0 is brought to 0 unless --keep-timestamps; the threshold is the
// check's, --jump-ms.
TEST(RepairTimestamps, KeepTimestampsAndTheThresholdAreOptions) {
    Fixture f;
    f.header.flags = 0x04;
    f.tags = {AacConfigTag(), AacFrame(4000), AacFrame(4023), AacFrame(4046)};
    flvtest::TempDir dir;
    const std::string input = dir.file("in.flv");
    flvtest::WriteFile(input, f.bytes());

    const repair::RepairResult moved = repair::RepairFLVFile(input, dir.file("moved.flv"), {});
    ASSERT_TRUE(moved.written) << moved.error;
    EXPECT_TRUE(HasCode(moved.changes, "W303")) << Describe(moved.changes);
    EXPECT_FALSE(HasCode(CheckFile(dir.file("moved.flv")).findings, "W303"));

    repair::RepairOptions keep;
    keep.keepTimestamps = true;
    const repair::RepairResult kept = repair::RepairFLVFile(input, dir.file("kept.flv"), keep);
    ASSERT_TRUE(kept.written) << kept.error;
    EXPECT_FALSE(HasCode(kept.changes, "W303")) << Describe(kept.changes);
    EXPECT_TRUE(HasCode(CheckFile(dir.file("kept.flv")).findings, "W303"));

    repair::RepairOptions wide;
    wide.jumpMs = 5000;
    const repair::RepairResult near = repair::RepairFLVFile(input, dir.file("near.flv"), wide);
    ASSERT_TRUE(near.written) << near.error;
    EXPECT_FALSE(HasCode(near.changes, "W303")) << Describe(near.changes);
}

}  // namespace
