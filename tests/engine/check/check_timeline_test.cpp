// The check's findings over media time on files ffmpeg wrote: a drift between the streams that
// lasts (W305) and a GOP far longer than the stream's cadence (W306); and neither on clean files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/check/stream_check.h"
#include "engine_test_support.h"

using namespace flvtest;

namespace {

struct FileTag {
    std::uint8_t type;
    std::uint32_t timestamp;
    Bytes data;
};

std::vector<FileTag> Tags(const Bytes& file) {
    std::vector<FileTag> tags;
    for (std::size_t at = 13; at + 11 <= file.size();) {
        const std::uint8_t* h = file.data() + at;
        const std::uint32_t size = (h[1] << 16) | (h[2] << 8) | h[3];
        const std::uint32_t ts = (std::uint32_t{h[7]} << 24) | (h[4] << 16) | (h[5] << 8) | h[6];
        tags.push_back({h[0], ts, Bytes(h + 11, h + 11 + size)});
        at += 11 + size + 4;
    }
    return tags;
}

std::vector<engine::CheckFinding> Check(const std::string& path) {
    engine::FlvParser parser;
    engine::StreamCheck check;
    RecordingListener listener;
    parser.ParseFLVFile(path, {}, listener, &check);
    return check.findings();
}

std::vector<std::string> Codes(const std::vector<engine::CheckFinding>& findings) {
    std::vector<std::string> codes;
    for (const auto& f : findings) codes.emplace_back(f.code);
    return codes;
}

// The file with its audio tags written early by up to `lead` ms: the lead rises from 0 at
// `from`, holds from `from` + 4 s to `until`, and falls back to 0 4 s later, slowly enough that
// each stream keeps its own order.
Bytes AudioAhead(const Bytes& made, double lead, double from, double until) {
    std::vector<FileTag> tags = Tags(made);
    const auto shift = [&](double t) {
        if (t <= from || t >= until + 4000) return 0.0;
        if (t < from + 4000) return lead * (t - from) / 4000;
        if (t <= until) return lead;
        return lead * (until + 4000 - t) / 4000;
    };
    const auto key = [&](const FileTag& t) {
        return t.type == 8 ? t.timestamp - shift(t.timestamp) : double(t.timestamp);
    };
    std::stable_sort(tags.begin() + 1, tags.end(),
                     [&](const FileTag& a, const FileTag& b) { return key(a) < key(b); });
    Bytes file = FileHeader();
    for (const FileTag& t : tags) file = Concat({file, Tag(t.type, t.data, t.timestamp)});
    return file;
}

class CheckTimelineFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
    }
    void Ffmpeg(const std::string& arguments) {
        const std::string line =
            "cd '" + dir.path().string() +
            "' && ffmpeg -v error -y -f lavfi -i "
            "testsrc2=size=160x120:rate=25 -f lavfi -i sine=sample_rate=44100 " +
            arguments;
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
    }
    TempDir dir;
};

TEST_F(CheckTimelineFiles, CleanFilesHaveNeither) {
    Ffmpeg("-t 30 -c:v libx264 -g 50 -c:a aac -f flv plain.flv");
    Ffmpeg("-t 30 -c:v libx264 -bf 3 -c:a aac -f flv long_gops.flv");
    Ffmpeg("-t 30 -c:v flv1 -g 30 -c:a libmp3lame -f flv h263.flv");
    for (const char* name : {"plain.flv", "long_gops.flv", "h263.flv"}) {
        const std::vector<std::string> codes = Codes(Check(dir.file(name)));
        EXPECT_EQ(std::count(codes.begin(), codes.end(), "W305"), 0) << name;
        EXPECT_EQ(std::count(codes.begin(), codes.end(), "W306"), 0) << name;
    }
}

// Key frames every 2 s but none at 8 s: one GOP of 4 s.
TEST_F(CheckTimelineFiles, AMissingKeyFrameMakesOneLongGop) {
    Ffmpeg(
        "-t 20 -c:v libx264 -g 1000 -sc_threshold 0 -force_key_frames "
        "0,2,4,6,10,12,14,16,18 -c:a aac -f flv gop.flv");
    const std::vector<engine::CheckFinding> findings = Check(dir.file("gop.flv"));
    const auto gop = std::find_if(findings.begin(), findings.end(),
                                  [](const auto& f) { return f.code == "W306"; });
    ASSERT_NE(gop, findings.end());
    EXPECT_EQ(gop->message,
              "GOP of 4000 ms (100 frames) from the key frame at 6000 ms; the stream's key frames "
              "come every 2000 ms");
    EXPECT_GT(gop->row, 0);
    EXPECT_EQ(Codes(findings), std::vector<std::string>{"W306"});
}

// The audio written up to 2.5 s early in the file for some 10 s, as a relay that runs one
// stream ahead leaves it: W304 where they come apart, W305 for how long they stay so.
TEST_F(CheckTimelineFiles, AudioAheadInTheFileForSecondsIsALastingDrift) {
    Ffmpeg("-t 20 -c:v libx264 -g 50 -c:a aac -f flv made.flv");
    WriteFile(dir.file("ahead.flv"), AudioAhead(ReadFile(dir.file("made.flv")), 2500, 2000, 10000));
    const std::vector<engine::CheckFinding> findings = Check(dir.file("ahead.flv"));
    std::vector<std::string> codes = Codes(findings);
    // W304 once each time the streams cross the threshold, which they may do more than once
    // while the lead rises and falls; one drift that lasts all the while.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "W305"), 1);
    std::erase(codes, "W304");
    EXPECT_EQ(codes, std::vector<std::string>{"W305"});
    const auto lasting = std::find_if(findings.begin(), findings.end(),
                                      [](const auto& f) { return f.code == "W305"; });
    ASSERT_NE(lasting, findings.end());
    // At the first W304, where the streams came apart.
    EXPECT_EQ(lasting->offset, findings.front().offset);
    EXPECT_EQ(findings.front().code, "W304");
    EXPECT_NE(lasting->message.find("audio and video stay more than 1000 ms apart for "),
              std::string::npos)
        << lasting->message;
    EXPECT_NE(lasting->message.find("audio ahead"), std::string::npos) << lasting->message;
}

// The streams apart for less than 5 s of media time: W304's alone.
TEST_F(CheckTimelineFiles, AShortDriftIsNoLastingOne) {
    Ffmpeg("-t 20 -c:v libx264 -g 50 -c:a aac -f flv made.flv");
    WriteFile(dir.file("short.flv"), AudioAhead(ReadFile(dir.file("made.flv")), 1500, 2000, 2000));
    std::vector<std::string> codes = Codes(Check(dir.file("short.flv")));
    EXPECT_GE(std::count(codes.begin(), codes.end(), "W304"), 1);
    std::erase(codes, "W304");
    EXPECT_TRUE(codes.empty());
}

}  // namespace
