/*
 * Checks how AMF0 script data becomes the parser's metadata, and which bodies are kept from
 * librtmp. Some tests hand a body straight to DecodeMetaData, others parse a whole file to see the
 * tag reports and the log as well. The guard, CheckAmfBody, is tested on chosen bodies and then
 * against AMF_Decode itself on mutated ones, where both must reach the same verdict. The last test
 * covers the text of librtmp's log lines. Metadata stays in the parser between bodies, so tests
 * that decode twice have to mind what the earlier body left.
 */
#include <gtest/gtest.h>
#include <librtmp/amf.h>

#include <random>

#include "engine/amf_guard.h"
#include "engine/rtmp_log_hook.h"
#include "engine_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace flvtest;
using engine::AmfVerdict;
using engine::FlvMetaData;
using engine::FlvParser;

namespace {

// Decodes without a file or tag around the body. The result is the parser's metadata as it then
// stands, so values from an earlier body remain unless the state was reset.
FlvMetaData Decode(FlvParser& parser, const Bytes& body) {
    parser.DecodeMetaData(body.data(), body.size());
    return parser.state().metaData;
}

class ScriptTagTest : public ::testing::Test {
protected:
    // Decode skips the file parse, so the state is reset here; the tests rely on missing numbers
    // reading -1 and missing strings reading empty.
    ScriptTagTest() { parser.ResetParseState(); }
    TempDir dir;
    FlvParser parser;
};

// The ten fields are seven numbers and three strings. The strings are not in this body and must
// stay empty.
TEST_F(ScriptTagTest, TypicalMetadataFillsTheTenFields) {
    FlvMetaData m = Decode(parser, amf::OnMetaData({
                                       {"duration", amf::Number(12.5)},
                                       {"width", amf::Number(1280)},
                                       {"height", amf::Number(720)},
                                       {"framerate", amf::Number(25)},
                                       {"videocodecid", amf::Number(7)},
                                       {"audiocodecid", amf::Number(10)},
                                       {"videodatarate", amf::Number(1500)},
                                       {"audiodatarate", amf::Number(128)},
                                   }));
    EXPECT_EQ(m.width, 1280);
    EXPECT_EQ(m.height, 720);
    EXPECT_EQ(m.framerate, 25);
    EXPECT_EQ(m.videocodecid, 7);
    EXPECT_EQ(m.audiocodecid, 10);
    EXPECT_EQ(m.videodatarate, 1500);
    EXPECT_EQ(m.audiodatarate, 128);
    EXPECT_EQ(m.Server, "");
    EXPECT_EQ(m.profile, "");
    EXPECT_EQ(m.level, "");
}

// Keys match by exact case and the value must have the field's type: "server" is ignored, and so
// are a width given as a string and a profile given as a number.
TEST_F(ScriptTagTest, KeyAndTypeRules) {
    FlvMetaData m = Decode(parser, amf::OnMetaData({
                                       {"framerate", amf::Number(29.97)},
                                       {"videodatarate", amf::Number(781.25)},
                                       {"audiodatarate", amf::Number(-3.7)},
                                       {"height", amf::Number(4294967297.0)},  // low 32 bits: 1
                                       {"width", amf::String("1280")},
                                       {"server", amf::String("lower case")},
                                       {"Server", amf::String("nginx")},
                                       {"profile", amf::Number(100)},
                                       {"level", amf::String("4.1")},
                                       {"audiocodecid", amf::Number(2)},
                                       {"audiocodecid", amf::Number(10)},  // last one wins
                                       {"", amf::Number(5)},
                                   }));
    // Fractions are cut toward zero: 29.97 gives 29 and -3.7 gives -3.
    EXPECT_EQ(m.framerate, 29);
    EXPECT_EQ(m.videodatarate, 781);
    EXPECT_EQ(m.audiodatarate, -3);
    // 4294967297 is 2^32 + 1, so its low 32 bits are 1.
    EXPECT_EQ(m.height, 1);
    EXPECT_EQ(m.width, -1);
    EXPECT_EQ(m.Server, "nginx");
    EXPECT_EQ(m.profile, "");
    EXPECT_EQ(m.level, "4.1");
    EXPECT_EQ(m.audiocodecid, 10);
}

// NaN has no integer value, and 1e300 and -1e19 lie outside the 64-bit range, which ends near
// -9.2e18. Such fields stay -1, unlike 4294967297 above, which fits 64 bits and is then reduced to
// 32.
TEST_F(ScriptTagTest, NumbersWithoutAnIntegerValueAreNotTaken) {
    FlvMetaData m = Decode(parser, amf::OnMetaData({
                                       {"width", amf::Number(std::nan(""))},
                                       {"height", amf::Number(1e300)},
                                       {"framerate", amf::Number(-1e19)},
                                   }));
    EXPECT_EQ(m.width, -1);
    EXPECT_EQ(m.height, -1);
    EXPECT_EQ(m.framerate, -1);
}

// The leading number is passed over and the object after it is read. Neither the nested height of
// 9 nor the 240 in the later array may reach the result.
TEST_F(ScriptTagTest, OnlyTheFirstObjectIsReadAndNotItsNestedObjects) {
    Bytes body = Concat({amf::Number(1),
                         amf::Object({{"width", amf::Number(320)},
                                      {"inner", amf::Object({{"height", amf::Number(9)}})}}),
                         amf::EcmaArray({{"height", amf::Number(240)}})});
    FlvMetaData m = Decode(parser, body);
    EXPECT_EQ(m.width, 320);
    EXPECT_EQ(m.height, -1);
}

TEST_F(ScriptTagTest, UnsupportedTypeDropsTheWholeTag) {
    // Marker 0x07, a reference, with its 16-bit index.
    Bytes reference = {0x07, 0x00, 0x01};
    Bytes body = amf::OnMetaData(
        {{"width", amf::Number(640)}, {"ref", reference}, {"height", amf::Number(480)}});
    ::testing::internal::CaptureStderr();
    FlvMetaData m = Decode(parser, body);
    std::string err = ::testing::internal::GetCapturedStderr();
    // The width stands before the reference and is still not taken: a body that fails to decode
    // leaves no partial result.
    EXPECT_EQ(m.width, -1);
    EXPECT_EQ(m.height, -1);
    // Searched for, not compared whole, because the log line begins with the current time.
    EXPECT_NE(err.find("[ERROR]: AMF_REFERENCE not supported!\n"), std::string::npos) << err;
}

TEST_F(ScriptTagTest, LaterScriptTagOverwritesOnlyWhatItCarries) {
    Bytes file = Concat({FileHeader(),
                         ScriptTag(amf::OnMetaData({{"width", amf::Number(640)},
                                                    {"height", amf::Number(480)},
                                                    {"Server", amf::String("srs")}})),
                         ScriptTag(amf::OnMetaData({{"width", amf::Number(1920)}}))});
    Analysis a = Analyse(parser, dir.file("two.flv"), file);
    ASSERT_EQ(a.listener.tags.size(), 2u);
    EXPECT_EQ(a.listener.tags[0].tagType, 18);
    // Script tags report 0 here, although the body's first byte is the string marker 0x02.
    EXPECT_EQ(a.listener.tags[0].firstByte, 0);
    // The expected size is the whole tag less 15 bytes: the 11-byte header and the 4-byte
    // PreviousTagSize.
    EXPECT_EQ(a.listener.tags[1],
              (TagReport{18,
                         static_cast<int>(
                             ScriptTag(amf::OnMetaData({{"width", amf::Number(1920)}})).size()) -
                             15,
                         0, 0, 0}));
    EXPECT_EQ(parser.state().metaData.width, 1920);
    // The second tag has no height or Server, so both keep the first tag's values.
    EXPECT_EQ(parser.state().metaData.height, 480);
    EXPECT_EQ(parser.state().metaData.Server, "srs");
    // Starting at 1 shows that GetTagCounts really writes the zeros.
    std::uint64_t video = 1, audio = 1;
    parser.GetTagCounts(video, audio);
    EXPECT_EQ(video + audio, 0u);
}

TEST_F(ScriptTagTest, UndecodableBodyIsReportedAndTheWalkGoesOn) {
    // The string announces nine bytes and has one, so decoding fails; the audio tag behind it must
    // still be reported.
    Bytes file = Concat({FileHeader(), ScriptTag({0x02, 0x00, 0x09, 'x'}), AudioTag(0x2E, {1}, 3)});
    Analysis a = Analyse(parser, dir.file("bad.flv"), file);
    EXPECT_EQ(a.listener.tags.size(), 2u);
}

// Three files go through one parser, and GetMetaData fills gaps in the script data from what the
// video tags showed.
TEST_F(ScriptTagTest, GetMetaDataCompletesFromTheVideoTags) {
    AvcConfig config;
    config.sps = {{0x67, 1}};
    config.pps = {{0x68, 2}};
    // No script tag here: the profile byte 77 becomes "Main" and the level byte 30 becomes "30",
    // while the codec id stays -1.
    Analyse(parser, dir.file("avc.flv"),
            Concat({FileHeader(), AvcTag(1, 0, AvcConfigRecord(config), 0)}));
    FlvMetaData m;
    parser.GetMetaData(m);
    EXPECT_EQ(m.videocodecid, -1);
    EXPECT_EQ(m.profile, "Main");
    EXPECT_EQ(m.level, "30");

    // The script data gives codec id 0, which is replaced by 4, the low nibble of the flags byte
    // 0x14. Without an AVC record the profile reads "unknown" and the level "0".
    Analyse(parser, dir.file("vp6.flv"),
            Concat({FileHeader(), ScriptTag(amf::OnMetaData({{"videocodecid", amf::Number(0)}})),
                    VideoTag(0x14, Bytes(10, 0), 0)}));
    parser.GetMetaData(m);
    EXPECT_EQ(m.videocodecid, 4);
    EXPECT_EQ(m.profile, "unknown");
    EXPECT_EQ(m.level, "0");

    // Strings given by the script tag win over the Main and 30 of the AVC record.
    Analyse(parser, dir.file("given.flv"),
            Concat({FileHeader(),
                    ScriptTag(amf::OnMetaData(
                        {{"profile", amf::String("baseline")}, {"level", amf::String("3.1")}})),
                    AvcTag(1, 0, AvcConfigRecord(config), 0)}));
    parser.GetMetaData(m);
    EXPECT_EQ(m.profile, "baseline");
    EXPECT_EQ(m.level, "3.1");
}

// Bodies librtmp would crash on, leak with or read past: they are not handed to it.
TEST_F(ScriptTagTest, DeeplyNestedBodyIsNotDecoded) {
    Bytes body = {0x03};
    // Each round adds a property named "a" whose value opens another object, giving 200000 levels
    // against a limit of 64. No object is ever closed, but the verdict must be about the depth.
    for (int i = 0; i < 200000; ++i) body.insert(body.end(), {0x00, 0x01, 'a', 0x03});
    Bytes file = Concat({FileHeader(), ScriptTag(body), AudioTag(0x2E, {1}, 3)});
    Analysis a = Analyse(parser, dir.file("deep.flv"), file);
    EXPECT_EQ(a.listener.tags.size(), 2u);
    // The guard is asked directly as well, since the parse alone would show just the log line.
    EXPECT_EQ(engine::CheckAmfBody(body.data(), body.size()).verdict, AmfVerdict::TooDeep);
    EXPECT_NE(std::find(a.log.begin(), a.log.end(),
                        "[ERROR] [flvparse] [DecodeMetaData] script data nested deeper than 64 "
                        "levels, not decoded"),
              a.log.end());
}

// An AMF3 switch after a complete onMetaData array: the array's values are taken, as librtmp
// takes them, and the AMF3 part is left out. A switch inside the array leaves nothing whole.
TEST_F(ScriptTagTest, MetadataBeforeAnAmf3SwitchIsTaken) {
    const Bytes metaData =
        amf::OnMetaData({{"width", amf::Number(640)}, {"height", amf::Number(360)}});
    const Bytes amf3 = {0x11, 0x0A, 0x0B, 0x01, 0x09, 0xFF, 0xFF};  // an AMF3 object, its end cut
    const Bytes after = Concat({metaData, amf3});
    const engine::AmfCheck check = engine::CheckAmfBody(after.data(), after.size());
    EXPECT_EQ(check.verdict, AmfVerdict::Amf3);
    // The offset counts the bytes before the 0x11 marker, which are exactly those of the complete
    // metadata.
    EXPECT_EQ(check.amf3Offset, metaData.size());

    Analysis a = Analyse(parser, dir.file("amf3.flv"),
                         Concat({FileHeader(), ScriptTag(after), AudioTag(0x2E, {1}, 3)}));
    EXPECT_EQ(a.listener.tags.size(), 2u);
    EXPECT_EQ(parser.state().metaData.width, 640);
    EXPECT_EQ(parser.state().metaData.height, 360);
    EXPECT_NE(std::find(a.log.begin(), a.log.end(),
                        "[ERROR] [flvparse] [DecodeMetaData] script data switches to AMF3, not "
                        "decoded"),
              a.log.end());

    // Here the marker comes as a value within the array, so the array has no end before the switch
    // and its width is not taken.
    const Bytes inside = amf::OnMetaData({{"width", amf::Number(640)}, {"x", amf3}});
    // Needed because the parse above left a width of 640, which would otherwise still be there.
    parser.ResetParseState();
    EXPECT_EQ(Decode(parser, inside).width, -1);
    EXPECT_EQ(Decode(parser, amf3).width, -1);
}

// One small body per verdict, mostly cut in a length, a count or a value. In the end marker case
// 00 00 09 closes the body and decodes, while 00 09 is a number with one of its eight bytes.
TEST_F(ScriptTagTest, GuardVerdicts) {
    struct Case {
        Bytes body;
        AmfVerdict verdict;
    } cases[] = {
        {amf::OnMetaData({{"width", amf::Number(1)}}), AmfVerdict::Decodes},
        {{0x11, 0x0A, 0x0B, 0x01}, AmfVerdict::Amf3},
        {{0x02, 0x00}, AmfVerdict::Fails},        // string length cut
        {{0x0A, 0x00, 0x00}, AmfVerdict::Fails},  // strict array count cut
        {{0x0C, 0x00, 0x00, 0x00, 0x09, 'a'}, AmfVerdict::Fails},
        {{0x08, 0x00}, AmfVerdict::Fails},  // ECMA array count cut
        {{0x00, 0x09}, AmfVerdict::Fails},
        {{0x00, 0x00, 0x09}, AmfVerdict::Decodes},  // an end marker ends the body
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::CheckAmfBody(c.body.data(), c.body.size()).verdict, c.verdict)
            << ::testing::PrintToString(c.body);
    }
    // One value per byte: a strict array of a million and more nulls.
    Bytes many = {0x0A, 0x00, 0x20, 0x00, 0x00};
    // The count field says 0x00200000, and as many nulls follow, so nothing is cut: the 2097152
    // values alone cause the verdict.
    many.resize(many.size() + 0x200000, 0x05);
    EXPECT_EQ(engine::CheckAmfBody(many.data(), many.size()).verdict, AmfVerdict::TooManyValues);
}

// The guard must agree with librtmp on every body it lets through: random mutations of real
// metadata, each decoded by both.
TEST(AmfGuard, AgreesWithLibrtmpOnMutatedBodies) {
    // Holds numbers, strings, a boolean, a null, a date, a long string, nested objects and a
    // strict array, so that edits reach many decoding paths.
    const Bytes seed =
        Concat({amf::OnMetaData({
                    {"width", amf::Number(1280)},
                    {"Server", amf::String("nginx-rtmp")},
                    {"flags", amf::Boolean(true)},
                    {"keyframes",
                     amf::Object({{"times", amf::StrictArray({amf::Number(0), amf::Number(2)})},
                                  {"none", amf::Null()}})},
                    {"date", Bytes{0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
                    {"long", Bytes{0x0C, 0, 0, 0, 2, 'h', 'i'}},
                }),
                amf::Number(3)});
    // A fixed seed makes std::mt19937 give the same numbers on every run, so a failing body can be
    // reproduced.
    std::mt19937 random(20240501);
    int decodes = 0, fails = 0;
    for (int round = 0; round < 20000; ++round) {
        Bytes body = seed;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // Three kinds of edit: a small value from 0 to 19, which often lands on a type marker;
            // any byte at all; or a cut. The cut keeps at least one byte, so the body is never
            // empty and the remainder by its size stays defined.
            switch (random() % 3) {
                case 0:
                    body[random() % body.size()] = static_cast<std::uint8_t>(random() % 20);
                    break;
                case 1:
                    body[random() % body.size()] = static_cast<std::uint8_t>(random());
                    break;
                default:
                    body.resize(1 + random() % body.size());
            }
        }
        engine::AmfCheck check = engine::CheckAmfBody(body.data(), body.size());
        // The other verdicts keep a body away from librtmp, so there is no result to compare.
        if (check.verdict != AmfVerdict::Decodes && check.verdict != AmfVerdict::Fails) continue;
        // librtmp reads a few bytes past a cut string or array; give it zeros there.
        Bytes padded = body;
        // The padding is not part of the body: AMF_Decode below still gets the unpadded size.
        padded.resize(body.size() + 16, 0);
        AMFObject object{};
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();  // librtmp leaks the inner objects of a body that fails
#endif
        ::testing::internal::CaptureStderr();
        // The last argument, 0, says that the values at the top level have no names. A negative
        // result means failure.
        int used = AMF_Decode(&object, reinterpret_cast<const char*>(padded.data()),
                              static_cast<int>(body.size()), 0);
        std::string err = ::testing::internal::GetCapturedStderr();
        // Frees what was decoded, also after a failure, before the next round starts with an empty
        // object.
        AMF_Reset(&object);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        ASSERT_EQ(used >= 0, check.verdict == AmfVerdict::Decodes)
            << ::testing::PrintToString(body);
        if (check.verdict == AmfVerdict::Fails) {
            ++fails;
            // A null librtmpError means that librtmp fails without a message. An empty string is
            // found in any text, so that case needs the separate check below that nothing was
            // printed.
            std::string expected = check.librtmpError != nullptr ? check.librtmpError : "";
            EXPECT_EQ(err.find(expected) != std::string::npos, true) << err;
            if (check.librtmpError == nullptr) {
                EXPECT_EQ(err, "");
            }
        } else {
            ++decodes;
        }
    }
    // Guards the test itself: if the edits drifted toward one outcome, agreement would prove
    // little about the other.
    EXPECT_GT(decodes, 1000);
    EXPECT_GT(fails, 1000);
}

TEST(RtmpLogHook, FormatsCritAndErrorOnly) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 116 and 4 stand for May 2016.
    t.tm_year = 116;
    t.tm_mon = 4;
    t.tm_mday = 1;
    t.tm_hour = 10;
    t.tm_min = 20;
    t.tm_sec = 30;
    // FormatRtmpLogLine takes a va_list, which can be made only inside a variadic function, hence
    // this wrapper.
    auto format = [&](int level, const char* fmt, ...) {
        va_list args;
        va_start(args, fmt);
        std::string line = engine::FormatRtmpLogLine(level, t, fmt, args);
        va_end(args);
        return line;
    };
    EXPECT_EQ(format(0, "%s %d", "lost", 3), "2016/05/01 10:20:30[CRIT]: lost 3\n");
    EXPECT_EQ(format(1, "AMF_REFERENCE not supported!"),
              "2016/05/01 10:20:30[ERROR]: AMF_REFERENCE not supported!\n");
    // Levels above 1 give an empty line, which stands for nothing to log.
    EXPECT_EQ(format(2, "warning"), "");
    EXPECT_EQ(format(4, "debug"), "");
    // This one is at error level and is still dropped, because of its text.
    EXPECT_EQ(format(1, "Property: <Name: %s>", "no-name."), "");
    std::string longText(3000, 'x');
    // 19 characters of date and time, 9 of "[ERROR]: ", the message cut from 3000 to 2047, and the
    // newline, which survives the cut.
    EXPECT_EQ(format(1, "%s", longText.c_str()).size(), 19 + 9 + 2047 + 1);
}

}  // namespace
