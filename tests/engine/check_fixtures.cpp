#include "check_fixtures.h"

#include <cctype>

#include "engine/check/check_codes.h"

using namespace flvtest;

namespace checkfixtures {
namespace {

// The parameter sets x264 writes for 160x120 (constrained baseline): players and flvmeta read the
// picture size from them.
const Bytes kSps = {0x67, 0x42, 0xC0, 0x0B, 0xDA, 0x0A, 0x11, 0xF9, 0x70, 0x11, 0x00, 0x00,
                    0x03, 0x00, 0x01, 0x00, 0x00, 0x03, 0x00, 0x32, 0x0F, 0x14, 0x2A, 0xA0};
const Bytes kPps = {0x68, 0xCE, 0x0F, 0xC8};

}  // namespace
// The profile goes only into the configuration record; the parameter sets stay the same. Two calls
// with different profiles therefore differ in nothing else but the timestamp.
Bytes AvcConfigTag(std::uint8_t profile, std::uint32_t ts) {
    AvcConfig config;
    config.profile = profile;
    config.sps = {kSps};
    config.pps = {kPps};
    return AvcTag(1, 0, AvcConfigRecord(config), ts);
}
// 13 data bytes: 5 of AVC video header, a 4-byte NAL length and 4 bytes of NAL unit. The previous
// tag size case relies on this number.
Bytes KeyFrame(std::uint32_t ts) {
    return AvcTag(1, 1, NalUnits(4, {{0x65, 1, 2, 3}}), ts);
}
Bytes InterFrame(std::uint32_t ts) {
    return AvcTag(2, 1, NalUnits(4, {{0x41, 1}}), ts);
}
// The timestamp is 0 even when a case inserts the tag in mid-stream.
Bytes AacConfigTag(const Bytes& config) {
    return AacTag(0, config, 0);
}
// 5 data bytes, so 20 in the file with the 11-byte tag header and the 4-byte PreviousTagSize; the
// cut tag case quotes these numbers.
Bytes AacFrame(std::uint32_t ts) {
    return AacTag(1, {0x21, 0x10, 0x05}, ts);
}

Bytes Fixture::bytes() const {
    Bytes out = FileHeader(header);
    for (const Bytes& tag : tags) out.insert(out.end(), tag.begin(), tag.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// The cases address these tags by index: 0 and 1 are the configurations, 2 is the only key frame,
// 4 and 6 are inter frames, and 3, 5 and 7 are audio. Changing the order or the timestamps changes
// the expected rows, offsets and messages below.
Fixture Clean() {
    Fixture f;
    f.tags = {AvcConfigTag(), AacConfigTag(), KeyFrame(0),    AacFrame(0),
              InterFrame(40), AacFrame(23),   InterFrame(80), AacFrame(46)};
    return f;
}

// Overwrites the last four bytes of a tag, high byte first: 7 becomes 0, 0, 0, 7. The tag must
// already end in its PreviousTagSize.
Bytes WithPreviousTagSize(Bytes tag, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        tag[tag.size() - 4 + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    return tag;
}

// GoogleTest finds this function by its name and prints the case name instead of the raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<FaultCase> FaultCases() {
    namespace c = engine::codes;
    std::vector<FaultCase> cases;
    auto add = [&](const char* name, Fixture f, engine::CheckCode code, std::int64_t offset,
                   std::int32_t row, std::string message) {
        cases.push_back({name, std::move(f), code, offset, row, std::move(message)});
    };
    auto with = [](auto change) {
        Fixture f = Clean();
        change(f);
        return f;
    };

    add("signature", with([](Fixture& f) { f.header.signature = "FLX"; }), c::kSignature, 0,
        engine::kNoRow, "signature is 46 4c 58");
    add("version", with([](Fixture& f) { f.header.version = 2; }), c::kVersion, 3, engine::kNoRow,
        "version is 2, not 1");
    add("data offset", with([](Fixture& f) { f.header.dataOffset = 10; }), c::kDataOffset, 5,
        engine::kNoRow, "DataOffset is 10, not 9");
    add("video flag", with([](Fixture& f) { f.header.flags = 0x04; }), c::kVideoFlag, 4,
        engine::kNoRow, "do not announce video, but the file has 4 video tags");
    add("audio flag", with([](Fixture& f) {
            f.header.flags = 0x05;
            f.tags = {AvcConfigTag(), KeyFrame(0)};
        }),
        c::kAudioFlag, 4, engine::kNoRow, "announce audio, but the file has no audio tag");
    add("reserved flags", with([](Fixture& f) { f.header.flags = 0x0D; }), c::kFlagsReserved, 4,
        engine::kNoRow, "TypeFlags 0x0d");
    add("previous tag size 0", with([](Fixture& f) { f.header.previousTagSize0 = 5; }),
        c::kPreviousTagSize0, 9, engine::kNoRow, "PreviousTagSize0 is 5");

    {
        Fixture f = Clean();
        f.tags[2] = WithPreviousTagSize(f.tags[2], 7);
        const auto dataSize = static_cast<std::int64_t>(f.tags[2].size()) - 15;
        add("previous tag size", f, c::kPreviousTagSize, f.offset(2) + 11 + dataSize, 2,
            "PreviousTagSize is 7, expected 11 + DataSize 13 = 24");
    }
    {
        Fixture f = Clean();
        f.tags[3][10] = 1;
        add("stream id", f, c::kStreamId, f.offset(3) + 8, 3, "StreamID is 1, not 0");
    }
    {
        Fixture f = Clean();
        f.tags[3][0] = 0x48;
        add("reserved type bits", f, c::kTypeReserved, f.offset(3), 3, "type byte 0x48");
    }
    {
        Fixture f = Clean();
        f.tags[3][0] = 0x28;
        add("filter bit", f, c::kFilter, f.offset(3), 3, "encrypted");
    }
    {
        Fixture f = Clean();
        f.tags[4][0] = 10;
        add("unknown type", f, c::kUnknownType, f.offset(4), engine::kNoRow, "unknown tag type 10");
    }
    {
        Fixture f = Clean();
        f.tags.back().resize(14);
        add("cut tag", f, c::kTagCut, f.offset(7), engine::kNoRow,
            "audio tag of DataSize 5 cut by the end of the file: 14 of its 20 bytes are there");
    }
    {
        Fixture f = Clean();
        f.tags.push_back(Tag(8, {}, 70));
        add("empty audio tag", f, c::kTagTooSmall, f.offset(8), engine::kNoRow,
            "audio tag with DataSize 0, too small");
    }
    {
        Fixture f = Clean();
        f.tail = {1, 2, 3, 4, 5};
        add("bytes after the last tag", f, c::kTrailingBytes, f.end(), engine::kNoRow,
            "5 bytes after the last tag");
    }
    {
        // A relay sent the inter frame twice.
        Fixture f = Clean();
        f.tags.insert(f.tags.begin() + 5, f.tags[4]);
        add("repeated tag", f, c::kTagRepeated, f.offset(5), 5,
            "video tag (the timestamp and bytes of the one before it) repeated unchanged 1 time");
    }
    {
        Fixture f = Clean();
        f.tags[6] = InterFrame(20);
        add("timestamp back", f, c::kTimestampBack, f.offset(6) + 4, 6,
            "video timestamp goes back from 40 to 20 ms");
    }
    {
        Fixture f = Clean();
        f.tags[6] = InterFrame(2040);
        add("timestamp jump", f, c::kTimestampJump, f.offset(6) + 4, 6,
            "video timestamp jumps by 2000 ms, from 40 to 2040 ms (threshold 1000 ms)");
    }
    {
        Fixture f;
        f.tags = {AacConfigTag(), AacFrame(4000), AacFrame(4023)};
        f.header.flags = 0x04;
        add("first timestamp", f, c::kFirstTimestamp, f.offset(1) + 4, 1,
            "first audio timestamp is 4000 ms, far from 0");
    }
    {
        Fixture f = Clean();
        f.tags[5] = AacFrame(1500);
        f.tags[7] = AacFrame(1523);
        add("drift", f, c::kDrift, f.offset(5) + 4, 5,
            "audio and video drift apart: audio at 1500 ms, video at 40 ms (1460 ms apart");
    }
    {
        Fixture f = Clean();
        std::swap(f.tags[0], f.tags[2]);
        add("AVC frame before its configuration", f, c::kAvcBeforeConfig, f.offset(0), 0,
            "1 AVC frame before the first AVC sequence header");
    }
    {
        Fixture f = Clean();
        f.tags[2] = InterFrame(0);
        add("first frame not key", f, c::kAvcFirstNotKey, f.offset(2) + 11, 2,
            "first AVC frame is not a key frame (frame type 2)");
    }
    {
        Fixture f = Clean();
        f.tags.insert(f.tags.begin() + 6, AvcConfigTag(100, 80));
        add("AVC configuration change", f, c::kAvcConfigChange, f.offset(6), 6,
            "AVC sequence header changes mid-stream: profile 77 to 100");
    }
    {
        Fixture f = Clean();
        f.tags.insert(f.tags.begin() + 6, AvcConfigTag(77, 80));
        f.tags.insert(f.tags.begin() + 8, AvcConfigTag(77, 80));
        add("AVC configuration repeated", f, c::kAvcConfigRepeated, f.offset(6), 6,
            "AVC sequence header repeated unchanged 2 time(s)");
    }
    {
        Fixture f = Clean();
        f.tags[4] = AvcTag(2, 1, Concat({{0, 0, 0, 2, 0x41, 1}, {0, 0, 0, 100, 0x41}}), 40);
        add("NAL unit past the tag", f, c::kNalPastTag, f.offset(4) + 16 + 6, 4,
            "NAL unit 2 of 100 bytes runs past the tag: 1 bytes left");
    }
    {
        Fixture f = Clean();
        f.tags[0] = AvcTag(1, 0, {1, 77, 0}, 0);
        add("AVC configuration cut", f, c::kAvcConfigBroken, f.offset(0) + 16, 0,
            "ends inside its fixed fields");
    }
    {
        Fixture f = Clean();
        std::swap(f.tags[1], f.tags[3]);
        add("AAC frame before its configuration", f, c::kAacBeforeConfig, f.offset(1), 1,
            "1 AAC frame before the first AudioSpecificConfig");
    }
    {
        Fixture f = Clean();
        f.tags.insert(f.tags.begin() + 5, AacConfigTag({0x11, 0x90}));
        add("AAC configuration change", f, c::kAacConfigChange, f.offset(5), 5,
            "sample rate 44100 to 48000 Hz");
    }
    {
        Fixture f = Clean();
        f.tags.insert(f.tags.begin() + 5, AacConfigTag());
        add("AAC configuration repeated", f, c::kAacConfigRepeated, f.offset(5), 5,
            "AudioSpecificConfig repeated unchanged 1 time(s)");
    }
    {
        Fixture f = Clean();
        f.tags[1] = AacConfigTag({0x12});
        add("AAC configuration cut", f, c::kAacConfigBroken, f.offset(1) + 13, 1,
            "AudioSpecificConfig cut short: 1 bytes");
    }

    const Bytes meta = ScriptTag(amf::OnMetaData({{"width", amf::Number(160)}}));
    {
        Fixture f = Clean();
        f.tags.insert(f.tags.begin() + 2, meta);
        add("metadata not first", f, c::kMetaNotFirst, f.offset(2), 2,
            "onMetaData is not the first tag but row 2");
    }
    {
        Fixture f = Clean();
        f.tags.insert(f.tags.begin(), meta);
        f.tags.insert(f.tags.begin() + 1,
                      ScriptTag(amf::OnMetaData({{"width", amf::Number(320)}})));
        add("metadata twice", f, c::kMetaRepeated, f.offset(1), 1, "onMetaData again (number 2)");
    }
    {
        Fixture f = Clean();
        f.tags.insert(f.tags.begin(), meta);
        f.tags.insert(f.tags.begin() + 3, meta);
        f.tags.insert(f.tags.begin() + 6, meta);
        add("metadata resent unchanged", f, c::kMetaRepeatedSame, f.offset(3), 3,
            "onMetaData repeated unchanged 2 time(s), the first here");
    }
    auto withMeta = [&](const amf::Properties& properties) {
        Fixture f = Clean();
        f.tags.insert(f.tags.begin(), ScriptTag(amf::OnMetaData(properties)));
        return f;
    };
    add("duration", withMeta({{"duration", amf::Number(10)}}), c::kMetaDuration, 13, 0,
        "onMetaData duration is 10 s, the last timestamp 0.08 s");
    {
        Fixture f = withMeta({{"filesize", amf::Number(1000)}});
        add("filesize", f, c::kMetaFilesize, 13, 0,
            "onMetaData filesize is 1000 bytes, the file has " + std::to_string(f.end()));
    }
    add("framerate", withMeta({{"framerate", amf::Number(60)}}), c::kMetaFramerate, 13, 0,
        "onMetaData framerate is 60, the video tags show 25 frames per second");
    add("video data rate", withMeta({{"videodatarate", amf::Number(5000)}}), c::kMetaVideoRate, 13,
        0, "onMetaData videodatarate is 5000 kbit/s");
    add("keyframes index",
        withMeta(
            {{"keyframes", amf::Object({{"times", amf::StrictArray({amf::Number(0)})},
                                        {"filepositions", amf::StrictArray({amf::Number(99)})}})}}),
        c::kMetaKeyframes, 13, 0,
        "keyframes index has 1 entries for 1 key frames; 1 point to no key frame or give another "
        "time, the first entry 0 (fileposition 99, time 0 s)");
    add("keyframes index shape",
        withMeta({{"keyframes", amf::Object({{"times", amf::StrictArray({amf::Number(0)})},
                                             {"filepositions", amf::StrictArray({})}})}}),
        c::kMetaKeyframesShape, 13, 0, "keyframes index has 1 times but 0 filepositions");
    return cases;
}

// Turns a case name into a test name, where GoogleTest allows only letters, digits and
// underscores: "cut tag" becomes "cut_tag". Names must still differ after this.
std::string CaseName(const FaultCase& c) {
    std::string name = c.name;
    for (char& ch : name) {
        // The cast matters because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

}  // namespace checkfixtures
