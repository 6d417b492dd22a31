// Tag dissection over real files: every field on its bytes, the fields against ffprobe's reading
// of the same frames, and cut tags.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "engine/dissect.h"
#include "engine/enhanced_fourcc.h"
#include "engine_test_support.h"

using namespace flvtest;
using engine::DissectField;

namespace {

bool HaveFfmpeg() {
    return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") ==
           0;
}

void RunIn(const TempDir& dir, const std::string& command) {
    const std::string line = "cd '" + dir.path().string() + "' && " + command;
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A line of ffprobe's compact output, "key=value|key=value".
std::map<std::string, std::string> Entries(const std::string& line) {
    std::map<std::string, std::string> entries;
    std::stringstream in(line);
    for (std::string entry; std::getline(in, entry, '|');) {
        const std::size_t equals = entry.find('=');
        if (equals != std::string::npos)
            entries[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return entries;
}

// One file's tags, each dissected in order with the context the sequence headers left.
struct DissectedTag {
    engine::FlvSegPos segment;
    std::vector<DissectField> fields;
};

std::vector<DissectedTag> DissectFile(const std::string& path, Bytes* bytesOut = nullptr) {
    const Bytes bytes = ReadFile(path);
    engine::FlvParser parser;
    RecordingListener listener;
    parser.ParseFLVFile(path, {}, listener);
    std::vector<DissectedTag> tags;
    engine::DissectContext context;
    for (std::size_t k = 1; k < parser.segments().size(); ++k) {
        const engine::FlvSegPos segment = parser.segments()[k];
        const std::span<const std::uint8_t> tag(bytes.data() + segment.beginPos,
                                                segment.endPos - segment.beginPos + 1);
        tags.push_back({segment, engine::DissectTag(tag, segment.beginPos, context)});
    }
    if (bytesOut != nullptr) *bytesOut = bytes;
    return tags;
}

void ForEach(const std::vector<DissectField>& fields,
             const std::function<void(const DissectField&)>& visit) {
    for (const DissectField& field : fields) {
        visit(field);
        ForEach(field.fields, visit);
    }
}

const DissectField* Find(const std::vector<DissectField>& fields, std::string_view name) {
    for (const DissectField& field : fields) {
        if (field.name == name) return &field;
        if (const DissectField* inner = Find(field.fields, name)) return inner;
    }
    return nullptr;
}

std::vector<const DissectField*> FindAll(const std::vector<DissectField>& fields,
                                         std::string_view name) {
    std::vector<const DissectField*> found;
    ForEach(fields, [&](const DissectField& f) {
        if (f.name == name) found.push_back(&f);
    });
    return found;
}

std::int64_t Int(const DissectField* field) {
    return field == nullptr ? -1 : std::get<std::int64_t>(field->value);
}

std::string Dump(const std::vector<DissectField>& fields, int depth = 0) {
    std::string out;
    for (const DissectField& f : fields) {
        out += std::string(depth * 2, ' ') + f.name + " @" + std::to_string(f.offset) + "+" +
               std::to_string(f.length) + (f.cut ? " CUT" : "") + " " + f.text + "\n";
        out += Dump(f.fields, depth + 1);
    }
    return out;
}

// Every field lies inside [begin, end) and inside its parent; its bits inside its bytes.
void ExpectInside(const std::vector<DissectField>& fields, std::int64_t begin, std::int64_t end,
                  const std::string& where, int& cuts) {
    for (const DissectField& f : fields) {
        EXPECT_GE(f.offset, begin) << where << " " << f.name;
        EXPECT_LE(f.offset + f.length, end) << where << " " << f.name;
        if (f.bitLength > 0) {
            EXPECT_LT(f.bitOffset, 8u) << where << " " << f.name;
            EXPECT_LE((f.bitOffset + f.bitLength + 7) / 8, f.length + 1u) << where << " " << f.name;
        }
        if (f.cut) ++cuts;
        ExpectInside(f.fields, f.offset, f.offset + f.length, where + "/" + f.name, cuts);
    }
}

std::vector<std::string> FixtureFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(TAGORA_ENHANCED_FIXTURES)) {
        if (entry.path().extension() == ".flv") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class DissectFfmpegTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    }
    TempDir dir;
};

constexpr const char* kSources =
    "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 "
    "-t 2 ";

// Files of every codec FFmpeg's flv muxer writes with the encoders Debian has.
const std::vector<std::pair<std::string, std::string>> kEncodings = {
    {"h264_aac.flv", "-c:v libx264 -bf 2 -g 25 -pix_fmt yuv420p -c:a aac -ac 2"},
    {"flv1_mp3.flv", "-c:v flv -c:a libmp3lame"},
    {"flashsv_adpcm.flv", "-c:v flashsv -c:a adpcm_swf"},
    {"flashsv2_nelly.flv", "-c:v flashsv2 -c:a nellymoser -ar 22050"},
    {"h264_pcm.flv", "-c:v libx264 -profile:v baseline -pix_fmt yuv420p -c:a pcm_s16le"},
};

}  // namespace

TEST_F(DissectFfmpegTest, EveryFieldLiesInsideItsTagAndItsParent) {
    std::vector<std::string> files = FixtureFiles();
    for (const auto& [name, codecs] : kEncodings) {
        RunIn(dir, std::string("ffmpeg -v error ") + kSources + codecs + " -y " + name);
        files.push_back(dir.file(name));
    }
    for (const std::string& file : files) {
        int cuts = 0;
        std::size_t fields = 0;
        for (const DissectedTag& tag : DissectFile(file)) {
            const std::string where = std::filesystem::path(file).filename().string() + "@" +
                                      std::to_string(tag.segment.beginPos);
            ExpectInside(tag.fields, tag.segment.beginPos, tag.segment.endPos + 1, where, cuts);
            ASSERT_EQ(tag.fields.size(), 3u) << where << "\n" << Dump(tag.fields);
            EXPECT_EQ(tag.fields[0].name, "TagHeader") << where;
            EXPECT_EQ(tag.fields[2].name, "PreviousTagSize") << where;
            ForEach(tag.fields, [&](const DissectField&) { ++fields; });
        }
        // These files are sound: nothing in them is cut short.
        EXPECT_EQ(cuts, 0) << file;
        EXPECT_GT(fields, 0u) << file;
    }
}

TEST_F(DissectFfmpegTest, H264AndAacFieldsAgreeWithFfprobe) {
    RunIn(dir,
          std::string("ffmpeg -v error ") + kSources +
              "-c:v libx264 -bf 3 -g 30 -pix_fmt yuv420p -c:a aac -ac 1 -ar 22050 -y movie.flv");
    RunIn(dir,
          "ffprobe -v error -select_streams v -show_entries packet=pts,dts,flags,pos "
          "-of compact=p=0 movie.flv > packets.txt");
    RunIn(dir,
          "ffprobe -v error -select_streams v -show_entries frame=pict_type,pkt_pos "
          "-of compact=p=0 movie.flv > frames.txt");
    std::map<std::int64_t, std::int64_t> ctsAt;  // packet position: pts - dts
    std::size_t keyPackets = 0;
    for (const std::string& line : Lines(dir.file("packets.txt"))) {
        std::map<std::string, std::string> p = Entries(line);
        if (p.count("pos") == 0) continue;
        ctsAt[std::stoll(p["pos"])] = std::stoll(p["pts"]) - std::stoll(p["dts"]);
        if (p["flags"].find('K') != std::string::npos) ++keyPackets;
    }
    std::map<std::int64_t, std::string> pictAt;
    for (const std::string& line : Lines(dir.file("frames.txt"))) {
        std::map<std::string, std::string> f = Entries(line);
        if (f.count("pkt_pos") != 0) pictAt[std::stoll(f["pkt_pos"])] = f["pict_type"];
    }

    Bytes bytes;
    std::size_t frames = 0, keyFrames = 0, bFrames = 0, configs = 0;
    for (const DissectedTag& tag : DissectFile(dir.file("movie.flv"), &bytes)) {
        const std::vector<DissectField>& fields = tag.fields;
        if (const DissectField* config = Find(fields, "AudioSpecificConfig")) {
            ++configs;
            EXPECT_EQ(Find(config->fields, "samplingFrequencyIndex")->text, "22050 Hz");
            EXPECT_EQ(Int(Find(config->fields, "channelConfiguration")), 1);
            EXPECT_EQ(Find(config->fields, "audioObjectType")->text, "AAC LC");
        }
        if (Int(Find(fields, "AVCPacketType")) != 1) continue;
        ++frames;
        const auto pos = tag.segment.beginPos;
        ASSERT_TRUE(ctsAt.count(pos)) << pos;
        EXPECT_EQ(Int(Find(fields, "CompositionTime")), ctsAt[pos]) << pos;
        if (Int(Find(fields, "FrameType")) == 1) ++keyFrames;

        const DissectField* slice = Find(fields, "slice_type");
        ASSERT_NE(slice, nullptr) << pos;
        EXPECT_EQ(slice->text, pictAt[pos]) << pos;
        if (slice->text == "B") ++bFrames;
        EXPECT_NE(Find(fields, "frame_num"), nullptr) << pos;

        // The NAL unit types in order, as a plain walk of the 4-byte length prefixes reads them.
        std::vector<std::int64_t> walked;
        for (std::size_t at = tag.segment.beginPos + 16;
             at + 4 <= std::size_t(tag.segment.endPos - 3);) {
            const std::uint32_t length = engine::ReadBE32(bytes.data() + at);
            walked.push_back(bytes[at + 4] & 0x1F);
            at += 4 + length;
        }
        std::vector<std::int64_t> dissected;
        for (const DissectField* unit : FindAll(fields, "nal_unit_type")) {
            dissected.push_back(Int(unit));
        }
        EXPECT_EQ(dissected, walked) << pos;
    }
    EXPECT_EQ(frames, ctsAt.size());
    EXPECT_EQ(keyFrames, keyPackets);
    EXPECT_GT(bFrames, 0u);
    EXPECT_EQ(configs, 1u);
}

// Each picture's first slice segment shows its slice_type, read with the record's PPS: 1 I, 7 P
// and 17 B, as ffprobe names the pictures of the same libx265 encode (see the timeline's test).
TEST_F(DissectFfmpegTest, HevcFramesShowTheSliceTypeOfTheirFirstSegment) {
    std::map<std::string, int> types;
    for (const DissectedTag& tag :
         DissectFile(std::string(TAGORA_ENHANCED_FIXTURES) + "/hevc_aac.flv")) {
        const std::vector<const DissectField*> slices = FindAll(tag.fields, "slice_type");
        if (slices.empty()) continue;
        EXPECT_EQ(slices.size(), 1u);
        ++types[slices[0]->text];
    }
    EXPECT_EQ(types, (std::map<std::string, int>{{"B", 17}, {"I", 1}, {"P", 7}}));
}

TEST_F(DissectFfmpegTest, HevcRecordAgreesWithFfprobeOfItsParameterSets) {
    // The record's VPS, SPS and PPS as an Annex B stream: ffprobe reads profile and level there.
    const std::vector<DissectedTag> tags =
        DissectFile(std::string(TAGORA_ENHANCED_FIXTURES) + "/hevc_aac.flv");
    Bytes bytes = ReadFile(std::string(TAGORA_ENHANCED_FIXTURES) + "/hevc_aac.flv");
    const DissectField* record = nullptr;
    const DissectField* frame = nullptr;
    for (const DissectedTag& tag : tags) {
        if (record == nullptr) record = Find(tag.fields, "HEVCDecoderConfigurationRecord");
        if (record != nullptr && Find(tag.fields, "CompositionTime") != nullptr) {
            frame = &tag.fields[1];
            break;
        }
    }
    ASSERT_NE(record, nullptr);
    ASSERT_NE(frame, nullptr);
    // The parameter sets and the first picture: ffprobe needs a picture to tell the profile.
    Bytes annexB;
    std::vector<const DissectField*> units = FindAll(record->fields, "nalUnit");
    for (const DissectField* unit : FindAll(frame->fields, "nal_unit")) units.push_back(unit);
    for (const DissectField* unit : units) {
        annexB.insert(annexB.end(), {0, 0, 0, 1});
        annexB.insert(annexB.end(), bytes.begin() + unit->offset,
                      bytes.begin() + unit->offset + unit->length);
    }
    WriteFile(dir.file("sets.hevc"), annexB);
    RunIn(dir,
          "ffprobe -v error -f hevc -show_entries stream=profile,level,width,height "
          "-of compact=p=0 sets.hevc > stream.txt");
    const std::vector<std::string> lines = Lines(dir.file("stream.txt"));
    ASSERT_FALSE(lines.empty());
    std::map<std::string, std::string> f = Entries(lines[0]);
    EXPECT_EQ(f["profile"], Int(Find(record->fields, "general_profile_idc")) == 1 ? "Main" : "?");
    EXPECT_EQ(std::stoll(f["level"]), Int(Find(record->fields, "general_level_idc")));
    EXPECT_EQ(std::get<std::string>(Find(record->fields, "picture size")->value),
              f["width"] + "x" + f["height"]);
}

TEST(DissectEnhanced, FourCcAndPacketTypeOfEveryTagOfTheFixtures) {
    for (const std::string& file : FixtureFiles()) {
        Bytes bytes;
        std::map<std::string, int> seen;
        for (const DissectedTag& tag : DissectFile(file, &bytes)) {
            const std::uint8_t first = bytes[tag.segment.beginPos + 11];
            const int type = bytes[tag.segment.beginPos] & 0x1F;
            if (type == 18) continue;
            const bool video = type == 9;
            const std::span<const std::uint8_t> data(
                bytes.data() + tag.segment.beginPos + 11,
                static_cast<std::size_t>(tag.segment.endPos - tag.segment.beginPos + 1 - 15));
            const engine::FourCcBytes expected = engine::EnhancedFourCc(video, {{}, data});
            const DissectField* fourCc = Find(tag.fields, "FourCC");
            if (!expected.found) {
                EXPECT_EQ(fourCc, nullptr) << file << "@" << tag.segment.beginPos;
                continue;
            }
            ASSERT_NE(fourCc, nullptr) << file << "@" << tag.segment.beginPos;
            EXPECT_EQ(std::get<std::string>(fourCc->value), std::string_view(expected));
            const DissectField* packetType =
                Find(tag.fields, video ? "PacketType" : "AudioPacketType");
            ASSERT_NE(packetType, nullptr);
            EXPECT_EQ(Int(packetType), first & 0x0F);
            ++seen[std::string(expected) + " " + packetType->text];
        }
        EXPECT_FALSE(seen.empty()) << file;
    }
}

TEST(DissectEnhanced, ConfigurationFieldsOfTheFixtures) {
    // What the encoders of make_enhanced.mjs configure: x265 Main, libaom Main profile, 4:2:0.
    const std::string dir = TAGORA_ENHANCED_FIXTURES;
    auto first = [](const std::vector<DissectedTag>& tags, std::string_view name) {
        for (const DissectedTag& tag : tags) {
            if (const DissectField* f = Find(tag.fields, name)) return f;
        }
        return static_cast<const DissectField*>(nullptr);
    };
    const std::vector<DissectedTag> hevc = DissectFile(dir + "/hevc_aac.flv");
    EXPECT_EQ(Int(first(hevc, "general_profile_idc")), 1);
    EXPECT_EQ(first(hevc, "chromaFormat")->text, "4:2:0");
    EXPECT_EQ(Int(first(hevc, "lengthSizeMinusOne")), 3);
    EXPECT_EQ(first(hevc, "NAL_unit_type")->text, "VPS_NUT");

    const std::vector<DissectedTag> av1 = DissectFile(dir + "/av1_opus.flv");
    EXPECT_EQ(Int(first(av1, "seq_profile")), 0);
    EXPECT_EQ(Int(first(av1, "chroma_subsampling_x")), 1);
    EXPECT_EQ(first(av1, "open_bitstream_unit")->text, "OBU_SEQUENCE_HEADER");
    EXPECT_EQ(std::get<std::string>(first(av1, "max frame size")->value), "160x90");
    EXPECT_EQ(std::get<std::string>(first(av1, "Magic Signature")->value), "OpusHead");
    EXPECT_EQ(Int(first(av1, "Input Sample Rate")), 48000);

    const std::vector<DissectedTag> vp9 = DissectFile(dir + "/vp9_flac.flv");
    EXPECT_EQ(Int(first(vp9, "bitDepth")), 8);
    EXPECT_EQ(Int(first(vp9, "sample rate")), 48000);
}

TEST(DissectCut, EveryPrefixOfATagEndsWithACutField) {
    // A tag of each structure, cut after every byte: nothing outside the bytes given, and the
    // tree ends with the field the bytes were too short for.
    std::vector<std::pair<std::string, Bytes>> tags;
    for (const std::string& file : FixtureFiles()) {
        Bytes bytes;
        std::set<std::string> kinds;
        for (const DissectedTag& tag : DissectFile(file, &bytes)) {
            const std::size_t size = tag.segment.endPos - tag.segment.beginPos + 1;
            if (size > 600) continue;
            const std::string kind = std::to_string(bytes[tag.segment.beginPos + 11]);
            if (!kinds.insert(kind).second) continue;
            tags.emplace_back(file + "@" + std::to_string(tag.segment.beginPos),
                              Bytes(bytes.begin() + tag.segment.beginPos,
                                    bytes.begin() + tag.segment.beginPos + size));
        }
    }
    ASSERT_GT(tags.size(), 10u);
    for (const auto& [where, tag] : tags) {
        for (std::size_t size = 0; size < tag.size(); ++size) {
            engine::DissectContext context;
            const std::vector<DissectField> fields =
                engine::DissectTag(std::span(tag.data(), size), 1000, context);
            int cuts = 0;
            ExpectInside(fields, 1000, 1000 + static_cast<std::int64_t>(size), where, cuts);
            EXPECT_EQ(cuts, 1) << where << " cut at " << size;
            // The cut field is the last of the tree.
            const DissectField* last = fields.empty() ? nullptr : &fields.back();
            while (last != nullptr && !last->fields.empty()) last = &last->fields.back();
            ASSERT_NE(last, nullptr) << where << " cut at " << size;
            EXPECT_TRUE(last->cut) << where << " cut at " << size << " " << last->name;
        }
    }
}

TEST(DissectLookup, EveryByteOfATagSelectsAFieldHoldingIt) {
    const std::string file = std::string(TAGORA_ENHANCED_FIXTURES) + "/hevc_avc1_tracks.flv";
    for (const DissectedTag& tag : DissectFile(file)) {
        for (std::int64_t at = tag.segment.beginPos; at <= tag.segment.endPos; ++at) {
            const std::vector<std::size_t> path = engine::DeepestFieldAt(tag.fields, at);
            ASSERT_FALSE(path.empty()) << at;
            const std::vector<DissectField>* level = &tag.fields;
            const DissectField* field = nullptr;
            for (std::size_t index : path) {
                field = &(*level)[index];
                level = &field->fields;
            }
            EXPECT_LE(field->offset, at);
            EXPECT_GT(field->offset + field->length, at);
            // No child of the field holds the byte: it is the deepest.
            for (const DissectField& child : field->fields) {
                EXPECT_FALSE(child.offset <= at && at < child.offset + child.length) << at;
            }
        }
    }
    EXPECT_TRUE(engine::DeepestFieldAt({}, 0).empty());
}
