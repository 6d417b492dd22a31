// Files made by ffmpeg during the test, checked against ffmpeg's own reading of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine_test_support.h"

using namespace flvtest;
using engine::FlvParser;

namespace {

// The shell's exit status is 0 just when both programs are found, since the second lookup runs
// only after the first succeeds.
bool HaveFfmpeg() {
    return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") ==
           0;
}

// Runs a fixed command line in `dir`; paths in it are the test's own.
void RunIn(const TempDir& dir, const std::string& command) {
    // Changing the directory first lets commands use bare file names, and the && keeps the command
    // from running elsewhere if cd fails.
    std::string line = "cd '" + dir.path().string() + "' && " + command;
    // ASSERT_EQ returns from the function it stands in, which therefore has to return void.
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
}

// Lines come back without their newline; a file that can't be opened gives an empty list.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What both readers must agree on for a packet: its kind, its time and the file offset where its
// tag begins.
struct Packet {
    std::string type;
    std::int64_t pts;
    std::int64_t pos;
    bool operator==(const Packet&) const = default;
};

void PrintTo(const Packet& p, std::ostream* os) {
    *os << p.type << "@" << p.pos << " pts " << p.pts;
}

// ffprobe's packets: one per audio or video tag that carries media; sequence headers, the AVC
// end of sequence and script tags have none.
std::vector<Packet> ProbePackets(const TempDir& dir, const std::string& file) {
    // p=0 leaves out the section name, so the kind of stream is the first column.
    RunIn(dir, "ffprobe -v error -show_entries packet=codec_type,pts,dts,pos -of csv=p=0 " + file +
                   " > packets.csv");
    std::vector<Packet> packets;
    for (const std::string& line : Lines(dir.file("packets.csv"))) {
        std::stringstream fields(line);
        std::string type, pts, dts, pos;
        std::getline(fields, type, ',');
        std::getline(fields, pts, ',');
        // The dts column is read to step over it and is not compared.
        std::getline(fields, dts, ',');
        std::getline(fields, pos, ',');
        packets.push_back({type, std::stoll(pts), std::stoll(pos)});
    }
    return packets;
}

// The same list from the engine's reports and segments.
std::vector<Packet> EnginePackets(const FlvParser& parser, const RecordingListener& listener,
                                  const Bytes& file) {
    std::vector<Packet> packets;
    for (std::size_t row = 0; row < listener.tags.size(); ++row) {
        const TagReport& tag = listener.tags[row];
        // The segment list has one entry ahead of the tags, so tag 0 belongs to segment 1.
        const engine::FlvSegPos& segment = parser.segments()[row + 1];
        // Skips the 11-byte tag header: data[0] is the flags byte and data[1] the packet type of
        // AAC and AVC tags.
        const std::uint8_t* data = file.data() + segment.beginPos + 11;
        // Sound format 10 is AAC, where packet type 0 is the sequence header. Codec 7 is AVC,
        // where just type 1 holds a picture: 0 is the header, 2 the end of sequence. Other codecs
        // have no such byte, so data[1] is not looked at for them.
        bool noFrame = (tag.tagType == 8 && (tag.firstByte >> 4) == 10 && data[1] == 0) ||
                       (tag.tagType == 9 && (tag.firstByte & 0x0F) == 7 && data[1] != 1);
        if (tag.tagType == 18 || noFrame) continue;
        // The tag's time stands in for the pts. This holds for streams without B-frames, where no
        // composition offset is added.
        packets.push_back({tag.tagType == 8 ? "audio" : "video", tag.timestamp, segment.beginPos});
    }
    return packets;
}

// Decodes the input and returns one hash per decoded frame.
std::vector<std::string> FrameHashes(const TempDir& dir, const std::string& input,
                                     const std::string& out) {
    RunIn(dir, "ffmpeg -v error " + input + " -f framemd5 -y " + out);
    std::vector<std::string> hashes;
    for (const std::string& line : Lines(dir.file(out))) {
        if (line.empty() || line[0] == '#') continue;
        // Keeps the last column, the hash. The columns before it hold timestamps, which may differ
        // between an FLV file and a bare H.264 stream of the same pictures.
        hashes.push_back(line.substr(line.rfind(',') + 1));
    }
    return hashes;
}

class FfmpegFilesTest : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running, so a machine without the tools reports a
    // skip and not a failure.
    void SetUp() override {
        if (!HaveFfmpeg())
            GTEST_SKIP()
                << "ffmpeg/ffprobe not installed: scripts/install-deps.sh test installs them";
    }
    TempDir dir;
    FlvParser parser;
};

// 25 frames a second for 3 seconds gives the 75 video frames the tests expect; change the two
// together.
const char* kSources =
    "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 -t "
    "3";

TEST_F(FfmpegFilesTest, H264AndAacAgreeWithFfmpeg) {
    // -bf 0 turns B-frames off, which EnginePackets needs to compare tag times with pts.
    RunIn(dir,
          std::string("ffmpeg -v error ") + kSources +
              " -c:v libx264 -bf 0 -g 20 -pix_fmt yuv420p -c:a aac -b:a 64k -f flv -y movie.flv");
    RecordingListener listener;
    parser.ParseFLVFile(dir.file("movie.flv"), {.outputVideo = true, .outputAudio = true},
                        listener);
    EXPECT_EQ(listener.messages, std::vector<std::string>{"Finish!"});
    Bytes file = ReadFile(dir.file("movie.flv"));
    // endPos is the offset of a segment's last byte, so the final one plus 1 is the file size.
    EXPECT_EQ(parser.segments().back().endPos + 1, static_cast<std::int64_t>(file.size()));

    std::vector<Packet> probed = ProbePackets(dir, "movie.flv");
    // There are 75 video packets, so more than 100 also shows that audio was read.
    ASSERT_GT(probed.size(), 100u);
    EXPECT_EQ(EnginePackets(parser, listener, file), probed);
    EXPECT_EQ(parser.state().avcProfile, 100);  // libx264's default for yuv420p: High
    engine::FlvMetaData meta;
    parser.GetMetaData(meta);
    EXPECT_EQ(meta.width, 160);
    EXPECT_EQ(meta.height, 120);
    EXPECT_EQ(meta.videocodecid, 7);
    EXPECT_EQ(meta.audiocodecid, 10);

    // Decoding the FLV and the extracted movie.264 must give the same pictures, which proves the
    // side file complete without comparing its bytes.
    std::vector<std::string> flvFrames = FrameHashes(dir, "-i movie.flv -map 0:v", "flv.md5");
    std::vector<std::string> annexBFrames = FrameHashes(dir, "-f h264 -i movie.264", "h264.md5");
    EXPECT_EQ(flvFrames.size(), 75u);
    EXPECT_EQ(annexBFrames, flvFrames);

    // Copying into the data format writes the AAC frames as stored in the tags, with no header
    // added, and movie.pcm must match that byte for byte.
    RunIn(dir, "ffmpeg -v error -i movie.flv -map 0:a -c:a copy -f data -y aac.raw");
    Bytes expectedAac = ReadFile(dir.file("aac.raw"));
    // Without this, two empty files would pass as equal.
    ASSERT_FALSE(expectedAac.empty());
    // Compared inside EXPECT_TRUE so that a failure doesn't print both files.
    EXPECT_TRUE(ReadFile(dir.file("movie.pcm")) == expectedAac);
}

// The same packet check for codecs without a packet type byte: here EnginePackets leaves out
// nothing but script tags.
TEST_F(FfmpegFilesTest, SorensonAndMp3AgreeWithFfmpeg) {
    RunIn(dir, std::string("ffmpeg -v error ") + kSources +
                   " -c:v flv1 -c:a libmp3lame -ar 44100 -f flv -y old.flv");
    RecordingListener listener;
    parser.ParseFLVFile(dir.file("old.flv"), {.outputVideo = true, .outputAudio = true}, listener);
    Bytes file = ReadFile(dir.file("old.flv"));
    std::vector<Packet> probed = ProbePackets(dir, "old.flv");
    ASSERT_GT(probed.size(), 100u);
    EXPECT_EQ(EnginePackets(parser, listener, file), probed);
    EXPECT_EQ(parser.state().lastVideoCodecId, 2);
    // Neither side file has anything to hold: no AVC, no AAC.
    EXPECT_TRUE(ReadFile(dir.file("old.264")).empty());
    EXPECT_TRUE(ReadFile(dir.file("old.pcm")).empty());
    std::uint64_t video = 0, audio = 0;
    parser.GetTagCounts(video, audio);
    // Again 25 frames times 3 seconds. The timestamp lists below must have one entry per counted
    // tag.
    EXPECT_EQ(video, 75u);
    EXPECT_EQ(parser.state().videoTimestamps.size(), 75u);
    EXPECT_EQ(parser.state().audioTimestamps.size(), audio);
}

}  // namespace
