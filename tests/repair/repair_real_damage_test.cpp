// The repair on real files with the damage real streams show: files of ffmpeg and GStreamer's
// flvmux, cut, patched and glued as relays, recorders and disks do it. Each copy keeps what the
// input had and holds none of the findings the repair mends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

#include "cli_runner.h"
#include "engine/legacy_picture_size.h"
#include "engine_test_support.h"
#include "repair/repair.h"
#include "repair_test_support.h"

using namespace repairtest;
namespace fs = std::filesystem;
using flvtest::Bytes;

namespace {

// Findings the repair leaves in a copy, as docs/repair.md says: a first frame that is no key
// frame, a configuration change kept in place, encrypted tags, codecs no table names, and the
// names of Enhanced RTMP codecs.
const std::set<std::string_view> kLeft = {"W402", "W403", "W502", "W607", "W204",
                                          "W211", "W605", "I601", "I602", "I603"};

// The copy's findings that the repair should have mended.
std::string Unmended(const fs::path& copy, const std::set<std::string_view>& alsoLeft = {}) {
    std::string text;
    for (const engine::CheckFinding& f : CheckFile(copy).findings) {
        if (!kLeft.contains(f.code) && !alsoLeft.contains(f.code)) {
            text += std::string(f.code) + " @" + std::to_string(f.offset) + ": " + f.message + "\n";
        }
    }
    return text;
}

fs::path H264(const fs::path& path, const std::string& seconds = "4",
              std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {
        "-f",       "lavfi",     "-i",   "testsrc=size=176x144:rate=25",
        "-f",       "lavfi",     "-i",   "sine=frequency=440:sample_rate=44100",
        "-t",       seconds,     "-c:v", "libx264",
        "-preset",  "ultrafast", "-g",   "25",
        "-pix_fmt", "yuv420p",   "-c:a", "aac"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Ffmpeg(path, args);
}

// A classic codec's file: Sorenson H.263, Screen Video or Screen Video 2, with AAC.
fs::path Classic(const fs::path& path, const std::string& codec, const std::string& seconds = "4") {
    return Ffmpeg(path, {"-f", "lavfi", "-i", "testsrc=size=176x144:rate=25", "-f", "lavfi", "-i",
                         "sine=frequency=440:sample_rate=44100", "-t", seconds, "-c:v", codec,
                         "-c:a", "aac"});
}

// GStreamer's flvmux: Sorenson H.263 and MP3, onMetaData an ECMA array with keys of its own.
std::optional<fs::path> Gstreamer(const fs::path& path) {
    const clitest::RunResult run =
        clitest::RunProgram("gst-launch-1.0",
                            {"-q",
                             "videotestsrc",
                             "num-buffers=100",
                             "!",
                             "video/x-raw,width=320,height=240,framerate=25/1",
                             "!",
                             "avenc_flv",
                             "!",
                             "m.",
                             "audiotestsrc",
                             "num-buffers=172",
                             "!",
                             "audio/x-raw,rate=44100",
                             "!",
                             "audioconvert",
                             "!",
                             "lamemp3enc",
                             "!",
                             "mpegaudioparse",
                             "!",
                             "m.",
                             "flvmux",
                             "name=m",
                             "!",
                             "filesink",
                             "location=" + path.string()},
                            path.parent_path(), {"PATH=/usr/bin:/bin"});
    if (run.status != 0 || !fs::exists(path) || fs::file_size(path) == 0) return std::nullopt;
    return path;
}

Bytes Amf0Number(double value) {
    Bytes out = {0x00};
    std::uint64_t raw = 0;
    std::memcpy(&raw, &value, 8);
    for (int i = 7; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(raw >> (8 * i)));
    return out;
}

// Sets the number `key` of the file's onMetaData (its first occurrence).
void SetNumber(Bytes& file, const std::string& key, double value) {
    const std::string name = std::string(1, '\0') + static_cast<char>(key.size()) + key;
    const auto at = std::search(file.begin(), file.end(), name.begin(), name.end());
    ASSERT_NE(at, file.end()) << key;
    const Bytes number = Amf0Number(value);
    std::copy(number.begin(), number.end(), at + static_cast<std::ptrdiff_t>(name.size()));
}

// The script tag "onMetaData" as a server stores what it relays: "@setDataFrame" before it.
Bytes AsSetDataFrame(const Bytes& file) {
    std::vector<FileTag> tags = ReadTags(file);
    for (FileTag& tag : tags) {
        if (tag.type != 18) continue;
        const Bytes name = flvtest::amf::String("@setDataFrame");
        tag.data.insert(tag.data.begin(), name.begin(), name.end());
        break;
    }
    return JoinTags(file, tags);
}

repair::RepairResult Repair(const fs::path& input, const fs::path& output,
                            repair::RepairOptions options = {}) {
    repair::RepairResult result = repair::RepairFLVFile(input.string(), output.string(), options);
    EXPECT_TRUE(result.written) << result.error;
    return result;
}

std::size_t Count(const std::vector<engine::CheckFinding>& findings, std::string_view code) {
    return static_cast<std::size_t>(std::count_if(findings.begin(), findings.end(),
                                                  [&](const auto& f) { return f.code == code; }));
}

// What ffmpeg's and GStreamer's muxers write besides the measured values stays in the copy, as
// it was, whatever container the input used (an ECMA array, an object after
// "@setDataFrame").
TEST(RepairRealFiles, OnMetaDataKeysOfEveryWriterAreKept) {
    flvtest::TempDir dir;
    const fs::path ffmpeg = H264(dir.path() / "ffmpeg.flv");
    flvtest::WriteFile(dir.file("relayed.flv"), AsSetDataFrame(flvtest::ReadFile(ffmpeg.string())));
    struct Case {
        fs::path input;
        std::vector<std::string> keys;
    };
    std::vector<Case> cases = {
        {ffmpeg, {"encoder", "stereo", "audiosamplerate", "audiosamplesize"}},
        {dir.path() / "relayed.flv", {"encoder", "stereo", "audiosamplerate", "audiosamplesize"}},
    };
    if (const auto gst = Gstreamer(dir.path() / "gst.flv")) {
        cases.push_back(
            {*gst, {"AspectRatioX", "AspectRatioY", "creationdate", "metadatacreator", "encoder"}});
    } else {
        ADD_FAILURE() << "GStreamer's flvmux could not write a file";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.string());
        const fs::path out = dir.path() / ("out-" + c.input.filename().string());
        Repair(c.input, out);
        // flvmeta reads the relayed input's values as well: they are the original file's.
        const auto theirs = FlvmetaDump(c.input == dir.path() / "relayed.flv" ? ffmpeg : c.input);
        const auto ours = FlvmetaDump(out);
        for (const std::string& key : c.keys) {
            ASSERT_TRUE(theirs.contains(key)) << key;
            EXPECT_EQ(ours.contains(key) ? ours.at(key) : "(missing)", theirs.at(key)) << key;
        }
        // Written as ffmpeg and flvmeta write it: "onMetaData" and an ECMA array.
        const Bytes copy = flvtest::ReadFile(out.string());
        const std::vector<FileTag> tags = ReadTags(copy);
        ASSERT_FALSE(tags.empty());
        EXPECT_EQ(tags[0].type, 18);
        EXPECT_EQ(tags[0].data[0], 0x02);
        EXPECT_EQ(tags[0].data[13], 0x08) << "an ECMA array after the name";
        EXPECT_EQ(Unmended(out), "");
        EXPECT_EQ(FlvmetaErrors(out), 0);
    }
}

// "@setDataFrame", "onMetaData" is read as onMetaData: its duration is compared, and the copy
// has a plain onMetaData.
TEST(RepairRealFiles, SetDataFrameIsOnMetaData) {
    flvtest::TempDir dir;
    Bytes file = flvtest::ReadFile(H264(dir.path() / "made.flv", "10").string());
    SetNumber(file, "duration", 99);
    flvtest::WriteFile(dir.file("plain.flv"), file);
    flvtest::WriteFile(dir.file("relayed.flv"), AsSetDataFrame(file));
    for (const char* name : {"plain.flv", "relayed.flv"}) {
        SCOPED_TRACE(name);
        const CheckedFile checked = CheckFile(dir.file(name));
        ASSERT_EQ(Count(checked.findings, "W701"), 1u) << Describe(checked.findings);
        const repair::RepairResult result = Repair(dir.file(name), dir.path() / "out.flv");
        EXPECT_TRUE(HasCode(result.changes, "W701")) << Describe(result.changes);
        EXPECT_FALSE(HasCode(result.changes, "W708")) << Describe(result.changes);
        EXPECT_EQ(Unmended(dir.path() / "out.flv"), "");
        const std::vector<FileTag> tags = ReadTags(flvtest::ReadFile(dir.file("out.flv")));
        const Bytes plain = flvtest::amf::String("onMetaData");
        ASSERT_FALSE(tags.empty());
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), tags[0].data.begin()));
        EXPECT_NEAR(std::stod(FlvmetaDump(dir.path() / "out.flv").at("duration")), 10, 0.1);
    }
}

// Sorenson H.263, Screen Video and Screen Video 2 have no sequence header: their picture size
// is in every frame. The copy's onMetaData has it as ffmpeg wrote it, and flvmeta finds nothing
// to say of the copy; a wrong width in the input is W702.
TEST(RepairRealFiles, ClassicCodecsGetTheirPictureSize) {
    flvtest::TempDir dir;
    std::vector<fs::path> inputs = {Classic(dir.path() / "h263.flv", "flv"),
                                    Classic(dir.path() / "screen.flv", "flashsv"),
                                    Classic(dir.path() / "screen2.flv", "flashsv2")};
    if (const auto gst = Gstreamer(dir.path() / "gst.flv")) inputs.push_back(*gst);
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.string());
        const auto theirs = FlvmetaDump(input);
        const fs::path out = dir.path() / ("out-" + input.filename().string());
        Repair(input, out);
        const auto ours = FlvmetaDump(out);
        for (const char* key : {"width", "height"}) {
            ASSERT_TRUE(ours.contains(key)) << key;
            EXPECT_EQ(ours.at(key), theirs.at(key)) << key;
        }
        std::string flvmeta;
        EXPECT_EQ(FlvmetaErrors(out, &flvmeta), 0) << flvmeta;
        EXPECT_EQ(flvmeta.find("width"), std::string::npos) << flvmeta;
        EXPECT_EQ(flvmeta.find("height"), std::string::npos) << flvmeta;
        EXPECT_EQ(Unmended(out), "");

        Bytes wrong = flvtest::ReadFile(input.string());
        SetNumber(wrong, "width", 999);
        flvtest::WriteFile(dir.file("wrong.flv"), wrong);
        const CheckedFile checked = CheckFile(dir.file("wrong.flv"));
        ASSERT_TRUE(HasCode(checked.findings, "W702")) << Describe(checked.findings);
        const repair::RepairResult result =
            Repair(dir.file("wrong.flv"), dir.path() / "mended.flv");
        EXPECT_TRUE(HasCode(result.changes, "W702")) << Describe(result.changes);
        EXPECT_EQ(FlvmetaDump(dir.path() / "mended.flv").at("width"), theirs.at("width"));
    }
}

// No encoder here writes VP6: a key frame and an inter frame as the frame header lays them out
// (the adjustment byte, then the VP6 header with the macroblock rows and columns).
TEST(RepairRealFiles, Vp6KeyFramesGiveTheirPictureSize) {
    using namespace flvtest;
    // 20 x 15 macroblocks less 4 and 8 pixels: 316x232. Quantizer 35, marker 0, version 6,
    // profile 3 (so no partition offset).
    const Bytes key = {0x48, 0x46, 0x36, 0x0F, 0x14, 0x0F, 0x14, 0x11, 0x22};
    const Bytes inter = {0x48, 0xC6, 0x00, 0x00};
    const Bytes alphaKey = {0x48, 0x00, 0x00, 0x07, 0x46, 0x36, 0x0F, 0x14, 0x0F, 0x14, 0x11};
    const Bytes simpleProfile = {0x00, 0x46, 0x30, 0x00, 0x10, 0x0F, 0x14, 0x0F, 0x14};
    struct Case {
        unsigned codec;
        Bytes frame;
        std::optional<engine::SpsPictureSize> size;
    };
    const Case cases[] = {
        {4, key, engine::SpsPictureSize{316, 232}},
        {4, inter, std::nullopt},
        {5, alphaKey, engine::SpsPictureSize{316, 232}},
        {4, simpleProfile, engine::SpsPictureSize{320, 240}},
        {4, Bytes(key.begin(), key.begin() + 4), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::LegacyFramePictureSize(c.codec, c.frame), c.size)
            << c.codec << " " << c.frame.size();
    }

    TempDir dir;
    FileHeaderFields header;
    header.flags = 0x01;
    WriteFile(
        dir.file("vp6.flv"),
        Concat({FileHeader(header),
                ScriptTag(
                    amf::OnMetaData({{"width", amf::Number(320)}, {"height", amf::Number(240)}})),
                VideoTag(0x14, key, 0), VideoTag(0x24, inter, 40), VideoTag(0x24, inter, 80)}));
    const CheckedFile checked = CheckFile(dir.file("vp6.flv"));
    ASSERT_TRUE(HasCode(checked.findings, "W702")) << Describe(checked.findings);
    EXPECT_NE(Describe(checked.findings).find("VP6 key frame 316x232"), std::string::npos)
        << Describe(checked.findings);
    Repair(dir.file("vp6.flv"), dir.path() / "out.flv");
    const auto ours = FlvmetaDump(dir.path() / "out.flv");
    EXPECT_EQ(ours.at("width"), "316");
    EXPECT_EQ(ours.at("height"), "232");
    EXPECT_EQ(Unmended(dir.path() / "out.flv"), "");
}

// A recording that joined a stream late: audio from 990 ms, video from 1023 ms (the check's
// W303 for video). The copy begins at 0, its duration is the span of its frames, and the
// sequence headers stand with the first frames; with --keep-timestamps the start is kept whole.
TEST(RepairRealFiles, AStartFarFromZeroIsBroughtToZeroByTheCheckRule) {
    flvtest::TempDir dir;
    const fs::path late = Ffmpeg(dir.path() / "late.flv",
                                 {"-itsoffset", "1.023",   "-f",
                                  "lavfi",      "-i",      "testsrc=size=176x144:rate=25",
                                  "-itsoffset", "0.990",   "-f",
                                  "lavfi",      "-i",      "sine=frequency=440:sample_rate=44100",
                                  "-t",         "5",       "-c:v",
                                  "libx264",    "-preset", "ultrafast",
                                  "-g",         "25",      "-pix_fmt",
                                  "yuv420p",    "-c:a",    "aac"});
    const CheckedFile input = CheckFile(late);
    ASSERT_TRUE(HasCode(input.findings, "W303")) << Describe(input.findings);
    const repair::RepairResult result = Repair(late, dir.path() / "out.flv");
    EXPECT_TRUE(HasCode(result.changes, "W303")) << Describe(result.changes);
    EXPECT_EQ(Unmended(dir.path() / "out.flv"), "");
    const std::vector<FileTag> tags = ReadTags(flvtest::ReadFile(dir.file("out.flv")));
    std::uint32_t first = UINT32_MAX;
    for (const FileTag& tag : tags) {
        if (tag.type != 18) first = std::min(first, tag.timestamp);
    }
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(FrameMd5(dir.path() / "out.flv").size(), FrameMd5(late).size());

    // 16,000 s from the start of the clock: kept, and so is every header with its frames.
    const fs::path offset = H264(dir.path() / "offset.flv", "10", {"-output_ts_offset", "16000"});
    repair::RepairOptions keep;
    keep.keepTimestamps = true;
    // ffmpeg writes the sequence headers at 0, the frames from the offset on.
    std::uint32_t start = UINT32_MAX;
    for (const FileTag& tag : ReadTags(flvtest::ReadFile(offset.string()))) {
        if (tag.type != 18 && tag.data[1] == 1) start = std::min(start, tag.timestamp);
    }
    ASSERT_GT(start, 15000000u);
    const repair::RepairResult kept = Repair(offset, dir.path() / "kept.flv", keep);
    EXPECT_FALSE(HasCode(kept.changes, "W303")) << Describe(kept.changes);
    // --keep-timestamps leaves W303, as asked.
    EXPECT_EQ(Unmended(dir.path() / "kept.flv", {"W303"}), "");
    for (const FileTag& tag : ReadTags(flvtest::ReadFile(dir.file("kept.flv")))) {
        if (tag.type != 18) {
            EXPECT_GE(tag.timestamp, start) << tag.offset;
        }
    }
    EXPECT_NEAR(std::stod(FlvmetaDump(dir.path() / "kept.flv").at("duration")), 10, 0.1);
}

// 96 KiB of zeros over a 10 s H.263 recording: the time of what was lost is kept, not closed
// up, and the repair says so with the skip.
TEST(RepairRealFiles, LostBytesKeepTheirTime) {
    flvtest::TempDir dir;
    Bytes bytes = flvtest::ReadFile(Classic(dir.path() / "h263.flv", "flv", "10").string());
    const std::vector<FileTag> tags = ReadTags(bytes);
    const std::size_t from = tags[tags.size() / 3].offset;
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), 96 * 1024, 0);
    flvtest::WriteFile(dir.file("zeros.flv"), bytes);

    const repair::RepairResult result = Repair(dir.file("zeros.flv"), dir.path() / "out.flv");
    std::string skip;
    for (const auto& change : result.changes) {
        if (change.code == "E209") skip = change.message;
    }
    EXPECT_NE(skip.find("the time of what was lost, kept"), std::string::npos)
        << Describe(result.changes);
    EXPECT_FALSE(HasCode(result.changes, "W302")) << Describe(result.changes);
    const auto values = FlvmetaDump(dir.path() / "out.flv");
    EXPECT_NEAR(std::stod(values.at("duration")), 10, 0.1);
    // The gap is the lost time: W302 of each stream in the copy, W304 at the first tag after
    // it, before the other stream's next tag, and W306 for the GOP whose next key frames were
    // among the lost bytes.
    EXPECT_EQ(Unmended(dir.path() / "out.flv", {"W302", "W304", "W306"}), "");
    EXPECT_EQ(Count(CheckFile(dir.path() / "out.flv").findings, "W302"), 2u);
    EXPECT_EQ(Count(CheckFile(dir.path() / "out.flv").findings, "W306"), 1u);
    EXPECT_EQ(FlvmetaErrors(dir.path() / "out.flv"), 0);
}

// Each change once: an onMetaData written into a file that had none, and a new push's onMetaData
// with --split (which is the split, not also a dropped tag).
TEST(RepairRealFiles, EveryChangeIsReportedOnce) {
    flvtest::TempDir dir;
    const fs::path bare = H264(dir.path() / "bare.flv", "2", {"-flvflags", "no_metadata"});
    const repair::RepairResult written = Repair(bare, dir.path() / "out.flv");
    ASSERT_EQ(written.changes.size(), 1u) << Describe(written.changes);
    EXPECT_EQ(written.changes[0].code, "W708");
    EXPECT_EQ(written.changes[0].offset, 13);
    EXPECT_EQ(Unmended(dir.path() / "out.flv"), "");

    Bytes glued = flvtest::ReadFile(H264(dir.path() / "first.flv", "2").string());
    const std::size_t second = glued.size();
    const Bytes tail = flvtest::ReadFile(H264(dir.path() / "second.flv", "1").string());
    glued.insert(glued.end(), tail.begin() + 13, tail.end());
    flvtest::WriteFile(dir.file("glued.flv"), glued);
    repair::RepairOptions split;
    split.split = true;
    const repair::RepairResult parts =
        Repair(dir.file("glued.flv"), dir.path() / "part.flv", split);
    ASSERT_EQ(parts.outputs.size(), 2u) << Describe(parts.changes);
    std::set<std::pair<std::string, std::int64_t>> seen;
    for (const auto& change : parts.changes) {
        EXPECT_TRUE(seen.emplace(change.code, change.offset).second)
            << "twice: " << change.code << " @" << change.offset << "\n"
            << Describe(parts.changes);
    }
    EXPECT_EQ(Count(parts.changes, "W709"), 1u) << Describe(parts.changes);
    for (const auto& change : parts.changes) {
        if (change.code == "W709") {
            EXPECT_EQ(change.offset, static_cast<std::int64_t>(second));
        }
    }
    for (const std::string& part : parts.outputs) EXPECT_EQ(Unmended(part), "") << part;
}

// A relay that sends tags twice: found by the check, counted, and dropped by the repair, whose
// copy decodes to the frames of the file before the relay.
TEST(RepairRealFiles, RepeatedTagsAreFoundAndDropped) {
    flvtest::TempDir dir;
    const fs::path made = H264(dir.path() / "made.flv");
    const Bytes original = flvtest::ReadFile(made.string());
    std::vector<FileTag> tags = ReadTags(original);
    std::vector<FileTag> relayed;
    std::size_t video = 0;
    std::size_t audio = 0;
    for (const FileTag& tag : tags) {
        relayed.push_back(tag);
        const bool frame = tag.type == 9 ? tag.data[1] == 1 : tag.type == 8 && tag.data[1] == 1;
        if (!frame) continue;
        std::size_t& count = tag.type == 9 ? video : audio;
        if (++count % 7 == 0) relayed.push_back(tag);
    }
    flvtest::WriteFile(dir.file("relayed.flv"), JoinTags(original, relayed));
    const CheckedFile checked = CheckFile(dir.file("relayed.flv"));
    ASSERT_EQ(Count(checked.findings, "W210"), 2u) << Describe(checked.findings);
    EXPECT_NE(Describe(checked.findings)
                  .find("video tag (the timestamp and bytes of the one "
                        "before it) repeated unchanged " +
                        std::to_string(video / 7)),
              std::string::npos)
        << Describe(checked.findings);

    const repair::RepairResult result = Repair(dir.file("relayed.flv"), dir.path() / "out.flv");
    EXPECT_EQ(Count(result.changes, "W210"), 2u) << Describe(result.changes);
    EXPECT_EQ(Unmended(dir.path() / "out.flv"), "");
    EXPECT_EQ(FrameMd5(dir.path() / "out.flv"), FrameMd5(made));
    EXPECT_EQ(ReadTags(flvtest::ReadFile(dir.file("out.flv"))).size(), tags.size());
}

// A video tag whose FrameType or CodecID no table names is W211; and bytes that look like such
// a tag are not where a resync goes on.
TEST(RepairRealFiles, UnnamedVideoFlagsAreAFindingAndNoPlaceToResync) {
    flvtest::TempDir dir;
    Bytes bytes = flvtest::ReadFile(H264(dir.path() / "made.flv").string());
    const std::vector<FileTag> tags = ReadTags(bytes);
    // Damage over three tags, holding what only looks like a video tag: CodecID 9, FrameType
    // 12, its PreviousTagSize right.
    const FileTag& hit = tags[tags.size() / 2];
    const std::size_t end = tags[tags.size() / 2 + 3].offset;
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(hit.offset),
              bytes.begin() + static_cast<std::ptrdiff_t>(end), 0x55);
    const Bytes fake = flvtest::Tag(9, Bytes(20, 0xC9), 4000);
    ASSERT_LT(hit.offset + 10 + fake.size(), end);
    std::copy(fake.begin(), fake.end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(hit.offset + 10));
    flvtest::WriteFile(dir.file("damaged.flv"), bytes);
    const CheckedFile checked = CheckFile(dir.file("damaged.flv"));
    std::string skips;
    for (const auto& f : checked.findings) {
        if (f.code == "E209") skips += f.message + "\n";
    }
    char at[16];
    std::snprintf(at, sizeof at, "0x%08zx", end);
    EXPECT_NE(skips.find(at), std::string::npos) << skips;
    EXPECT_FALSE(HasCode(checked.findings, "W605")) << Describe(checked.findings);
    const repair::RepairResult result = Repair(dir.file("damaged.flv"), dir.path() / "out.flv");
    EXPECT_EQ(Unmended(dir.path() / "out.flv"), "");
    EXPECT_EQ(FlvmetaErrors(dir.path() / "out.flv"), 0);

    // Where the file holds such tags, they are found, counted, and copied as they are.
    using namespace flvtest;
    FileHeaderFields header;
    header.flags = 0x01;
    WriteFile(dir.file("unnamed.flv"),
              Concat({FileHeader(header), VideoTag(0x19, {1, 2, 3}, 0), VideoTag(0x69, {1, 2}, 40),
                      VideoTag(0x22, {0, 0, 0x84, 0, 0x7C, 0x44, 0x11}, 80)}));
    const CheckedFile unnamed = CheckFile(dir.file("unnamed.flv"));
    ASSERT_EQ(Count(unnamed.findings, "W211"), 1u) << Describe(unnamed.findings);
    EXPECT_NE(Describe(unnamed.findings).find("FrameType 1 and CodecID 9"), std::string::npos)
        << Describe(unnamed.findings);
    EXPECT_NE(Describe(unnamed.findings).find("2 such tag(s)"), std::string::npos)
        << Describe(unnamed.findings);
    const repair::RepairResult copied = Repair(dir.file("unnamed.flv"), dir.path() / "copied.flv");
    EXPECT_TRUE(HasCode(copied.changes, "W211")) << Describe(copied.changes);
    EXPECT_EQ(ReadTags(ReadFile(dir.file("copied.flv"))).size(), 4u);
}

}  // namespace
