// The repair on real files ffmpeg made: what it must not lose, two pushes glued together, a
// run of zeros, the values flvmeta --update writes, and the safety of the output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "cli_runner.h"
#include "engine/resource_strings.h"
#include "engine_test_support.h"
#include "repair/repair.h"
#include "repair/repair_texts.h"
#include "repair_test_support.h"

using namespace repairtest;
namespace fs = std::filesystem;

namespace {

struct TagAt {
    std::size_t offset;
    std::uint8_t type;
    std::uint32_t dataSize;
    std::uint32_t timestamp;
};

// The tags of a well-formed file, in order.
std::vector<TagAt> Tags(const flvtest::Bytes& file) {
    std::vector<TagAt> tags;
    for (std::size_t at = 13; at + 15 <= file.size();) {
        const std::uint32_t size = (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        const std::uint32_t ts = (std::uint32_t{file[at + 7]} << 24) | (file[at + 4] << 16) |
                                 (file[at + 5] << 8) | file[at + 6];
        tags.push_back({at, file[at], size, ts});
        at += 15 + size;
    }
    return tags;
}

fs::path MakeFlv(const fs::path& path, const std::string& source = "testsrc",
                 const std::string& seconds = "2") {
    const clitest::RunResult run =
        clitest::RunProgram("ffmpeg", {"-v",         "error",
                                       "-f",         "lavfi",
                                       "-i",         source + "=size=176x144:rate=25",
                                       "-f",         "lavfi",
                                       "-i",         "sine=frequency=440:sample_rate=44100",
                                       "-t",         seconds,
                                       "-c:v",       "libx264",
                                       "-preset",    "ultrafast",
                                       "-g",         "25",
                                       "-pix_fmt",   "yuv420p",
                                       "-c:a",       "aac",
                                       "-b:a",       "64k",
                                       path.string()},
                            path.parent_path(), {"PATH=/usr/bin:/bin"});
    EXPECT_EQ(run.status, 0) << run.err;
    return path;
}

std::vector<double> Numbers(const std::string& list) {
    std::vector<double> numbers;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) numbers.push_back(std::stod(item));
    return numbers;
}

TEST(RepairFiles, WrongPreviousTagSizesFlagsAndMetadataLoseNoFrame) {
    flvtest::TempDir dir;
    const fs::path made = MakeFlv(dir.path() / "made.flv");
    flvtest::Bytes bytes = flvtest::ReadFile(made.string());
    bytes[4] = 0x0D;  // TypeFlags: a reserved bit
    for (const TagAt& tag : Tags(bytes)) {
        bytes[tag.offset + 15 + tag.dataSize - 1] ^= 0x5A;  // PreviousTagSize
    }
    // onMetaData's duration says 1000 s.
    const std::string key = "duration";
    const auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    ASSERT_NE(at, bytes.end());
    const double wrong = 1000;
    std::uint64_t raw = 0;
    std::memcpy(&raw, &wrong, 8);
    for (int i = 0; i < 8; ++i)
        *(at + key.size() + 1 + i) = static_cast<std::uint8_t>(raw >> (56 - 8 * i));
    const std::string input = dir.file("damaged.flv");
    flvtest::WriteFile(input, bytes);
    ASSERT_GT(CheckFile(input).errors, 0u);

    const repair::RepairResult result = repair::RepairFLVFile(input, dir.file("out.flv"), {});
    ASSERT_TRUE(result.written) << result.error;
    for (const std::string_view code : {"W107", "E201", "W701"}) {
        EXPECT_TRUE(HasCode(result.changes, code)) << code << "\n" << Describe(result.changes);
    }
    const CheckedFile checked = CheckFile(dir.file("out.flv"));
    EXPECT_EQ(checked.findings.size(), 0u) << Describe(checked.findings);
    EXPECT_EQ(FlvmetaErrors(dir.file("out.flv")), 0);
    const std::vector<std::string> frames = FrameMd5(made);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(FrameMd5(dir.file("out.flv")), frames);
}

// The values flvmeta --update writes, except where it is wrong: it counts the AVC sequence
// header and end of sequence as frames and as key frames (framerate, the first and last index
// entries), and it ends duration and lasttimestamp at the last video tag, though the audio goes
// on after it.
TEST(RepairFiles, MetadataIsWhatFlvmetaUpdateWritesWhereFlvmetaIsRight) {
    flvtest::TempDir dir;
    const fs::path made = MakeFlv(dir.path() / "made.flv", "testsrc", "4");
    const clitest::RunResult update =
        clitest::RunProgram("flvmeta", {"--update", made.string(), dir.file("flvmeta.flv")},
                            dir.path(), {"PATH=/usr/bin:/bin"});
    ASSERT_EQ(update.status, 0) << update.err;
    const repair::RepairResult result =
        repair::RepairFLVFile(made.string(), dir.file("out.flv"), {});
    ASSERT_TRUE(result.written) << result.error;

    auto theirs = FlvmetaDump(dir.path() / "flvmeta.flv");
    auto ours = FlvmetaDump(dir.path() / "out.flv");
    for (const char* key : {"hasVideo", "hasAudio", "hasKeyframes", "width", "height",
                            "videocodecid", "audiocodecid"}) {
        EXPECT_EQ(ours[key], theirs[key]) << key;
    }
    EXPECT_EQ(std::stod(ours["filesize"]),
              static_cast<double>(fs::file_size(dir.path() / "out.flv")));
    EXPECT_EQ(std::stod(theirs["filesize"]),
              static_cast<double>(fs::file_size(dir.path() / "flvmeta.flv")));
    for (const char* key : {"videodatarate", "audiodatarate"}) {
        EXPECT_NEAR(std::stod(ours[key]), std::stod(theirs[key]), 0.05 * std::stod(theirs[key]))
            << key;
    }
    // 100 frames in 3.96 s: 25 a second; flvmeta counts 102 tags.
    EXPECT_EQ(std::stod(ours["framerate"]), 25);
    // flvmeta's index also points at the sequence header and the end of sequence; without
    // them it is the same.
    const flvtest::Bytes flvmetaFile = flvtest::ReadFile(dir.file("flvmeta.flv"));
    const std::vector<double> theirTimes = Numbers(theirs["times"]);
    const std::vector<double> theirPositions = Numbers(theirs["filepositions"]);
    ASSERT_EQ(theirTimes.size(), theirPositions.size());
    std::vector<double> theirFrames;
    for (std::size_t i = 0; i < theirTimes.size(); ++i) {
        const auto at = static_cast<std::size_t>(theirPositions[i]);
        if (flvmetaFile.at(at + 12) == 1) theirFrames.push_back(theirTimes[i]);  // AVC NALUs
    }
    ASSERT_LT(theirFrames.size(), theirTimes.size());
    EXPECT_EQ(Numbers(ours["times"]), theirFrames);
    // The audio ends after the last video frame: duration covers both.
    const auto tags = Tags(flvtest::ReadFile(made.string()));
    std::uint32_t lastAudio = 0;
    for (const TagAt& tag : tags) {
        if (tag.type == 8) lastAudio = std::max(lastAudio, tag.timestamp);
    }
    EXPECT_DOUBLE_EQ(std::stod(ours["lasttimestamp"]), lastAudio / 1000.0);
    EXPECT_GT(std::stod(ours["duration"]), std::stod(theirs["duration"]));
}

TEST(RepairFiles, TwoPushesGluedTogetherSplitIntoTheTwoFiles) {
    flvtest::TempDir dir;
    const fs::path first = MakeFlv(dir.path() / "first.flv", "testsrc", "2");
    const fs::path second = MakeFlv(dir.path() / "second.flv", "testsrc2", "1");
    flvtest::Bytes glued = flvtest::ReadFile(first.string());
    const flvtest::Bytes tail = flvtest::ReadFile(second.string());
    glued.insert(glued.end(), tail.begin(), tail.end());
    const std::string input = dir.file("glued.flv");
    flvtest::WriteFile(input, glued);

    repair::RepairOptions split;
    split.split = true;
    const repair::RepairResult parts = repair::RepairFLVFile(input, dir.file("out.flv"), split);
    ASSERT_TRUE(parts.written) << parts.error;
    ASSERT_EQ(parts.outputs.size(), 2u) << Describe(parts.changes);
    EXPECT_TRUE(HasCode(parts.changes, "E209")) << Describe(parts.changes);
    EXPECT_EQ(FrameMd5(parts.outputs[0]), FrameMd5(first));
    EXPECT_EQ(FrameMd5(parts.outputs[1]), FrameMd5(second));
    for (const std::string& part : parts.outputs) {
        const CheckedFile checked = CheckFile(part);
        EXPECT_EQ(checked.findings.size(), 0u) << part << "\n" << Describe(checked.findings);
    }

    // Without --split the second push follows the first, both streams moved by the same
    // amount: no step back, no jump, no drift.
    const repair::RepairResult one = repair::RepairFLVFile(input, dir.file("one.flv"), {});
    ASSERT_TRUE(one.written) << one.error;
    EXPECT_EQ(one.outputs, std::vector<std::string>{dir.file("one.flv")});
    EXPECT_TRUE(HasCode(one.changes, "E301")) << Describe(one.changes);
    const CheckedFile checked = CheckFile(dir.file("one.flv"));
    EXPECT_EQ(checked.errors, 0u) << Describe(checked.findings);
    for (const std::string_view code : {"E301", "W302", "W304", "W709"}) {
        EXPECT_FALSE(HasCode(checked.findings, code)) << Describe(checked.findings);
    }
    EXPECT_EQ(FrameMd5(dir.file("one.flv")).size(),
              FrameMd5(first).size() + FrameMd5(second).size());
}

TEST(RepairFiles, ARunOfZerosIsSkippedAndTheTagsAroundItSurvive) {
    flvtest::TempDir dir;
    const fs::path made = MakeFlv(dir.path() / "made.flv");
    flvtest::Bytes bytes = flvtest::ReadFile(made.string());
    const std::vector<TagAt> tags = Tags(bytes);
    // 4 KB of zeros over the tags from the middle on.
    const TagAt& hit = tags[tags.size() / 2];
    std::size_t end = hit.offset;
    std::size_t lost = 0;
    while (end < hit.offset + 4096) end = tags[tags.size() / 2 + ++lost].offset;
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(hit.offset),
              bytes.begin() + static_cast<std::ptrdiff_t>(hit.offset + 4096), 0);
    const std::string input = dir.file("zeros.flv");
    flvtest::WriteFile(input, bytes);

    const repair::RepairResult result = repair::RepairFLVFile(input, dir.file("out.flv"), {});
    ASSERT_TRUE(result.written) << result.error;
    bool skipped = false;
    for (const auto& change : result.changes) {
        if (change.code == "E209") {
            skipped = true;
            EXPECT_EQ(change.offset, static_cast<std::int64_t>(hit.offset)) << change.message;
            EXPECT_NE(change.message.find(std::to_string(end - hit.offset)), std::string::npos)
                << change.message;
        }
    }
    EXPECT_TRUE(skipped) << Describe(result.changes);
    const flvtest::Bytes out = flvtest::ReadFile(dir.file("out.flv"));
    // Every tag outside the damage is in the copy (onMetaData is rewritten).
    EXPECT_EQ(Tags(out).size(), tags.size() - lost);
    const CheckedFile checked = CheckFile(dir.file("out.flv"));
    EXPECT_EQ(checked.errors, 0u) << Describe(checked.findings);
    EXPECT_EQ(FlvmetaErrors(dir.file("out.flv")), 0);
    EXPECT_TRUE(FfprobeReads(dir.file("out.flv")));
}

TEST(RepairFiles, NeverWritesOverItsInputAndLeavesNoHalfFile) {
    flvtest::TempDir dir;
    const fs::path made = MakeFlv(dir.path() / "made.flv");
    const flvtest::Bytes original = flvtest::ReadFile(made.string());
    ASSERT_EQ(::link(made.c_str(), dir.file("link.flv").c_str()), 0);
    fs::create_symlink(made, dir.path() / "symlink.flv");
    for (const std::string& out : {made.string(), dir.file("link.flv"), dir.file("symlink.flv"),
                                   dir.path().string() + "/./made.flv"}) {
        const repair::RepairResult result = repair::RepairFLVFile(made.string(), out, {});
        EXPECT_FALSE(result.written) << out;
        EXPECT_NE(result.error.find("is the input file"), std::string::npos) << result.error;
    }
    EXPECT_EQ(flvtest::ReadFile(made.string()), original);

    // A folder that does not exist: nothing is written anywhere.
    const repair::RepairResult missing =
        repair::RepairFLVFile(made.string(), dir.file("no/such/out.flv"), {});
    EXPECT_FALSE(missing.written);
    EXPECT_NE(missing.error.find("no/such/out.flv"), std::string::npos) << missing.error;

    // An older OUT is replaced as a whole, and no temporary file stays beside it.
    flvtest::WriteFile(dir.file("old.flv"), {1, 2, 3});
    const repair::RepairResult replaced =
        repair::RepairFLVFile(made.string(), dir.file("old.flv"), {});
    ASSERT_TRUE(replaced.written) << replaced.error;
    EXPECT_EQ(CheckFile(dir.file("old.flv")).findings.size(), 0u);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link.flv", "made.flv", "old.flv", "symlink.flv"}));
    // Created as any new file is: 0666 less the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("old.flv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

}  // namespace

namespace {

// The Enhanced RTMP files FFmpeg 8.1's muxer wrote: one copy each, even with --split (FLAC's
// encoder sends its STREAMINFO again at the end, which is no new stream), the picture size of
// the HEVC and AV1 sequence starts in onMetaData, and nothing the check finds wrong.
TEST(RepairFiles, EnhancedFilesOfARealMuxerStayWholeWithTheirPictureSize) {
    const struct {
        const char* name;
        const char* width;  // nullptr: the sequence start holds no size (VP9)
    } cases[] = {{"hevc_aac.flv", "160"}, {"av1_opus.flv", "160"}, {"vp9_flac.flv", nullptr}};
    flvtest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path input = fs::path(TAGORA_ENHANCED_FIXTURES) / c.name;
        const fs::path output = dir.file(std::string("repaired-") + c.name);
        repair::RepairOptions options;
        options.split = true;
        const repair::RepairResult result = repair::RepairFLVFile(input, output, options);
        ASSERT_TRUE(result.written) << result.error;
        EXPECT_EQ(result.outputs.size(), 1u) << Describe(result.changes);
        EXPECT_FALSE(HasCode(result.changes, "W607")) << Describe(result.changes);
        const CheckedFile checked = CheckFile(output);
        EXPECT_EQ(checked.errors, 0u) << Describe(checked.findings);
        if (c.width != nullptr) {
            const auto values = FlvmetaDump(output);
            ASSERT_TRUE(values.contains("width"));
            EXPECT_EQ(values.at("width"), c.width);
            EXPECT_EQ(values.at("height"), "90");
        }
    }
}

}  // namespace

TEST(RepairTexts, TheWindowsTextsInBothLanguages) {
    engine::SetUiLanguage(engine::UiLanguage::English);
    EXPECT_EQ(repair::RepairMenuText(), "Save repaired copy…");
    EXPECT_EQ(repair::RepairSaveTitle(), "Save repaired copy");
    EXPECT_EQ(repair::RepairDialogTitle(), "Repair");
    engine::SetUiLanguage(engine::UiLanguage::Chinese);
    EXPECT_EQ(repair::RepairMenuText(), "保存修复副本…");
    EXPECT_EQ(repair::RepairSaveTitle(), "保存修复副本");
    EXPECT_EQ(repair::RepairDialogTitle(), "修复");
    engine::SetUiLanguage(engine::UiLanguage::English);
}
