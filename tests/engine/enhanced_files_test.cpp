// The stream check and the picture-size readers on Enhanced RTMP files that FFmpeg 8.1's flv
// muxer wrote (tests/fixtures/enhanced, made by make_enhanced.mjs there): HEVC, AV1 and VP9
// video, Opus and FLAC audio, a second video or audio track, a shifted start, a picture size
// that changes. TAGORA_ENHANCED_FIXTURES names another folder of the same files, as the
// generator writes them anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>

#include "engine/check/stream_check.h"
#include "engine/enhanced_picture_size.h"
#include "engine_test_support.h"

using namespace flvtest;

namespace {

std::string Fixture(const std::string& name) {
    const char* folder = std::getenv("TAGORA_ENHANCED_FIXTURES");
    return std::string(folder != nullptr && *folder != 0 ? folder : TAGORA_ENHANCED_FIXTURES) +
           "/" + name;
}

std::vector<engine::CheckFinding> Check(const std::string& path) {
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

struct Expected {
    std::string code;
    std::string part;
};

TEST(EnhancedFiles, FilesOfFfmpegsMuxerShowOnlyWhatIsInThem) {
    // What each file holds besides the I6xx names of its codecs. Clean files: onMetaData
    // describes track 0 (rates, frame rate, picture size), the keyframes index points to the
    // colour-information tag before each key frame, FLAC ends with its final STREAMINFO and an
    // empty coded-frames tag. The shifted file's duration is its span.
    const struct {
        const char* file;
        std::vector<Expected> expected;
    } cases[] = {
        {"hevc_aac.flv", {}},
        {"av1_opus.flv", {}},
        {"vp9_flac.flv", {}},
        {"hevc_avc1_tracks.flv", {}},
        {"aac_opus_tracks.flv", {}},
        {"aac_aac_tracks.flv", {}},
        {"hevc_aac_shifted.flv",
         {{"W303", "first video timestamp is 16799861 ms, far from 0"},
          {"W303", "first audio timestamp is 16799920 ms, far from 0"}}},
        {"hevc_resized.flv",
         {{"W607",
           "hvc1 sequence start of video track 0 changes mid-stream: picture 160x90 to "
           "128x72"}}},
        {"av1_resized.flv",
         {{"W607",
           "av01 sequence start of video track 0 changes mid-stream: picture 160x90 to "
           "128x72"}}},
    };
    for (const auto& c : cases) {
        const auto findings = Check(Fixture(c.file));
        std::size_t shown = 0;
        for (const auto& f : findings) shown += f.level != engine::CheckLevel::Info ? 1 : 0;
        EXPECT_EQ(shown, c.expected.size()) << c.file << "\n" << Describe(findings);
        for (const auto& e : c.expected) {
            EXPECT_TRUE(Has(findings, e.code, e.part)) << c.file << "\n" << Describe(findings);
        }
    }
    // The layouts are there: FLAC's last tag is an empty CodedFrames after a SequenceStart.
    engine::FlvParser parser;
    RecordingListener flac;
    parser.ParseFLVFile(Fixture("vp9_flac.flv"), {}, flac);
    ASSERT_GE(flac.tags.size(), 3u);
    EXPECT_EQ(flac.tags.back(), (TagReport{8, 5, 1000, 0, 0x91, "fLaC"}));
    EXPECT_EQ(flac.tags[flac.tags.size() - 3].firstByte, 0x90);
    const auto tracks = Check(Fixture("hevc_avc1_tracks.flv"));
    EXPECT_TRUE(Has(tracks, "I603", "multitrack video: one track")) << Describe(tracks);
    EXPECT_TRUE(Has(tracks, "I601", "FourCC avc1 (H.264/AVC)")) << Describe(tracks);
}

// Replaces the AMF number after `key` in the file's bytes.
void SetNumber(Bytes& file, const std::string& key, double value) {
    const auto at = std::search(file.begin(), file.end(), key.begin(), key.end());
    ASSERT_NE(at, file.end()) << key;
    const Bytes number = amf::Number(value);
    std::copy(number.begin(), number.end(), at + static_cast<std::ptrdiff_t>(key.size()));
}

TEST(EnhancedFiles, OnMetaDataIsComparedWithTheDefaultTrack) {
    const struct {
        const char* file;
        const char* key;
        double value;
        Expected expected;
    } cases[] = {
        {"hevc_aac.flv", "width", 320, {"W702", "onMetaData says 320x90, the HEVC SPS 160x90"}},
        {"av1_opus.flv",
         "height",
         100,
         {"W702", "onMetaData says 160x100, the AV1 sequence header 160x90"}},
        {"vp9_flac.flv",
         "width",
         320,
         {"W702", "onMetaData says 320x90, the first VP9 key frame 160x90"}},
        // Track 1 is 128x72 H.264: the size, the frame rate are those of track 0.
        {"hevc_avc1_tracks.flv",
         "width",
         128,
         {"W702", "onMetaData says 128x90, the HEVC SPS 160x90"}},
        {"hevc_avc1_tracks.flv",
         "framerate",
         50,
         {"W703", "onMetaData framerate is 50, the video tags show 25 frames per second"}},
        // Each of the two audio tracks is about 130 kbit/s.
        {"aac_opus_tracks.flv", "audiodatarate", 300, {"W705", "audiodatarate is 300 kbit/s"}},
        {"aac_aac_tracks.flv", "audiodatarate", 50, {"W705", "audiodatarate is 50 kbit/s"}},
        {"hevc_aac_shifted.flv",
         "duration",
         20,
         {"W701",
          "onMetaData duration is 20 s, the timestamps span 1.061 s, from 16799.861 to "
          "16800.922 s"}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        Bytes file = ReadFile(Fixture(c.file));
        SetNumber(file, c.key, c.value);
        WriteFile(dir.file("changed.flv"), file);
        const auto findings = Check(dir.file("changed.flv"));
        EXPECT_TRUE(Has(findings, c.expected.code, c.expected.part))
            << c.file << " " << c.key << "\n"
            << Describe(findings);
    }
}

// The data of the first video tag of `file` whose first bytes are `lead`, from byte `skip` on.
std::vector<std::uint8_t> VideoData(const std::string& file, const Bytes& lead, std::size_t skip) {
    const Bytes bytes = ReadFile(Fixture(file));
    for (std::size_t at = 13; at + 11 <= bytes.size();) {
        const std::size_t size =
            (std::size_t{bytes[at + 1]} << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
        const auto data = bytes.begin() + static_cast<std::ptrdiff_t>(at + 11);
        if (bytes[at] == 9 && size >= skip && at + 11 + size <= bytes.size() &&
            std::equal(lead.begin(), lead.end(), data)) {
            return {data + static_cast<std::ptrdiff_t>(skip),
                    data + static_cast<std::ptrdiff_t>(size)};
        }
        at += 11 + size + 4;
    }
    ADD_FAILURE() << "no such tag in " << file;
    return {};
}

Bytes Lead(std::uint8_t first, const std::string& fourCc) {
    return Concat({{first}, Text(fourCc)});
}

TEST(EnhancedPictureSize, SequenceStartsAndKeyFramesOfRealFiles) {
    using engine::KeyFramePictureSize;
    using engine::SequenceStartPictureSize;
    using engine::SpsPictureSize;
    const struct {
        const char* fourCc;
        bool keyFrame;
        std::vector<std::uint8_t> body;
        SpsPictureSize size;
    } cases[] = {
        {"hvc1", false, VideoData("hevc_aac.flv", Lead(0x90, "hvc1"), 5), {160, 90}},
        {"av01", false, VideoData("av1_opus.flv", Lead(0x90, "av01"), 5), {160, 90}},
        // Multitrack, one track: layout byte, FourCC, track id 1.
        {"avc1",
         false,
         VideoData("hevc_avc1_tracks.flv", Concat({{0x96, 0x00}, Text("avc1"), {1}}), 7),
         {128, 72}},
        {"vp09", true, VideoData("vp9_flac.flv", Lead(0x91, "vp09"), 5), {160, 90}},
    };
    for (const auto& c : cases) {
        const std::span<const std::uint8_t> body(c.body);
        const auto read = c.keyFrame ? KeyFramePictureSize(c.fourCc, body)
                                     : SequenceStartPictureSize(c.fourCc, body);
        EXPECT_EQ(read, std::optional<SpsPictureSize>(c.size)) << c.fourCc;
        // The other reader, another FourCC: nothing.
        EXPECT_FALSE((c.keyFrame ? SequenceStartPictureSize(c.fourCc, body)
                                 : KeyFramePictureSize(c.fourCc, body))
                         .has_value())
            << c.fourCc;
        EXPECT_FALSE(SequenceStartPictureSize("xyz1", body).has_value());
        // Cut anywhere before the size's last bit, a record gives nothing, and never reads
        // past its end (the sanitizers watch).
        std::set<bool> cutResults;
        for (std::size_t size = 0; size < 8 && size < body.size(); ++size) {
            cutResults.insert(
                c.keyFrame ? KeyFramePictureSize(c.fourCc, body.first(size)).has_value()
                           : SequenceStartPictureSize(c.fourCc, body.first(size)).has_value());
        }
        EXPECT_EQ(cutResults, std::set<bool>{false}) << c.fourCc;
        for (std::size_t size = 8; size < body.size(); ++size) {
            (void)(c.keyFrame ? KeyFramePictureSize(c.fourCc, body.first(size))
                              : SequenceStartPictureSize(c.fourCc, body.first(size)));
        }
    }
    // VP9's record holds no size; a VP9 inter frame gives none either.
    EXPECT_FALSE(SequenceStartPictureSize("vp09", VideoData("vp9_flac.flv", Lead(0x90, "vp09"), 5))
                     .has_value());
    EXPECT_FALSE(
        KeyFramePictureSize("vp09", VideoData("vp9_flac.flv", Lead(0xA1, "vp09"), 5)).has_value());
}

// A multitrack layout of many tracks gives each track its own size: track 0's rate counts its
// own bytes, not the tag's.
TEST(EnhancedFiles, DataRateOfTrackZeroInTagsOfManyTracks) {
    auto file = [](double claimed) {
        Bytes tags = ScriptTag(amf::OnMetaData({{"videodatarate", amf::Number(claimed)}}));
        // [key frame | Multitrack], [many tracks of one codec | CodedFrames], FourCC, then
        // track 0 of 100 bytes and track 1 of 1000 bytes; 26 tags over one second.
        for (std::uint32_t i = 0; i <= 25; ++i) {
            tags = Concat({tags, VideoTag(0x96,
                                          Concat({{0x11},
                                                  Text("av01"),
                                                  {0, 0, 0, 100},
                                                  Bytes(100, 0),
                                                  {1, 0, 0x03, 0xE8},
                                                  Bytes(1000, 0)}),
                                          i * 40)});
        }
        return Concat({FileHeader(), tags});
    };
    TempDir dir;
    const struct {
        double claimed;
        bool found;
    } cases[] = {{20, false}, {230, true}};
    for (const auto& c : cases) {
        WriteFile(dir.file("tracks.flv"), file(c.claimed));
        const auto findings = Check(dir.file("tracks.flv"));
        EXPECT_EQ(Has(findings, "W704", "the video tags show 21 kbit/s"), c.found)
            << c.claimed << "\n"
            << Describe(findings);
    }
}

// A second sequence start of a video track: the fields that changed, or the bytes; the same
// record again is nothing.
TEST(EnhancedFiles, ChangedSequenceStartNamesWhatChanged) {
    const Bytes hevc = VideoData("hevc_aac.flv", Lead(0x90, "hvc1"), 5);
    Bytes hevcMain10 = hevc;
    hevcMain10[1] = static_cast<std::uint8_t>((hevcMain10[1] & 0xE0) | 2);  // profile
    hevcMain10[12] = static_cast<std::uint8_t>(hevcMain10[12] + 3);         // level
    const Bytes av1 = VideoData("av1_opus.flv", Lead(0x90, "av01"), 5);
    Bytes av1Level = av1;
    av1Level[1] = static_cast<std::uint8_t>(av1Level[1] + 1);
    auto video = [](const std::string& fourCc, const Bytes& body) {
        return VideoTag(0x90, Concat({Text(fourCc), body}), 0);
    };
    const struct {
        const char* name;
        Bytes first, second;
        std::string expected;  // empty: no W607
    } cases[] = {
        {"hevc profile and level", video("hvc1", hevc), video("hvc1", hevcMain10),
         "hvc1 sequence start of video track 0 changes mid-stream: profile 1 to 2, level " +
             std::to_string(hevc[12]) + " to " + std::to_string(hevc[12] + 3)},
        {"av1 level", video("av01", av1), video("av01", av1Level),
         "av01 sequence start of video track 0 changes mid-stream: level " +
             std::to_string(av1[1] & 0x1F) + " to " + std::to_string((av1[1] & 0x1F) + 1)},
        {"hevc again", video("hvc1", hevc), video("hvc1", hevc), ""},
    };
    TempDir dir;
    for (const auto& c : cases) {
        WriteFile(dir.file("twice.flv"), Concat({FileHeader(), c.first, c.second}));
        const auto findings = Check(dir.file("twice.flv"));
        if (c.expected.empty()) {
            EXPECT_FALSE(Has(findings, "W607", "")) << c.name << "\n" << Describe(findings);
        } else {
            EXPECT_TRUE(Has(findings, "W607", c.expected)) << c.name << "\n" << Describe(findings);
        }
    }
}

}  // namespace
