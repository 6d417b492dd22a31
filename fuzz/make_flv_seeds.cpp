// Writes the seed files of the analysis fuzz target that the tests' FLV builder makes: each
// one a small file of the shapes the engine has rules for (header variants, every tag type and
// codec path, AVC configuration records, AMF bodies of every type, truncations), so that
// fuzzing starts next to every branch.
//
//   make_flv_seeds FOLDER

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/tool_arguments.h"
#include "flv_builder.h"

namespace {

using namespace flvtest;

// An AMF0 long string: marker 0x0C, a four-byte big-endian length, then the characters without a
// terminator. "<a/>" becomes 0C 00 00 00 04 and its four bytes.
Bytes LongString(const std::string& value) {
    Bytes out = {0x0C};
    PutBE(out, value.size(), 4);
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

// An AMF0 date starts like a number, with a marker and an eight-byte double, so the number is
// built first and only its marker replaced. With the two zone bytes the value is 11 bytes long.
Bytes Date(double milliseconds) {
    Bytes out = amf::Number(milliseconds);
    out[0] = 0x0B;
    PutBE(out, 0, 2);  // time zone
    return out;
}

// For AMF0 values that consist of their type byte alone, such as undefined (0x06) and unsupported
// (0x0D).
Bytes Marker(std::uint8_t type) {
    return {type};
}

// Builds from the inside out: each pass wraps the value so far in an object with the single
// property "o". Depth 0 gives the bare number, and depth 3 gives three objects around it.
Bytes Nested(int depth) {
    Bytes value = amf::Number(1);
    for (int i = 0; i < depth; ++i) value = amf::Object({{"o", value}});
    return value;
}

// The low five bits of the first byte are the H.264 unit type: 0x67 gives 7, a sequence parameter
// set, and 0x68 below gives 8, a picture parameter set. The next bytes 0x64 and 0x1F are profile
// 100 and level 31, the values Seeds() puts in the `high` record.
const Bytes kSps = {0x67, 0x64, 0x00, 0x1F, 0xAC, 0xD9, 0x40, 0x50};
const Bytes kPps = {0x68, 0xEB, 0xE3, 0xCB};

// A complete short AVC stream: configuration record, key frame with two units, inter frame, end of
// sequence. lengthSize must be the configuration's lengthSizeMinusOne plus one, because the record
// tells a reader how wide the length before each unit is; nothing here checks that they agree.
Bytes AvcStream(const AvcConfig& config, int lengthSize) {
    return Concat({
        AvcTag(1, 0, AvcConfigRecord(config), 0),
        AvcTag(1, 1, NalUnits(lengthSize, {{0x65, 0x88, 0x84}, {0x06, 0x05, 0x01}}), 0),
        AvcTag(2, 1, NalUnits(lengthSize, {{0x41, 0x9A}}), 40),
        AvcTag(2, 2, {}, 80),
    });
}

// The configuration bytes 0x12 0x10 read in bits as 00010 0100 0010: object type 2 (AAC LC), rate
// index 4 (44100 Hz), two channels. A frame of 1024 samples then lasts about 23.2 ms, hence the
// timestamps 23 and 46. Many seeds put this stream beside a damaged part as well-formed
// surroundings.
Bytes AacStream() {
    return Concat({AacTag(0, {0x12, 0x10}, 0), AacTag(1, {0x21, 0x1B, 0x94}, 23),
                   AacTag(1, {0x21, 0x1B}, 46)});
}

// Mixes numbers, strings and a boolean. metadata_two_tags.flv follows these keys with a second
// metadata tag that holds only a different width.
const amf::Properties kAllKeys = {
    {"duration", amf::Number(1.5)},      {"width", amf::Number(1280)},
    {"height", amf::Number(720)},        {"videodatarate", amf::Number(781.25)},
    {"framerate", amf::Number(29.97)},   {"videocodecid", amf::Number(7)},
    {"audiodatarate", amf::Number(128)}, {"audiocodecid", amf::Number(10)},
    {"Server", amf::String("nginx")},    {"profile", amf::String("High")},
    {"level", amf::String("3.1")},       {"stereo", amf::Boolean(true)},
};

// Pairs each file name with the file's complete bytes. Names must be unique, since main opens each
// file for replacement and a repeated name would leave only the later seed.
std::vector<std::pair<std::string, Bytes>> Seeds() {
    const Bytes header = FileHeader();
    AvcConfig high;
    high.profile = 100;
    high.level = 31;
    high.sps = {kSps};
    high.pps = {kPps};
    high.withExtension = true;
    high.spsExt = {{0x6D, 0x01}};
    // The same parameter set is listed twice to give a record with a count above one. The two
    // copies below differ from this one only in the length width: 0 stands for one byte, 1 for
    // two.
    AvcConfig main;
    main.sps = {kSps, kSps};
    main.pps = {kPps};
    AvcConfig shortLengths = main;
    shortLengths.lengthSizeMinusOne = 0;
    AvcConfig twoByteLengths = main;
    twoByteLengths.lengthSizeMinusOne = 1;

    // Where Tag gets a fourth argument, it is the DataSize written in place of the body's real
    // length: datasize_too_small.flv declares 3 for a body of 5 bytes. In avc_nal_past_end.flv the
    // four-byte length 00 00 01 00 promises 256 bytes and one follows. timestamp_wrap.flv steps
    // from 0xFFFFFFF0 to 0x10, which is 32 ms forward modulo 2^32, and then across the sign bit of
    // a 32-bit value.
    return {
        {"header_only.flv", header},
        {"header_version2.flv", FileHeader({.version = 2, .dataOffset = 20})},
        {"header_length_10.flv", Concat({FileHeader({.dataOffset = 10}), AacStream()})},
        {"header_signature.flv", Concat({FileHeader({.signature = "FLX", .version = 2}),
                                         AacStream()})},
        {"previous_tag_size0.flv", Concat({FileHeader({.previousTagSize0 = 77}), AacStream()})},
        {"header_cut.flv", Bytes(header.begin(), header.begin() + 5)},
        {"metadata_all_keys.flv", Concat({header, ScriptTag(amf::OnMetaData(kAllKeys))})},
        {"metadata_object.flv",
         Concat({header, ScriptTag(Concat({amf::String("onMetaData"),
                                           amf::Object({{"width", amf::String("1280")},
                                                        {"server", amf::String("x")},
                                                        {"videocodecid", amf::Number(0)}})})),
                 VideoTag(0x14, {0x00, 0x11, 0x22}, 0)})},
        {"metadata_every_type.flv",
         Concat({header,
                 ScriptTag(Concat({amf::String("onMetaData"),
                                   amf::EcmaArray({{"null", amf::Null()},
                                                   {"undefined", Marker(0x06)},
                                                   {"unsupported", Marker(0x0D)},
                                                   {"date", Date(1.6e12)},
                                                   {"long", LongString("long string")},
                                                   {"xml", LongString("<a/>")},
                                                   {"array", amf::StrictArray({amf::Number(1),
                                                                               amf::Null()})},
                                                   {"nested", Nested(3)},
                                                   {"width", amf::Number(640)}}),
                                   amf::Number(2)}))})},
        {"metadata_reference.flv",
         Concat({header, ScriptTag(amf::OnMetaData({{"width", amf::Number(8)},
                                                    {"ref", {0x07, 0x00, 0x01}}}))})},
        {"metadata_typed_object.flv",
         Concat({header, ScriptTag(amf::OnMetaData({{"t", {0x10, 0x00, 0x01, 'T', 0, 0, 9}}}))})},
        {"metadata_amf3.flv",
         Concat({header, ScriptTag(Concat({amf::String("onMetaData"), {0x11, 0x0A, 0x0B, 0x01}}))})},
        {"metadata_deep.flv",
         Concat({header, ScriptTag(Concat({amf::String("onMetaData"), Nested(70)}))})},
        {"metadata_two_tags.flv",
         Concat({header, ScriptTag(amf::OnMetaData(kAllKeys)),
                 ScriptTag(amf::OnMetaData({{"width", amf::Number(320)}}), 10)})},
        {"script_empty.flv", Concat({header, Tag(18, {}, 0)})},
        {"avc_high_aac.flv", Concat({header, ScriptTag(amf::OnMetaData(kAllKeys)), AvcStream(high, 4),
                                     AacStream()})},
        {"avc_length1.flv", Concat({header, AvcStream(shortLengths, 1)})},
        {"avc_length2.flv", Concat({header, AvcStream(twoByteLengths, 2)})},
        {"avc_config_cut.flv", Concat({header, AvcTag(1, 0, {0x01, 0x4D, 0x40}, 0)})},
        {"avc_nal_past_end.flv",
         Concat({header, AvcTag(1, 0, AvcConfigRecord(main), 0), AvcTag(1, 1, {0, 0, 1, 0, 0x65}, 0)})},
        {"vp6_sorenson_mp3.flv",
         Concat({header, VideoTag(0x14, {0x00, 0x11, 0x22}, 0), VideoTag(0x25, {0x00, 0x7F}, 40),
                 VideoTag(0x22, {0x00, 0x00, 0x84}, 80), AudioTag(0x2E, {0xFF, 0xFB}, 0),
                 AudioTag(0x6A, {0x01}, 23), AudioTag(0xFF, {}, 46)})},
        {"timestamp_wrap.flv",
         Concat({header, AudioTag(0x2E, {0xFF}, 0xFFFFFFF0u), AudioTag(0x2E, {0xFF}, 0x10),
                 VideoTag(0x22, {0}, 0x7FFFFFFFu), VideoTag(0x22, {0}, 0x80000000u)})},
        {"unknown_type.flv", Concat({header, AacStream(), Tag(10, {1, 2, 3}, 0), AacStream()})},
        {"filter_bit.flv", Concat({header, Tag(0x29, {0x22, 0x00}, 0), Tag(0x28, {0x2E}, 0)})},
        {"datasize_too_small.flv",
         Concat({header, Tag(9, {0x17, 0x01, 0, 0, 0}, 0, 3), AacStream()})},
        {"datasize_past_end.flv", Concat({header, AacStream(), Tag(9, {0x17, 0x01}, 0, 0xFFFFFF)})},
        {"previous_tag_size_cut.flv", [&] {
             // The file ends with the last tag's four-byte PreviousTagSize, so dropping two bytes
             // leaves half of that field and all of the tag's data.
             Bytes file = Concat({header, AacStream()});
             file.resize(file.size() - 2);
             return file;
         }()},
        {"stray_bytes.flv", Concat({header, AacStream(), Bytes(5, 0x08)})},
        // A tag of unknown type and one of absurd DataSize between good ones, for the resync.
        {"corrupt_middle.flv", Concat({header, AacStream(), Tag(11, {1, 2, 3}, 0), AacStream(),
                                       Tag(8, {0xAF, 1, 2}, 0, 0xFFFF00), AacStream()})},
        // Enhanced RTMP: an HEVC sequence start and frame, a multitrack AV1 frame, Opus audio.
        {"enhanced_rtmp.flv",
         Concat({header, VideoTag(0x90, Concat({Text("hvc1"), {1, 1, 0x60, 0}}), 0),
                 VideoTag(0x91, Concat({Text("hvc1"), {0, 0, 0, 0, 0, 0, 1, 0x26}}), 0),
                 VideoTag(0xA6, Concat({{0x11}, Text("av01"), {0, 0, 0, 1, 0x12, 1, 0, 0, 1, 0x12}}), 40),
                 VideoTag(0x97, {0, 0xAA, 0x91, 'v', 'p', '0', '9', 1}, 40),
                 AudioTag(0x90, Concat({Text("Opus"), Text("OpusHead")}), 0),
                 AudioTag(0x91, Concat({Text("Opus"), {0xFC}}), 20)})},
    };
}

}  // namespace

// Exits with 2 on a wrong argument count and 1 on the first file that fails; seeds written before
// the failure stay in the folder. A value from CheckToolArguments ends the run before anything is
// written.
int main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: make_flv_seeds FOLDER";
    if (const auto end = app::CheckToolArguments(argc, argv, kUsage, {1})) return *end;
    if (argc != 2) {
        std::fprintf(stderr, "%s\n", kUsage);
        return 2;
    }
    for (const auto& [name, bytes] : Seeds()) {
        // The folder must already exist, since fopen creates the file but no directory.
        const std::string path = std::string(argv[1]) + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        // The order matters: fwrite needs an open file, and fclose comes last because buffered
        // bytes may reach the disk only then, so a full disk can first show up there.
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
            std::fclose(file) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
