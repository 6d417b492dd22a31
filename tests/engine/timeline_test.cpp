// The timeline: rows per step of media time and the GOP list, from frames given one by one, from
// tags built byte by byte, and from files ffmpeg writes, checked against a plain walk of their
// bytes and against ffprobe's pict_type.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/avc_slice.h"
#include "engine/hevc_slice.h"
#include "engine/timeline.h"
#include "engine/timeline_observer.h"
#include "engine_test_support.h"

using namespace flvtest;
using engine::PictureType;
using engine::Timeline;
using engine::TimelineFrame;
using engine::TimelineGop;
using engine::TimelineObserver;
using engine::TimelineRow;

namespace {

TimelineFrame Video(std::uint32_t timestamp, std::uint32_t bytes, bool key = false,
                    PictureType picture = PictureType::Unknown) {
    return {true, timestamp, bytes, key, picture};
}
TimelineFrame Audio(std::uint32_t timestamp, std::uint32_t bytes) {
    return {false, timestamp, bytes};
}

std::vector<TimelineRow> Rows(const Timeline& timeline) {
    std::vector<TimelineRow> rows;
    timeline.ForEachRow([&](const TimelineRow& row) { rows.push_back(row); });
    return rows;
}

// The figures of a row the tables below compare; -1 stands for null.
struct RowFigures {
    std::uint32_t start;
    std::uint64_t videoBytes, audioBytes;
    std::uint32_t videoFrames, audioFrames, keyFrames;
    std::int64_t drift, maxVideo, maxAudio;
    bool operator==(const RowFigures&) const = default;
};
void PrintTo(const RowFigures& r, std::ostream* os) {
    *os << "{" << r.start << ": v " << r.videoBytes << "/" << r.videoFrames << " a " << r.audioBytes
        << "/" << r.audioFrames << " key " << r.keyFrames << " drift " << r.drift << " max "
        << r.maxVideo << "/" << r.maxAudio << "}";
}
RowFigures Figures(const TimelineRow& row) {
    return {row.start,
            row.videoBytes,
            row.audioBytes,
            row.videoFrames,
            row.audioFrames,
            row.keyFrames,
            row.avDrift().value_or(-1),
            row.maxVideoInterval.value_or(-1),
            row.maxAudioInterval.value_or(-1)};
}
std::vector<RowFigures> Figures(const Timeline& timeline) {
    std::vector<RowFigures> figures;
    for (const TimelineRow& row : Rows(timeline)) figures.push_back(Figures(row));
    return figures;
}

struct RowCase {
    const char* name;
    std::uint32_t step;
    std::vector<TimelineFrame> frames;
    std::vector<RowFigures> rows;
};

class TimelineRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(TimelineRows, GatherEachStepOfMediaTime) {
    Timeline timeline(GetParam().step);
    for (const TimelineFrame& frame : GetParam().frames) timeline.Add(frame);
    EXPECT_EQ(Figures(timeline), GetParam().rows);
    EXPECT_EQ(timeline.rowCount(), GetParam().rows.size());
    for (std::size_t i = 0; i < GetParam().rows.size(); ++i)
        EXPECT_EQ(Figures(timeline.row(i)), GetParam().rows[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimelineRows,
    ::testing::Values(
        RowCase{"Nothing", 1000, {}, {}},
        // A row begins at a multiple of the step, not at the first frame.
        RowCase{"OneStreamFromAMultipleOfTheStep",
                1000,
                {Video(1500, 100, true), Video(1540, 50), Video(2000, 70)},
                {{1000, 150, 0, 2, 0, 1, -1, 40, -1}, {2000, 70, 0, 1, 0, 0, -1, 460, -1}}},
        // Drift is audio's last minus video's last of the step; a step without both has none.
        RowCase{"DriftOfTheLastOfEachStream",
                1000,
                {Video(0, 10, true), Audio(20, 5), Audio(40, 5), Video(40, 10), Audio(1100, 5),
                 Video(1900, 10)},
                {{0, 20, 10, 2, 2, 1, 0, 40, 20}, {1000, 10, 5, 1, 1, 0, -800, 1860, 1060}}},
        RowCase{"EmptyStepsBetweenAreRows",
                250,
                {Audio(0, 1), Audio(800, 2)},
                {{0, 0, 1, 0, 1, 0, -1, -1, -1},
                 {250, 0, 0, 0, 0, 0, -1, -1, -1},
                 {500, 0, 0, 0, 0, 0, -1, -1, -1},
                 {750, 0, 2, 0, 1, 0, -1, -1, 800}}},
        // A frame that goes back lands in its own step, and its interval is negative.
        RowCase{"TimestampThatGoesBack",
                1000,
                {Video(1200, 1), Video(2100, 1), Video(1300, 1)},
                {{1000, 2, 0, 2, 0, 0, -1, -800, -1}, {2000, 1, 0, 1, 0, 0, -1, 900, -1}}},
        // Timestamps modulo 2^32, as the interval charts take them.
        RowCase{"LastStepOfTheTimestamps",
                3'600'000,
                {Audio(4'294'967'000u, 1), Audio(4'294'967'295u, 1)},
                {{4'294'800'000u, 0, 2, 0, 2, 0, -1, -1, 295}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Timeline, CountsPictureTypesOfVideoFrames) {
    Timeline timeline(1000);
    timeline.Add(Video(0, 1, true, PictureType::I));
    timeline.Add(Video(40, 1, false, PictureType::B));
    timeline.Add(Video(80, 1, false, PictureType::P));
    timeline.Add(Video(120, 1, false, PictureType::B));
    timeline.Add(Video(160, 1, false, PictureType::Unknown));
    const TimelineRow row = timeline.row(0);
    EXPECT_EQ(row.iFrames, 1u);
    EXPECT_EQ(row.pFrames, 1u);
    EXPECT_EQ(row.bFrames, 2u);
    EXPECT_EQ(row.videoFrames, 5u);
}

TEST(Timeline, GopsRunFromKeyFrameToKeyFrame) {
    Timeline timeline(1000);
    timeline.Add(Video(0, 1));  // before the first key frame: in no GOP
    timeline.Add(Video(40, 1, true));
    timeline.Add(Audio(50, 1));
    timeline.Add(Video(80, 1));
    timeline.Add(Video(120, 1));
    timeline.Add(Video(2040, 1, true));
    timeline.Add(Video(2080, 1));
    EXPECT_EQ(timeline.gops(), (std::vector<TimelineGop>{{40, 3, 2000}, {2040, 2, 40}}));
    timeline.Add(Video(2120, 1, true));
    EXPECT_EQ(timeline.gops().back(), (TimelineGop{2120, 1, 0}));
    EXPECT_EQ(timeline.gops()[1], (TimelineGop{2040, 2, 80}));
}

// A row is settled once each stream has reached its end, or one stream is far past the other
// (which has stopped); a frame that comes later into a settled row is told.
TEST(Timeline, SettledRowsAndLateChanges) {
    Timeline timeline(1000);
    EXPECT_EQ(timeline.settledRowEnd(), 0u);
    timeline.Add(Video(0, 1, true));
    timeline.Add(Video(2500, 1));
    EXPECT_EQ(timeline.settledRowEnd(), 2u);
    timeline.Add(Audio(1200, 1));
    EXPECT_EQ(timeline.settledRowEnd(), 1u);
    timeline.Add(Video(2500 + Timeline::kGoneAfter, 1));
    EXPECT_EQ(timeline.settledRowEnd(), 12u);
    timeline.MarkTaken(12);
    EXPECT_TRUE(timeline.TakeLateRows().empty());
    timeline.Add(Audio(1300, 1));
    timeline.Add(Audio(1400, 1));
    timeline.Add(Audio(5000, 1));
    timeline.Add(Audio(20000, 1));
    EXPECT_EQ(timeline.TakeLateRows(), (std::vector<std::uint32_t>{1, 5}));
    EXPECT_TRUE(timeline.TakeLateRows().empty());
}

TEST(Timeline, CopyKeepsRowsAndGrowsOnItsOwn) {
    Timeline timeline(1000);
    timeline.Add(Video(0, 1, true));
    Timeline copy(timeline);
    copy.Add(Video(10, 1));
    timeline.Add(Video(20, 5));
    EXPECT_EQ(copy.row(0).videoBytes, 2u);
    EXPECT_EQ(timeline.row(0).videoBytes, 6u);
    copy = timeline;
    copy.Add(Video(30, 1));
    EXPECT_EQ(copy.row(0).videoBytes, 7u);
}

// slice_type after first_mb_in_slice, both ue(v), behind the one-byte NAL header.
struct SliceCase {
    Bytes nal;
    std::optional<std::uint32_t> sliceType;
};

TEST(AvcSlice, SliceTypeOfCodedSlices) {
    const std::vector<SliceCase> cases = {
        {{0x65, 0x88}, 7},                   // IDR: first_mb 0 ("1"), slice_type 7 ("0001000")
        {{0x41, 0xC0}, 0},                   // first_mb 0, slice_type 0 ("1")
        {{0x01, 0x98}, 5},                   // nal_ref_idc 0: first_mb 0, slice_type 5 ("00110")
        {{0x41, 0x42, 0xC0}, std::nullopt},  // first_mb 1 ("010"), slice_type 10 ("0001011")
        // More than 31 leading zeros once the emulation prevention bytes are taken out.
        {{0x41, 0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x00, 0x80}, std::nullopt},
        {{0x67, 0x88}, std::nullopt},  // an SPS
        {{0x41}, std::nullopt},        // cut after its header
    };
    for (const SliceCase& c : cases) {
        EXPECT_EQ(engine::AvcSliceType(c.nal.data(), c.nal.size()), c.sliceType)
            << int(c.nal[0]) << " " << int(c.nal.size());
    }
    EXPECT_EQ(engine::AvcPictureType(2), PictureType::I);
    EXPECT_EQ(engine::AvcPictureType(7), PictureType::I);
    EXPECT_EQ(engine::AvcPictureType(4), PictureType::I);  // SI
    EXPECT_EQ(engine::AvcPictureType(5), PictureType::P);
    EXPECT_EQ(engine::AvcPictureType(3), PictureType::P);  // SP
    EXPECT_EQ(engine::AvcPictureType(6), PictureType::B);
}

// The first coded slice decides, after an SEI; the NAL length size is the configuration's.
TEST(TimelineObserver, TellsFramesFromConfigurationTags) {
    const Bytes sei = {0x06, 0x05, 0x01, 0x00, 0x80};
    const Bytes bSlice = {0x01, 0xA6};  // slice_type 1 ("010"), first_mb 0
    AvcConfig config;
    config.lengthSizeMinusOne = 1;
    config.sps = {{0x67, 0x42, 0x00, 0x1E}};
    config.pps = {{0x68, 0xCE}};
    const Bytes file = Concat(
        {FileHeader(), ScriptTag(amf::OnMetaData({})), AvcTag(1, 0, AvcConfigRecord(config), 0),
         AacTag(0, {0x12, 0x10}, 0), AvcTag(1, 1, NalUnits(2, {sei, {0x65, 0x88}}), 0),
         AacTag(1, {1, 2, 3}, 23), AvcTag(2, 1, NalUnits(2, {bSlice}), 40),
         VideoTag(0x57, {0x01, 0, 0, 0}, 50),  // a command frame
         AvcTag(2, 2, {}, 80),                 // end of sequence
         VideoTag(0x22, {1, 2, 3}, 1200)});    // Sorenson H.263: every tag a frame
    TempDir dir;
    engine::FlvParser parser;
    TimelineObserver observer(1000);
    RecordingListener listener;
    WriteFile(dir.file("t.flv"), file);
    parser.ParseFLVFile(dir.file("t.flv"), {}, listener, &observer);
    EXPECT_EQ(parser.walkEnd(), engine::WalkEnd::EndOfInput);
    EXPECT_EQ(listener.tags.size(), 9u);
    const std::vector<TimelineRow> rows = Rows(observer.timeline());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].videoFrames, 2u);
    EXPECT_EQ(rows[0].audioFrames, 1u);
    EXPECT_EQ(rows[0].audioBytes, 5u);
    EXPECT_EQ(rows[0].keyFrames, 1u);
    EXPECT_EQ(rows[0].iFrames, 1u);
    EXPECT_EQ(rows[0].bFrames, 1u);
    EXPECT_EQ(rows[0].avDrift(), -17);
    EXPECT_EQ(rows[1].videoFrames, 1u);
    EXPECT_EQ(rows[1].videoBytes, 4u);
    EXPECT_EQ(rows[1].iFrames + rows[1].pFrames + rows[1].bFrames, 0u);
}

// ---- Real files -------------------------------------------------------------------------

bool HaveFfmpeg() {
    return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") ==
           0;
}

void RunIn(const TempDir& dir, const std::string& command) {
    const std::string line = "cd '" + dir.path().string() + "' && " + command;
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
}

// The rows from the file's bytes by a walk of its own: tag headers one after the other; audio
// and video tags count unless they are an AAC or AVC sequence header or an AVC end of sequence,
// or (Enhanced RTMP) anything but coded frames.
std::vector<RowFigures> PlainWalk(const Bytes& file, std::uint32_t step) {
    struct Plain {
        RowFigures row;
        std::optional<std::uint32_t> video, audio;
    };
    std::map<std::uint32_t, Plain> rows;
    std::optional<std::uint32_t> previousVideo, previousAudio;
    for (std::size_t at = 13; at + 11 <= file.size();) {
        const std::uint8_t* h = file.data() + at;
        const int type = h[0] & 0x1F;
        const std::uint32_t size = (h[1] << 16) | (h[2] << 8) | h[3];
        const std::uint32_t ts = (std::uint32_t{h[7]} << 24) | (h[4] << 16) | (h[5] << 8) | h[6];
        const std::uint8_t* d = h + 11;
        at += 11 + size + 4;
        if ((type != 8 && type != 9) || size < 2) continue;
        bool frame = true;
        if (type == 9 && (d[0] & 0x80) != 0) {
            const int packetType = d[0] & 0x0F;
            frame = packetType == 1 || packetType == 3;
        } else if (type == 9) {
            frame = (d[0] & 0x0F) != 7 || d[1] == 1;
        } else if ((d[0] >> 4) == 9) {
            frame = (d[0] & 0x0F) == 1;
        } else {
            frame = (d[0] >> 4) != 10 || d[1] != 0;
        }
        if (!frame) continue;
        Plain& p = rows[ts / step];
        p.row.start = ts / step * step;
        auto& previous = type == 9 ? previousVideo : previousAudio;
        std::int64_t& largest = type == 9 ? p.row.maxVideo : p.row.maxAudio;
        if (previous) {
            const std::int64_t interval = std::int64_t{ts} - *previous;
            largest = std::max(largest, interval);
        }
        previous = ts;
        if (type == 9) {
            p.row.videoBytes += size;
            ++p.row.videoFrames;
            if ((d[0] >> 4 & 7) == 1) ++p.row.keyFrames;
            p.video = ts;
        } else {
            p.row.audioBytes += size;
            ++p.row.audioFrames;
            p.audio = ts;
        }
    }
    std::vector<RowFigures> figures;
    for (std::uint32_t index = rows.empty() ? 0 : rows.begin()->first;
         !rows.empty() && index <= rows.rbegin()->first; ++index) {
        const auto held = rows.find(index);
        if (held == rows.end()) {
            figures.push_back({index * step, 0, 0, 0, 0, 0, -1, -1, -1});
            continue;
        }
        RowFigures row = held->second.row;
        row.drift = -1;
        if (held->second.video && held->second.audio)
            row.drift = std::int64_t{*held->second.audio} - *held->second.video;
        figures.push_back(row);
    }
    return figures;
}

TimelineObserver Observe(const std::string& path, std::uint32_t step) {
    engine::FlvParser parser;
    TimelineObserver observer(step);
    RecordingListener listener;
    parser.ParseFLVFile(path, {}, listener, &observer);
    return observer;
}

class TimelineFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg/ffprobe not installed";
    }
    TempDir dir;
};

TEST_F(TimelineFiles, RowsOfFfmpegFilesAgreeWithAPlainWalk) {
    // 25 fps video with B frames and AAC audio; Sorenson H.263 with MP3; at 1000 and 250 ms.
    RunIn(dir,
          "ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i "
          "sine=frequency=440:sample_rate=44100 -t 4 -c:v libx264 -bf 2 -g 30 -c:a aac -f flv "
          "-y avc.flv && ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=15 -f lavfi -i "
          "sine=sample_rate=22050 -t 3 -c:v flv1 -c:a libmp3lame -f flv -y h263.flv");
    for (const char* name : {"avc.flv", "h263.flv"}) {
        const Bytes file = ReadFile(dir.file(name));
        for (const std::uint32_t step : {Timeline::kDefaultStep, 250u}) {
            const std::vector<RowFigures> plain = PlainWalk(file, step);
            ASSERT_GT(plain.size(), 2u);
            // The plain walk's "no interval yet" is its initial value.
            std::vector<RowFigures> walked = Figures(Observe(dir.file(name), step).timeline());
            for (RowFigures& row : walked) {
                row.maxVideo = std::max<std::int64_t>(row.maxVideo, 0);
                row.maxAudio = std::max<std::int64_t>(row.maxAudio, 0);
            }
            std::vector<RowFigures> expected = plain;
            for (RowFigures& row : expected) {
                row.maxVideo = std::max<std::int64_t>(row.maxVideo, 0);
                row.maxAudio = std::max<std::int64_t>(row.maxAudio, 0);
            }
            EXPECT_EQ(walked, expected) << name << " at " << step;
        }
    }
}

TEST_F(TimelineFiles, PictureTypesAgreeWithFfprobe) {
    RunIn(dir,
          "ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=25 -t 5 -c:v libx264 -bf 3 "
          "-g 40 -f flv -y ipb.flv && ffprobe -v error -select_streams v -show_entries "
          "frame=pkt_pos,pict_type -of compact=p=0 ipb.flv > types.txt");
    // Each frame's tag, by its offset, gives the timestamp.
    const Bytes file = ReadFile(dir.file("ipb.flv"));
    std::map<std::uint32_t, std::array<std::uint32_t, 3>> probed;  // I, P, B per row
    std::ifstream in(dir.file("types.txt"));
    std::size_t frames = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("pkt_pos=", 0) != 0) continue;
        const std::size_t pos = std::stoul(line.substr(8));
        const std::string type = line.substr(line.find("pict_type=") + 10, 1);
        ASSERT_LT(pos + 11, file.size());
        ASSERT_EQ(file[pos], 9);
        const std::uint32_t ts = (std::uint32_t{file[pos + 7]} << 24) | (file[pos + 4] << 16) |
                                 (file[pos + 5] << 8) | file[pos + 6];
        ++probed[ts / 1000][type == "I" ? 0 : type == "P" ? 1 : 2];
        ++frames;
    }
    ASSERT_EQ(frames, 125u);
    const TimelineObserver observer = Observe(dir.file("ipb.flv"), 1000);
    std::map<std::uint32_t, std::array<std::uint32_t, 3>> walked;
    std::uint32_t b = 0;
    for (const auto& [index, row] : observer.timeline().heldRows()) {
        walked[index] = {row.iFrames, row.pFrames, row.bFrames};
        b += row.bFrames;
    }
    EXPECT_GT(b, 0u);
    EXPECT_EQ(walked, probed);
}

// slice_type comes after the PPS's num_extra_slice_header_bits, here 2, and only in a picture's
// first segment.
TEST(HevcSlice, SliceTypeAfterTheReservedFlagsOfItsPps) {
    const std::uint8_t pps[] = {0x44, 0x01, 0xC5, 0x80};  // ids 0 and 0, two extra bits
    engine::HevcPpsBits known;
    known.Add(pps, sizeof pps);
    ASSERT_EQ(known.ExtraSliceHeaderBits(0), 2u);
    struct Case {
        std::array<std::uint8_t, 3> nal;
        std::optional<std::uint32_t> sliceType;
    };
    const Case cases[] = {
        {{0x02, 0x01, 0xCC}, 0u},            // TRAIL_R, first, PPS 0, 00, B
        {{0x26, 0x01, 0xA3}, 2u},            // IDR_W_RADL: no_output_of_prior_pics_flag, then I
        {{0x02, 0x01, 0x4C}, std::nullopt},  // a later segment of its picture
        {{0x02, 0x01, 0xB3}, std::nullopt},  // PPS 2, not given
        {{0x40, 0x01, 0xCC}, std::nullopt},  // a VPS
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::HevcSliceType(c.nal.data(), c.nal.size(), known), c.sliceType)
            << int{c.nal[0]} << " " << int{c.nal[2]};
    }
    EXPECT_EQ(engine::HevcSliceType(cases[0].nal.data(), 3, engine::HevcPpsBits()), std::nullopt);
}

// This ffmpeg writes no HEVC into FLV: the fixtures' hvc1 files hold the packets of a libx265
// encode into Matroska, which the same encode here gives ffprobe to name the pictures of. Frames
// without a dts in Matroska go to the row of their pts: every picture of the one-second file
// lies in the first row either way.
TEST_F(TimelineFiles, HevcPictureTypesAgreeWithFfprobe) {
    struct Case {
        const char* file;
        const char* params;
    };
    for (const Case& c : {Case{"hevc_aac.flv", "log-level=error:pools=1:frame-threads=1"}}) {
        RunIn(dir, std::string("ffmpeg -v error -f lavfi -i testsrc=size=160x90:rate=25 -c:v "
                               "libx265 -x265-params ") +
                       c.params +
                       " -g 25 -pix_fmt yuv420p -t 1 -y same.mkv && ffprobe -v error "
                       "-select_streams v -show_entries frame=pts,pict_type -of "
                       "compact=p=0 same.mkv > types.txt");
        std::map<std::uint32_t, std::array<std::uint32_t, 3>> probed;  // I, P, B per row
        std::ifstream in(dir.file("types.txt"));
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("pts=", 0) != 0) continue;
            const std::uint32_t pts = static_cast<std::uint32_t>(std::stoul(line.substr(4)));
            const std::string type = line.substr(line.find("pict_type=") + 10, 1);
            ++probed[pts / 1000][type == "I" ? 0 : type == "P" ? 1 : 2];
        }
        const std::string path = std::string(TAGORA_ENHANCED_FIXTURES) + "/" + c.file;
        const TimelineObserver observer = Observe(path, 1000);
        std::map<std::uint32_t, std::array<std::uint32_t, 3>> walked;
        for (const auto& [index, row] : observer.timeline().heldRows()) {
            if (row.iFrames + row.pFrames + row.bFrames == 0) continue;
            walked[index] = {row.iFrames, row.pFrames, row.bFrames};
        }
        EXPECT_FALSE(probed.empty()) << c.file;
        EXPECT_EQ(walked, probed) << c.file;
    }
}

// The Chinese CDNs' legacy HEVC (CodecID 12) carries the same packets as hvc1 behind AVC's
// packet type and CompositionTime: the fixture's frames, rewritten so, count as they do.
TEST_F(TimelineFiles, LegacyHevcCountsAsEnhancedHevc) {
    const std::string enhanced = std::string(TAGORA_ENHANCED_FIXTURES) + "/hevc_aac.flv";
    const Bytes in = ReadFile(enhanced);
    Bytes out = FileHeader();
    for (std::size_t pos = 13; pos + 11 <= in.size();) {
        const std::size_t size =
            (std::size_t{in[pos + 1]} << 16) | (in[pos + 2] << 8) | in[pos + 3];
        ASSERT_LE(pos + 11 + size + 4, in.size());
        const Bytes data(in.begin() + static_cast<std::ptrdiff_t>(pos + 11),
                         in.begin() + static_cast<std::ptrdiff_t>(pos + 11 + size));
        const std::uint32_t ts = (std::uint32_t{in[pos + 7]} << 24) | (in[pos + 4] << 16) |
                                 (in[pos + 5] << 8) | in[pos + 6];
        pos += 11 + size + 4;
        if (in[pos - size - 15] != 9 || size < 5) continue;
        const std::uint8_t frameType = (data[0] >> 4) & 0x07;
        const std::uint8_t packetType = data[0] & 0x0F;
        Bytes rest;
        if (packetType == 0)
            rest = {0, 0, 0, 0};
        else if (packetType == 1)
            rest = {1};
        else if (packetType == 3)
            rest = {1, 0, 0, 0};
        else
            continue;
        rest.insert(rest.end(), data.begin() + 5, data.end());
        out = Concat({out, VideoTag(static_cast<std::uint8_t>((frameType << 4) | 12), rest, ts)});
    }
    WriteFile(dir.file("legacy.flv"), out);
    const auto types = [](const TimelineObserver& observer) {
        std::vector<std::array<std::uint32_t, 4>> rows;
        for (const auto& [index, row] : observer.timeline().heldRows()) {
            if (row.videoFrames == 0) continue;
            rows.push_back({row.keyFrames, row.iFrames, row.pFrames, row.bFrames});
        }
        return rows;
    };
    const auto legacy = types(Observe(dir.file("legacy.flv"), 1000));
    ASSERT_FALSE(legacy.empty());
    EXPECT_GT(legacy[0][3], 0u);
    EXPECT_EQ(legacy, types(Observe(enhanced, 1000)));
}

TEST_F(TimelineFiles, EnhancedFilesOfFfmpeg81AgreeWithAPlainWalk) {
    for (const char* name : {"hevc_aac.flv", "av1_opus.flv", "vp9_flac.flv"}) {
        const std::string path = std::string(TAGORA_ENHANCED_FIXTURES) + "/" + name;
        const std::vector<RowFigures> plain = PlainWalk(ReadFile(path), 1000);
        std::vector<RowFigures> walked = Figures(Observe(path, 1000).timeline());
        ASSERT_EQ(walked.size(), plain.size()) << name;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(walked[i].videoBytes, plain[i].videoBytes) << name << " row " << i;
            EXPECT_EQ(walked[i].videoFrames, plain[i].videoFrames) << name << " row " << i;
            EXPECT_EQ(walked[i].audioFrames, plain[i].audioFrames) << name << " row " << i;
            EXPECT_EQ(walked[i].keyFrames, plain[i].keyFrames) << name << " row " << i;
            EXPECT_EQ(walked[i].drift, plain[i].drift) << name << " row " << i;
        }
    }
}

// A follow feeds the same tags as the walk of the finished file does.
TEST_F(TimelineFiles, FollowInPiecesEndsWithTheFinishedFilesTimeline) {
    RunIn(dir,
          "ffmpeg -v error -f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i "
          "sine=sample_rate=44100 -t 6 -c:v libx264 -bf 2 -g 50 -c:a aac -f flv -y whole.flv");
    const Bytes file = ReadFile(dir.file("whole.flv"));
    const std::string growing = dir.file("growing.flv");
    WriteFile(growing, {});
    engine::FlvParser parser;
    TimelineObserver observer(250);
    RecordingListener listener;
    std::size_t written = 0;
    {
        std::ofstream out(growing, std::ios::binary);
        for (const std::size_t piece : {7u, 100u, 5000u, 33u, 40000u}) {
            const std::size_t n = std::min(piece, file.size() - written);
            out.write(reinterpret_cast<const char*>(file.data() + written),
                      static_cast<std::streamsize>(n));
            out.flush();
            written += n;
            if (written == 7) {
                ASSERT_TRUE(parser.BeginFLVFile(growing, {}, listener, &observer));
            } else {
                parser.FollowFLVFile();
            }
        }
        out.write(reinterpret_cast<const char*>(file.data() + written),
                  static_cast<std::streamsize>(file.size() - written));
    }
    parser.EndFLVFile();
    const TimelineObserver whole = Observe(dir.file("whole.flv"), 250);
    EXPECT_EQ(Rows(observer.timeline()), Rows(whole.timeline()));
    EXPECT_EQ(observer.timeline().gops(), whole.timeline().gops());
    EXPECT_EQ(whole.timeline().gops().size(), 3u);
}

}  // namespace
