// The stream check on files ffmpeg made (nothing wrong in them; then with one value of their
// metadata changed) and on Enhanced RTMP tags built from the format's public description.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/avc_sps.h"
#include "engine/check/stream_check.h"
#include "engine_test_support.h"

using namespace flvtest;

namespace {

std::vector<engine::CheckFinding> CheckFile(const std::string& path) {
    engine::FlvParser parser;
    engine::StreamCheck check;
    RecordingListener listener;
    parser.ParseFLVFile(path, {}, listener, &check);
    return check.findings();
}

std::string Describe(const std::vector<engine::CheckFinding>& findings) {
    std::string text;
    for (const auto& f : findings) text += std::string(f.code) + ": " + f.message + "\n";
    return text;
}

bool Has(const std::vector<engine::CheckFinding>& findings, std::string_view code,
         const std::string& part) {
    for (const auto& f : findings) {
        if (f.code == code && f.message.find(part) != std::string::npos) return true;
    }
    return false;
}

bool HaveFfmpeg() {
    return std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
}

void Ffmpeg(const TempDir& dir, const std::string& arguments) {
    const std::string line =
        "cd '" + dir.path().string() + "' && ffmpeg -hide_banner -loglevel error -y " + arguments;
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
}

// Replaces the AMF number after `key` in the file's bytes.
void SetNumber(Bytes& file, const std::string& key, double value) {
    const auto at = std::search(file.begin(), file.end(), key.begin(), key.end());
    ASSERT_NE(at, file.end()) << key;
    const Bytes number = amf::Number(value);
    std::copy(number.begin(), number.end(), at + static_cast<std::ptrdiff_t>(key.size()));
}

TEST(StreamCheckFiles, FfmpegFilesHaveNoErrorAndTheirMetadataIsCompared) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    TempDir dir;
    const std::string inputs =
        "-f lavfi -i testsrc=size=100x60:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 "
        "-t 5 ";
    Ffmpeg(dir, inputs + "-c:v libx264 -pix_fmt yuv420p -g 25 -c:a aac -b:a 128k h264.flv");
    Ffmpeg(dir, inputs + "-c:v flv1 -c:a libmp3lame flv1.flv");
    Ffmpeg(dir, inputs +
                    "-c:v libx264 -pix_fmt yuv420p -g 25 -c:a aac -flvflags add_keyframe_index "
                    "indexed.flv");
    for (const char* name : {"h264.flv", "flv1.flv", "indexed.flv"}) {
        const auto findings = CheckFile(dir.file(name));
        for (const auto& f : findings) {
            EXPECT_NE(f.level, engine::CheckLevel::Error) << name << "\n" << Describe(findings);
        }
        EXPECT_TRUE(findings.empty()) << name << "\n" << Describe(findings);
    }

    // Each changed value is found: the picture size against the SPS (100x60 has cropping),
    // the duration, the file size and an entry of the keyframes index.
    Bytes file = ReadFile(dir.file("indexed.flv"));
    SetNumber(file, "width", 160);
    SetNumber(file, "duration", 20);
    SetNumber(file, "filesize", 12345);
    const std::string positions = "filepositions";
    const auto index = std::search(file.begin(), file.end(), positions.begin(), positions.end());
    ASSERT_NE(index, file.end());
    // The strict array's marker and count, then the first number: move the second entry.
    const std::ptrdiff_t second = static_cast<std::ptrdiff_t>(positions.size()) + 5 + 9;
    const Bytes moved = amf::Number(77);
    std::copy(moved.begin(), moved.end(), index + second);
    WriteFile(dir.file("changed.flv"), file);
    const auto findings = CheckFile(dir.file("changed.flv"));
    EXPECT_TRUE(Has(findings, "W702", "onMetaData says 160x60, the H.264 SPS 100x60"))
        << Describe(findings);
    EXPECT_TRUE(Has(findings, "W701", "onMetaData duration is 20 s")) << Describe(findings);
    EXPECT_TRUE(Has(findings, "W706", "onMetaData filesize is 12345 bytes")) << Describe(findings);
    EXPECT_TRUE(Has(findings, "W707",
                    "1 point to no key frame or give another time, the first entry 1 "
                    "(fileposition 77"))
        << Describe(findings);
}

// The tags of a file, each with its PreviousTagSize, after the 13 bytes of the header.
std::vector<Bytes> SplitTags(const Bytes& file) {
    std::vector<Bytes> tags;
    for (std::size_t at = 13; at + 11 <= file.size();) {
        const std::size_t size =
            11 + (std::size_t{file[at + 1]} << 16 | std::size_t{file[at + 2]} << 8 | file[at + 3]) +
            4;
        tags.emplace_back(
            file.begin() + static_cast<std::ptrdiff_t>(at),
            file.begin() + static_cast<std::ptrdiff_t>(std::min(at + size, file.size())));
        at += size;
    }
    return tags;
}

// A live muxer (GStreamer's streamable flvmux, a relay for players that join late) sends its
// onMetaData again: here ffmpeg's own before every key frame, then once with another width.
TEST(StreamCheckFiles, OnMetaDataResentUnchangedIsOneCountedFinding) {
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    TempDir dir;
    Ffmpeg(dir,
           "-f lavfi -i testsrc=size=100x60:rate=25 -f lavfi -i sine=sample_rate=44100 -t 5 "
           "-c:v libx264 -pix_fmt yuv420p -g 25 -c:a aac live.flv");
    const Bytes original = ReadFile(dir.file("live.flv"));
    const std::vector<Bytes> tags = SplitTags(original);
    ASSERT_FALSE(tags.empty());
    ASSERT_EQ(tags[0][0], 18);
    const Bytes& meta = tags[0];
    Bytes file(original.begin(), original.begin() + 13);
    auto append = [&file](Bytes tag, const Bytes& timestamp) {
        std::copy(timestamp.begin(), timestamp.end(), tag.begin() + 4);
        file.insert(file.end(), tag.begin(), tag.end());
    };
    int resent = 0;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const Bytes& tag = tags[i];
        const bool keyFrame = tag[0] == 9 && (tag[11] >> 4) == 1 && tag[12] == 1;
        const Bytes timestamp(tag.begin() + 4, tag.begin() + 8);
        if (keyFrame && i > 3 && resent < 3) {
            append(meta, timestamp);
            ++resent;
        } else if (keyFrame && resent == 3) {
            Bytes changed = meta;
            SetNumber(changed, "width", 320);
            append(changed, timestamp);
            ++resent;
        }
        append(tag, timestamp);
    }
    ASSERT_EQ(resent, 4);
    WriteFile(dir.file("resent.flv"), file);

    const auto findings = CheckFile(dir.file("resent.flv"));
    const auto count = [&](std::string_view code) {
        return std::count_if(findings.begin(), findings.end(),
                             [&](const auto& f) { return f.code == code; });
    };
    EXPECT_EQ(count("I712"), 1) << Describe(findings);
    EXPECT_TRUE(Has(findings, "I712", "onMetaData repeated unchanged 3 time(s), the first here"))
        << Describe(findings);
    EXPECT_EQ(count("W709"), 1) << Describe(findings);
    EXPECT_TRUE(Has(findings, "W709", "onMetaData again (number 5)")) << Describe(findings);
}

bool HaveGstreamerElements() {
    return std::system(
               "gst-inspect-1.0 audiotestsrc >/dev/null 2>&1 && "
               "gst-inspect-1.0 avenc_aac >/dev/null 2>&1 && "
               "gst-inspect-1.0 aacparse >/dev/null 2>&1 && "
               "gst-inspect-1.0 flvmux >/dev/null 2>&1") == 0;
}

// GStreamer's streamable flvmux writes its onMetaData again each time its parser's tags come
// (a bitrate), for players that join a live stream late: the repeats identical to the one
// before them are one counted finding, each one that changed is a W709 of its own.
TEST(StreamCheckFiles, GstreamerStreamableResendsAreOneCountedFinding) {
    if (!HaveGstreamerElements()) {
        GTEST_SKIP() << "GStreamer's tools, base, good and libav plugins are needed";
    }
    TempDir dir;
    const std::string line = "cd '" + dir.path().string() +
                             "' && gst-launch-1.0 -q -e audiotestsrc num-buffers=150 ! avenc_aac ! "
                             "aacparse ! flvmux streamable=true ! filesink location=live.flv";
    ASSERT_EQ(std::system(line.c_str()), 0) << line;

    std::size_t same = 0;
    std::size_t changed = 0;
    Bytes before;
    for (const Bytes& tag : SplitTags(ReadFile(dir.file("live.flv")))) {
        if (tag[0] != 18) continue;
        const Bytes body(tag.begin() + 11, tag.end() - 4);
        if (!before.empty()) ++(body == before ? same : changed);
        before = body;
    }
    ASSERT_GT(same, 2u);

    const auto findings = CheckFile(dir.file("live.flv"));
    const auto count = [&](std::string_view code) {
        return static_cast<std::size_t>(std::count_if(
            findings.begin(), findings.end(), [&](const auto& f) { return f.code == code; }));
    };
    EXPECT_EQ(count("I712"), 1u) << Describe(findings);
    EXPECT_TRUE(
        Has(findings, "I712", "onMetaData repeated unchanged " + std::to_string(same) + " time(s)"))
        << Describe(findings);
    EXPECT_EQ(count("W709"), changed) << Describe(findings);
}

// Enhanced RTMP video: [IsExHeader | FrameType | PacketType] then a FourCC, or a multitrack
// layout; audio: SoundFormat 9 with [AudioPacketType] and a FourCC.
Bytes ExVideo(std::uint8_t frameType, std::uint8_t packetType, const std::string& fourCc,
              const Bytes& body, std::uint32_t ts) {
    return VideoTag(static_cast<std::uint8_t>(0x80 | (frameType << 4) | packetType),
                    Concat({Text(fourCc), body}), ts);
}
Bytes ExAudio(std::uint8_t packetType, const std::string& fourCc, const Bytes& body,
              std::uint32_t ts) {
    return AudioTag(static_cast<std::uint8_t>(0x90 | packetType), Concat({Text(fourCc), body}), ts);
}

TEST(StreamCheckFiles, EnhancedRtmpIsNamedAndItsSequenceStartChecked) {
    TempDir dir;
    const Bytes hevcConfig = {1,  1,    0x60, 0,    0,    0,    0x90, 0, 0, 0,    0, 0,
                              93, 0xF0, 0,    0xFC, 0xFD, 0xF8, 0xF8, 0, 0, 0x0F, 0};
    const Bytes file = Concat({
        FileHeader(),
        ExVideo(1, 1, "hvc1", {0, 0, 0, 0, 0, 0, 2, 0x26, 1}, 0),  // a frame before the start
        ExVideo(1, 0, "hvc1", hevcConfig, 0),
        ExVideo(1, 1, "hvc1", {0, 0, 0, 0, 0, 0, 2, 0x26, 1}, 0),
        ExVideo(2, 3, "hvc1", {0, 0, 0, 2, 0x02, 1}, 40),  // CodedFramesX: no composition time
        ExAudio(0, "Opus", {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd'}, 0),
        ExAudio(1, "Opus", {0xFC, 0xFF}, 20),
        // Multitrack, many tracks of one codec: [layout | CodedFrames], FourCC, then
        // (track id, size, body) per track.
        VideoTag(0x80 | (2 << 4) | 6,
                 Concat({{(1 << 4) | 1}, Text("av01"), {0, 0, 0, 2, 0x12, 0}, {1, 0, 0, 1, 0x12}}),
                 80),
        ExVideo(2, 1, "xyz1", {}, 120),
    });
    WriteFile(dir.file("enhanced.flv"), file);
    const auto findings = CheckFile(dir.file("enhanced.flv"));
    EXPECT_TRUE(Has(findings, "I601", "Enhanced RTMP video: FourCC hvc1 (HEVC)"))
        << Describe(findings);
    EXPECT_TRUE(Has(findings, "I602", "Enhanced RTMP audio: FourCC Opus (Opus)"))
        << Describe(findings);
    EXPECT_TRUE(Has(findings, "I603", "Enhanced RTMP multitrack video: many tracks of one codec"))
        << Describe(findings);
    EXPECT_TRUE(Has(findings, "I601", "FourCC av01 (AV1)")) << Describe(findings);
    EXPECT_TRUE(Has(findings, "E604", "1 hvc1 frame before the first hvc1 sequence start"))
        << Describe(findings);
    // Both av01 tracks lack their sequence start.
    EXPECT_TRUE(Has(findings, "E604", "1 av01 frame before the first av01 sequence start"))
        << Describe(findings);
    EXPECT_TRUE(Has(findings, "W605", "FourCC 'xyz1' is unknown")) << Describe(findings);
    const auto first = std::find_if(findings.begin(), findings.end(),
                                    [](const auto& f) { return f.code == "E604"; });
    ASSERT_NE(first, findings.end());
    EXPECT_EQ(first->offset, 13);
    EXPECT_EQ(first->row, 0);
    for (const auto& f : findings) {
        EXPECT_TRUE(f.code == "I601" || f.code == "I602" || f.code == "I603" || f.code == "E604" ||
                    f.code == "W605")
            << Describe(findings);
    }

    // A FourCC cut by the tag's end.
    WriteFile(dir.file("cut.flv"), Concat({FileHeader(), VideoTag(0x90, Text("hv"), 0)}));
    EXPECT_TRUE(
        Has(CheckFile(dir.file("cut.flv")), "E606", "header cut short at byte 1 of DataSize 3"));
}

// The Enhanced twins of the AVC and AAC configuration checks, per FourCC.
TEST(StreamCheckFiles, EnhancedSequenceStartRepeatedAndChanged) {
    TempDir dir;
    const Bytes frame = {0, 0, 0, 0, 0, 0, 2, 0x26, 1};
    WriteFile(dir.file("starts.flv"),
              Concat({FileHeader(), ExVideo(1, 0, "hvc1", {1, 2, 3}, 0),
                      ExVideo(1, 1, "hvc1", frame, 0), ExVideo(1, 0, "hvc1", {1, 2, 3}, 40),
                      ExVideo(1, 0, "hvc1", {1, 2, 3}, 40), ExVideo(1, 1, "hvc1", frame, 40),
                      ExVideo(1, 0, "hvc1", {1, 2, 4}, 80), ExVideo(1, 1, "hvc1", frame, 80)}));
    const auto findings = CheckFile(dir.file("starts.flv"));
    EXPECT_TRUE(Has(findings, "I608", "hvc1 sequence start repeated unchanged 2 time(s)"))
        << Describe(findings);
    EXPECT_TRUE(Has(findings, "W607", "hvc1 sequence start of video track 0 changes mid-stream"))
        << Describe(findings);
}

TEST(AvcSps, PictureSizeWithAndWithoutCropping) {
    // Baseline 1280x720 (80 x 45 macroblocks, no cropping) and High 1920x1080 (68 macroblock
    // rows, frame_crop_bottom_offset 4 taking 8 lines off), with emulation prevention bytes.
    const Bytes sps720 = {0x67, 0x42, 0xC0, 0x1F, 0xDA, 0x01, 0x40, 0x16, 0xE8, 0x40, 0x00,
                          0x00, 0x03, 0x00, 0x40, 0x00, 0x00, 0x0C, 0x83, 0xC6, 0x0C, 0xA8};
    const Bytes sps1080 = {0x67, 0x64, 0x00, 0x28, 0xAC, 0xD9, 0x40, 0x78, 0x02,
                           0x27, 0xE5, 0xC0, 0x44, 0x00, 0x00, 0x03, 0x00, 0x04,
                           0x00, 0x00, 0x03, 0x00, 0xF0, 0x3C, 0x60, 0xC6, 0x58};
    auto size = [](const Bytes& sps) {
        return engine::ParseSpsPictureSize(sps.data(), sps.size());
    };
    EXPECT_EQ(size(sps720), (engine::SpsPictureSize{1280, 720}));
    EXPECT_EQ(size(sps1080), (engine::SpsPictureSize{1920, 1080}));
    EXPECT_FALSE(size({0x68, 0xCE, 0x3C, 0x80}).has_value());  // a PPS
    EXPECT_FALSE(size(Bytes(sps1080.begin(), sps1080.begin() + 8)).has_value());
}

}  // namespace
