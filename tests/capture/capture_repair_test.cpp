// The repair of what rtmpdump records from nginx's RTMP module: a live recording has no
// keyframes index; the copy has one that points at its key frames, and ffmpeg seeks by it.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

#include "engine/check/stream_check.h"
#include "engine/flv_parser.h"
#include "repair/repair.h"
#include "rtmp_server.h"
#include "test_process.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector, because the iterator is at its end from the
// start. Callers notice it by a size or an index they require.
Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Reads `width` bytes, at most 4, with the highest byte first: 00 07 D0 read with width 3 gives
// 2000. Since at() checks the range, a position past the end throws and fails the test instead of
// reading foreign memory.
std::uint32_t BE(const Bytes& b, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
    return v;
}

// The numbers of the strict array that follows `name` in onMetaData.
std::vector<double> NumberArray(const Bytes& file, const std::string& key) {
    // The key as AMF0 writes a property name: its 16-bit length first.
    const std::string name = std::string(1, '\0') + static_cast<char>(key.size()) + key;
    // With its length in front, "times" is searched as 00 05 and then the five letters, so a
    // longer name that merely ends in the same letters does not match. The high length byte is
    // fixed at zero, which limits keys to 255 bytes.
    const auto at = std::search(file.begin(), file.end(), name.begin(), name.end());
    std::vector<double> values;
    // 0x0A is AMF0's marker for a strict array. A missing key and a value of another type both
    // give an empty result, which the test uses as "no index".
    if (at == file.end() || *(at + static_cast<std::ptrdiff_t>(name.size())) != 0x0A) return values;
    std::size_t pos = static_cast<std::size_t>(at - file.begin()) + name.size() + 1;
    const std::uint32_t count = BE(file, pos, 4);
    pos += 4;
    // Each element takes 9 bytes, a type marker and an 8-byte double, so the values start at pos +
    // 1. The marker itself is not compared.
    for (std::uint32_t i = 0; i < count; ++i, pos += 9) {
        // BE holds 32 bits, so the double is put together from two halves and its bits are then
        // copied: 0x4008000000000000 becomes 3.0.
        std::uint64_t raw = (std::uint64_t{BE(file, pos + 1, 4)} << 32) | BE(file, pos + 5, 4);
        double value = 0;
        std::memcpy(&value, &raw, 8);
        values.push_back(value);
    }
    return values;
}

TEST(CaptureRepair, RtmpdumpRecordingGetsAKeyframesIndexFfmpegSeeksBy) {
    capturetest::TempFolder folder;
    capturetest::LiveStream live(folder.path());
    if (live.skipReason()) GTEST_SKIP() << *live.skipReason();
    ASSERT_TRUE(live.ready()) << live.failure();
    const std::filesystem::path recording = folder.path() / "live.flv";
    capturetest::TestProcess rtmpdump("rtmpdump",
                                      {"-q", "-v", "-r", live.url(), "-o", recording.string()},
                                      folder.path() / "rtmpdump");
    // About four seconds of the stream, then the end a user asks for (^C).
    capturetest::WaitUntil(30s, [&] {
        // The error_code overload does not throw while rtmpdump has yet to create the file. On
        // failure it returns the largest value, which is also above 150000, so !error has to be
        // tested as well.
        std::error_code error;
        return std::filesystem::file_size(recording, error) > 150000 && !error;
    });
    ASSERT_TRUE(rtmpdump.Stop(SIGINT, 5s).has_value()) << rtmpdump.err();
    // The result of the wait above is not tested, so a slow stream gets this far with a shorter
    // recording; this lower limit decides whether there is enough to repair.
    ASSERT_GT(std::filesystem::file_size(recording), 10000u) << rtmpdump.err();
    // The recording must lack the index to begin with, otherwise finding one in the copy would say
    // nothing about the repair.
    EXPECT_TRUE(NumberArray(ReadBytes(recording), "filepositions").empty());

    const std::filesystem::path out = folder.path() / "repaired.flv";
    const repair::RepairResult result = repair::RepairFLVFile(recording.string(), out.string(), {});
    ASSERT_TRUE(result.written) << result.error;

    const Bytes file = ReadBytes(out);
    const std::vector<double> positions = NumberArray(file, "filepositions");
    const std::vector<double> times = NumberArray(file, "times");
    ASSERT_GE(positions.size(), 3u);
    ASSERT_EQ(positions.size(), times.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const auto at = static_cast<std::size_t>(positions[i]);
        // The reads below reach at + 12 at most and use an unchecked [], so this has to be an
        // ASSERT that ends the test.
        ASSERT_LT(at + 16, file.size());
        EXPECT_EQ(file[at], 9) << "entry " << i << " at " << at;  // a video tag
        // An FLV tag header is 11 bytes long, so at + 11 is the first byte of the tag's body.
        EXPECT_EQ(file[at + 11], 0x17) << "entry " << i;          // key frame, AVC
        EXPECT_EQ(file[at + 12], 1) << "entry " << i;             // NAL units
        // FLV stores the low 24 bits of the timestamp first and the top 8 bits in the byte after
        // them. Bytes 00 07 D0 00 mean 2000 ms, for which the index must say 2.0 seconds.
        const std::uint32_t ts = BE(file, at + 4, 3) | (std::uint32_t{file[at + 7]} << 24);
        EXPECT_DOUBLE_EQ(times[i], ts / 1000.0) << "entry " << i;
    }
    engine::FlvParser parser;
    engine::StreamCheck check;
    // Only the counts gathered in `check` matter here, so the listener ignores what it is handed.
    struct Quiet : engine::TagListener {
        bool OnFlvTag(int, int, std::uint32_t, int, std::uint8_t, std::string_view) override {
            return false;
        }
        void OnFlvMessage(std::string_view) override {}
    } quiet;
    parser.ParseFLVFile(out.string(), {}, quiet, &check);
    EXPECT_EQ(check.errorCount(), 0u);
    EXPECT_EQ(check.warningCount(), 0u);

    // Seeking to the middle decodes from the key frame before it.
    const std::string middle = std::to_string(times[times.size() / 2] + 0.5);
    // With -ss before -i, ffmpeg seeks in the input instead of decoding up to the point. For times
    // 0, 2 and 4 the target is 2.5, between two key frames. The level "error" keeps stderr empty
    // unless something goes wrong, which is what the check for an empty text relies on.
    capturetest::TestProcess seek("ffmpeg",
                                  {"-nostdin", "-v", "error", "-ss", middle, "-i", out.string(),
                                   "-frames:v", "5", "-f", "framemd5", "-"},
                                  folder.path() / "seek");
    ASSERT_EQ(seek.WaitFor(30s), std::optional<int>(0)) << seek.err();
    EXPECT_EQ(seek.err(), "");
    std::size_t frames = 0;
    for (const std::string& line : capturetest::Lines(seek.out())) {
        // framemd5 starts its header lines with # and each frame's line with the stream number, so
        // this counts the frames of stream 0.
        if (line.rfind("0,", 0) == 0) ++frames;
    }
    EXPECT_EQ(frames, 5u) << seek.out();
}

// A publisher that goes and comes back while rtmpdump records: the second push's timestamps
// begin anew. Both streams are shifted by the same amount, so that the second push's audio
// and video stay as far apart as the publisher sent them.
TEST(CaptureRepair, ARepublishShiftsAudioAndVideoAlike) {
    capturetest::TempFolder folder;
    capturetest::LiveStream live(folder.path());
    if (live.skipReason()) GTEST_SKIP() << *live.skipReason();
    ASSERT_TRUE(live.ready()) << live.failure();
    const std::filesystem::path recording = folder.path() / "live.flv";
    capturetest::TestProcess rtmpdump("rtmpdump",
                                      {"-q", "-v", "-r", live.url(), "-o", recording.string()},
                                      folder.path() / "rtmpdump");
    auto grown = [&](std::uintmax_t size) {
        return capturetest::WaitUntil(30s, [&] {
            std::error_code error;
            return std::filesystem::file_size(recording, error) > size && !error;
        });
    };
    ASSERT_TRUE(grown(100000)) << rtmpdump.err();
    live.pusher()->process().Stop(SIGTERM, 2s);
    const std::uintmax_t before = std::filesystem::file_size(recording);
    capturetest::StreamPusher again(live.url(), folder.path() / "ffmpeg-again");
    ASSERT_TRUE(grown(before + 100000)) << rtmpdump.err() << again.process().err();
    ASSERT_TRUE(rtmpdump.Stop(SIGINT, 5s).has_value()) << rtmpdump.err();

    const std::filesystem::path out = folder.path() / "repaired.flv";
    const repair::RepairResult result = repair::RepairFLVFile(recording.string(), out.string(), {});
    ASSERT_TRUE(result.written) << result.error;
    std::string changes;
    std::vector<long long> shifts;
    const std::regex shifted("shifted by (-?[0-9]+) ms");
    for (const auto& change : result.changes) {
        changes += std::string(change.code) + " @" + std::to_string(change.offset) + ": " +
                   change.message + "\n";
        std::smatch match;
        if ((change.code == "E301" || change.code == "W302") &&
            std::regex_search(change.message, match, shifted)) {
            shifts.push_back(std::stoll(match[1]));
        }
    }
    ASSERT_EQ(shifts.size(), 2u) << changes;
    EXPECT_EQ(shifts[0], shifts[1]) << changes;

    engine::FlvParser parser;
    engine::StreamCheck check;
    struct Quiet : engine::TagListener {
        bool OnFlvTag(int, int, std::uint32_t, int, std::uint8_t, std::string_view) override {
            return false;
        }
        void OnFlvMessage(std::string_view) override {}
    } quiet;
    parser.ParseFLVFile(out.string(), {}, quiet, &check);
    std::string found;
    for (const auto& f : check.findings()) found += std::string(f.code) + ": " + f.message + "\n";
    EXPECT_EQ(check.errorCount(), 0u) << found;
    EXPECT_EQ(check.warningCount(), 0u) << found;
}

}  // namespace
