#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "engine_test_support.h"

using namespace flvtest;
using engine::FlvParser;
using engine::FlvSegPos;
using engine::ParseOptions;

namespace {

// The flags byte and 20 data bytes make DataSize 21, and with 11 header bytes and 4 bytes of
// PreviousTagSize the tag takes 36 bytes. Directly after a 13-byte file header it covers offsets
// 13 to 48, which several tests rely on.
const Bytes kMp3 = AudioTag(0x2E, Bytes(20, 0x11), 0);

// Compares whole lines, so the expected text must include the level and the bracketed prefixes.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The parser lives for a whole test, so a test that analyses twice also shows whether the second
// run starts from a clean state.
class TagWalkerTest : public ::testing::Test {
protected:
    TempDir dir;
    FlvParser parser;
};

TEST_F(TagWalkerTest, ValidFileRecordsHeaderAndTagSegments) {
    Analysis a = Analyse(parser, dir.file("a.flv"),
                         Concat({FileHeader(), kMp3, AudioTag(0x2E, Bytes(7, 0), 26)}));
    ASSERT_EQ(a.listener.tags.size(), 2u);
    EXPECT_EQ(a.listener.tags[0], (TagReport{8, 21, 0, 0, 0x2E}));
    EXPECT_EQ(a.listener.tags[1], (TagReport{8, 8, 26, 0, 0x2E}));
    // Segment 0 is the header with PreviousTagSize0; a tag spans DataSize + 15 bytes.
    EXPECT_EQ(Segments(parser),
              (std::vector<FlvSegPos>{{0, 12}, {13, 13 + 21 + 14}, {49, 49 + 8 + 14}}));
    EXPECT_EQ(a.listener.messages, std::vector<std::string>{"Finish!"});
    EXPECT_FALSE(parser.tagFailure());
    EXPECT_EQ(parser.openError(), 0);
    std::int64_t end = 0;
    EXPECT_TRUE(parser.GetLastTagEnd(end));
    // Ends are inclusive: the second tag starts at 49 and has DataSize 8, so its last byte is 49 +
    // 8 + 14 = 71.
    EXPECT_EQ(end, 71);
}

// A fault of None means that the header must parse. A null logLine leaves the log unchecked for
// that case.
struct HeaderCase {
    const char* name;
    Bytes file;
    engine::HeaderFault fault;
    const char* logLine;
};

class HeaderTest : public TagWalkerTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderTest, ChecksTheFileHeader) {
    const HeaderCase& c = GetParam();
    Analysis a = Analyse(parser, dir.file("h.flv"), c.file);
    EXPECT_EQ(parser.headerFault(), c.fault);
    const bool headerParses = c.fault == engine::HeaderFault::None;
    EXPECT_EQ(parser.headerFailed(), !headerParses);
    // A header that fails adds a message but does not replace the closing one, because the walk is
    // still run to its end.
    std::vector<std::string> expected;
    if (!headerParses) expected.push_back("Failed to parse flv header!");
    expected.push_back("Finish!");
    EXPECT_EQ(a.listener.messages, expected);
    // Segment 0 must span bytes 0 to 12 exactly when the header parses. The empty test comes first
    // because a failed header can leave no segment to index.
    EXPECT_EQ(!parser.segments().empty() && parser.segments()[0] == (FlvSegPos{0, 12}),
              headerParses);
    if (c.logLine != nullptr) {
        EXPECT_TRUE(Has(a.log, c.logLine)) << ::testing::PrintToString(a.log);
    }
}

// With version 1 a data offset of 10 is refused, while with version 2 even 99 passes and segment 0
// still ends at byte 12. The 11-byte file has a whole header but only two of the four bytes of
// PreviousTagSize0, which counts as cut short. A PreviousTagSize0 of 7 is only worth a debug line.
INSTANTIATE_TEST_SUITE_P(
    Variants, HeaderTest,
    ::testing::Values(
        HeaderCase{"FiveBytes", Bytes{'F', 'L', 'V', 1, 5}, engine::HeaderFault::CutShort,
                   "[ERROR] [flvparse] [ParseFLVHeader] read the flv header failed"},
        HeaderCase{"Version1Offset10", Concat({FileHeader({.dataOffset = 10}), kMp3}),
                   engine::HeaderFault::NotFlv,
                   "[ERROR] [flvparse] [ParseFLVHeader] check of the flv header length failed"},
        HeaderCase{"Version2AnyOffset",
                   Concat({FileHeader({.version = 2, .dataOffset = 99}), kMp3}),
                   engine::HeaderFault::None, nullptr},
        HeaderCase{"NoPreviousTagSize0", Bytes{'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0},
                   engine::HeaderFault::CutShort,
                   "[ERROR] [flvparse] [ParseFLVHeader] read PreviousTagSize0 failed"},
        HeaderCase{"PreviousTagSize0NotZero", Concat({FileHeader({.previousTagSize0 = 7}), kMp3}),
                   engine::HeaderFault::None,
                   "[DEBUG] [flvparse] [ParseFLVHeader] PreviousTagSize0  != 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The header is wrong in both ways, so the log shows which test runs first: the length failure is
// logged and the signature is never reported.
TEST_F(TagWalkerTest, LengthTestComesBeforeTheSignatureTest) {
    Analysis a =
        Analyse(parser, dir.file("x.flv"), FileHeader({.signature = "XYZ", .dataOffset = 10}));
    EXPECT_TRUE(
        Has(a.log, "[ERROR] [flvparse] [ParseFLVHeader] check of the flv header length failed"));
    EXPECT_FALSE(
        Has(a.log, "[ERROR] [flvparse] [ParseFLVHeader] flv header signature is not right"));
}

TEST_F(TagWalkerTest, WrongSignatureStillWalksFromOffsetNine) {
    // After a failed test the walk reads its first tag header from offset 9: here the four
    // bytes of PreviousTagSize0 and the start of a real tag, a type-0 header that stops it.
    Analysis a = Analyse(parser, dir.file("x.flv"),
                         Concat({FileHeader({.signature = "ABC", .version = 2}), kMp3}));
    EXPECT_TRUE(
        Has(a.log, "[ERROR] [flvparse] [ParseFLVHeader] flv header signature is not right"));
    EXPECT_TRUE(Has(a.log, "[ERROR] [flvparse] [ParseFLVTag] unknown tag type"));
    EXPECT_EQ(a.listener.messages,
              (std::vector<std::string>{"Failed to parse flv header!", "Finish!"}));
    // Neither the header nor a tag was accepted, so not even segment 0 exists.
    EXPECT_TRUE(parser.segments().empty());
}

TEST_F(TagWalkerTest, NoSegmentLeavesNothingToLoad) {
    // The length test fails, so the walk reads its first header at offset 9: PreviousTagSize0,
    // a type-0 header that stops it. No segment at all is recorded.
    Analysis a = Analyse(parser, dir.file("x.flv"), Concat({FileHeader({.dataOffset = 10}), kMp3}));
    EXPECT_TRUE(parser.segments().empty());
    EXPECT_TRUE(a.listener.tags.empty());
    // Starts at 7 so that the -1 checked below must have been written by the failing call.
    std::int64_t end = 7;
    EXPECT_FALSE(parser.GetLastTagEnd(end));
    EXPECT_EQ(end, -1);
}

TEST_F(TagWalkerTest, TagsAfterAFailedHeaderKeepRowsAndSegmentsInStep) {
    // The length test fails, so the walk reads from offset 9, where this file has no
    // PreviousTagSize0 but tags. The 9 header bytes stand in for segment 0: row r is still
    // segment r + 1.
    Bytes header = FileHeader({.dataOffset = 10});
    // Drops the four bytes of PreviousTagSize0, so the script tag starts exactly at offset 9,
    // where the walk resumes after a failed header.
    header.resize(9);
    const Bytes script = ScriptTag(amf::OnMetaData({{"width", amf::Number(8)}}));
    Analysis a = Analyse(parser, dir.file("x.flv"), Concat({header, script, kMp3}));
    ASSERT_EQ(a.listener.tags.size(), 2u);
    // The script tag starts at 9 and ends are inclusive, hence the - 1. The MP3 tag begins on the
    // next byte.
    const auto scriptEnd = static_cast<std::int64_t>(9 + script.size() - 1);
    EXPECT_EQ(Segments(parser),
              (std::vector<FlvSegPos>{
                  {0, 8}, {9, scriptEnd}, {scriptEnd + 1, scriptEnd + std::int64_t(kMp3.size())}}));
    EXPECT_EQ(a.listener.messages,
              (std::vector<std::string>{"Failed to parse flv header!", "Finish!"}));
}

// Five bytes are fewer than the 11 of a tag header, so although 0x08 would be the audio type they
// are not taken for a broken tag and no error is logged.
TEST_F(TagWalkerTest, StrayBytesAfterTheLastTagEndTheWalkQuietly) {
    Analysis a = Analyse(parser, dir.file("s.flv"), Concat({FileHeader(), kMp3, Bytes(5, 0x08)}));
    EXPECT_EQ(a.listener.tags.size(), 1u);
    EXPECT_EQ(parser.segments().size(), 2u);
    for (const std::string& line : a.log)
        EXPECT_EQ(line.find("[ERROR]"), std::string::npos) << line;
}

TEST_F(TagWalkerTest, TagTypeKeepsOnlyItsLowFiveBits) {
    Bytes filtered = VideoTag(0x22, Bytes(10, 0), 40);
    filtered[13] = 0x29;  // filter bit over type 9
    Analysis a = Analyse(parser, dir.file("t.flv"),
                         Concat({FileHeader(), filtered, Tag(10, Bytes(4, 0), 80), kMp3}));
    ASSERT_EQ(a.listener.tags.size(), 1u);
    EXPECT_EQ(a.listener.tags[0].tagType, 9);
    // The type-10 tag is complete and a good MP3 tag follows it, but without resync an unknown
    // type ends the walk. That is why only one tag is reported and only two segments exist, the
    // header's and that tag's.
    EXPECT_TRUE(Has(a.log, "[ERROR] [flvparse] [ParseFLVTag] unknown tag type"));
    EXPECT_EQ(a.listener.messages, std::vector<std::string>{"Finish!"});
    EXPECT_EQ(parser.segments().size(), 2u);
}

TEST_F(TagWalkerTest, LimitStopsAfter5000AudioAndVideoTags) {
    Bytes file = Concat({FileHeader(), ScriptTag(amf::OnMetaData({{"width", amf::Number(8)}}))});
    // Even numbers are video and odd ones audio, so the first 5000 hold 2500 of each.
    for (int i = 0; i < 6000; ++i) {
        Bytes tag = i % 2 ? AudioTag(0x2E, {1, 2}, i) : VideoTag(0x22, {3}, i);
        file.insert(file.end(), tag.begin(), tag.end());
        // Puts the second script tag well before the limit, so that both script tags fall inside
        // the limited walk.
        if (i == 100) {
            Bytes script = ScriptTag(amf::OnMetaData({{"height", amf::Number(6)}}), i);
            file.insert(file.end(), script.begin(), script.end());
        }
    }
    Analysis limited = Analyse(parser, dir.file("l.flv"), file, {.limitItems = true});
    std::uint64_t video = 0, audio = 0;
    parser.GetTagCounts(video, audio);
    EXPECT_EQ(video + audio, 5000u);
    EXPECT_EQ(video, 2500u);
    EXPECT_EQ(limited.listener.tags.size(), 5002u);  // two script tags are not counted
    // 5000 counted tags, 2 script tags and the segment of the file header.
    EXPECT_EQ(parser.segments().size(), 5003u);

    Analysis all = Analyse(parser, dir.file("l.flv"), file);
    // The second run uses the same parser, so 6000 and not 11000 shows that the counts start again
    // from zero.
    parser.GetTagCounts(video, audio);
    EXPECT_EQ(video + audio, 6000u);
    EXPECT_EQ(all.listener.tags.size(), 6002u);
}

TEST_F(TagWalkerTest, SideFilesAreNamedAfterTheInputAndRenamedPerAnalysis) {
    ParseOptions both{.outputVideo = true, .outputAudio = true};
    Analyse(parser, dir.file("movie.flv"), Concat({FileHeader(), kMp3}), both);
    EXPECT_TRUE(std::filesystem::exists(dir.file("movie.264")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("movie.pcm")));
    // The only tag is MP3, whose data does not go into the side file. Both files are created all
    // the same, even the video one for an input without video.
    EXPECT_EQ(std::filesystem::file_size(dir.file("movie.pcm")), 0u);
    // The same parser gets a second input, so the names must be worked out anew for each analysis
    // and not kept from the first.
    Analyse(parser, dir.file("a.flv"), Concat({FileHeader(), kMp3}), both);
    EXPECT_TRUE(std::filesystem::exists(dir.file("a.264")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("a.pcm")));
}

TEST_F(TagWalkerTest, NoSideFilesWithoutTheOptions) {
    Analyse(parser, dir.file("movie.flv"), Concat({FileHeader(), kMp3}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("movie.264")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("movie.pcm")));
}

TEST(SideFileBaseName, IsThePathBeforeTheFirstFlvOfTheFileName) {
    // The cut is at the first ".flv" of the file name, wherever it stands: a doubled extension
    // goes as a whole, and "a.flvx" is cut although its extension is a different one.
    EXPECT_EQ(engine::SideFileBaseName("/x/movie.flv"), "/x/movie");
    EXPECT_EQ(engine::SideFileBaseName("/x/a.flv.flv"), "/x/a");
    EXPECT_EQ(engine::SideFileBaseName("/x/a.flvx"), "/x/a");
    // A folder named like a file does not move the side files out of it.
    EXPECT_EQ(engine::SideFileBaseName("/d/clips.flv.old/a.flv"), "/d/clips.flv.old/a");
    // Without ".flv" (the test is case-sensitive): the path without its extension.
    EXPECT_EQ(engine::SideFileBaseName("/x/movie.FLV"), "/x/movie");
    EXPECT_EQ(engine::SideFileBaseName("/x/capture.bin"), "/x/capture");
    // The only dot is in the folder's name, so there is no extension to remove and the path stays
    // whole.
    EXPECT_EQ(engine::SideFileBaseName("/x.d/capture"), "/x.d/capture");
    EXPECT_EQ(engine::SideFileBaseName("relative"), "relative");
}

TEST_F(TagWalkerTest, SideFileNeverOverwritesTheInput) {
    // "clip.264" has the base name "clip", so its video side file would be the input.
    Bytes file = Concat({FileHeader(), kMp3});
    Analysis a =
        Analyse(parser, dir.file("clip.264"), file, {.outputVideo = true, .outputAudio = true});
    // Opening the side file for writing would have emptied the input, so the bytes are compared
    // with what was written. The refusal concerns that one file: the tag is still reported and the
    // .pcm is still created.
    EXPECT_EQ(ReadFile(dir.file("clip.264")), file);
    EXPECT_EQ(a.listener.tags.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir.file("clip.pcm")));
    EXPECT_EQ(
        parser.sideFileFailures(),
        (std::vector<engine::SideFileFailure>{{dir.file("clip.264"), "it is the file analysed"}}));
}

TEST_F(TagWalkerTest, SideFileThatCannotBeCreatedLeavesTheAnalysisAloneAndIsReported) {
    std::filesystem::create_directory(dir.file("m.pcm"));  // fopen of a folder fails, even for root
    Analysis a = Analyse(parser, dir.file("m.flv"), Concat({FileHeader(), AacTag(1, {1, 2, 3}, 0)}),
                         {.outputVideo = true, .outputAudio = true});
    EXPECT_EQ(a.listener.tags.size(), 1u);
    EXPECT_EQ(a.listener.messages, std::vector<std::string>{"Finish!"});
    // Only the audio side file is listed. Its path and the system's error text are kept in the
    // parser as well as in the log, while the listener sees an ordinary finish.
    EXPECT_EQ(parser.sideFileFailures(),
              (std::vector<engine::SideFileFailure>{{dir.file("m.pcm"), "Is a directory"}}));
    EXPECT_NE(std::find(a.log.begin(), a.log.end(),
                        "[ERROR] [flvparse] [ParseFLVFile] side file " + dir.file("m.pcm") +
                            " could not be completed: Is a directory"),
              a.log.end());
    // The next analysis starts without the failure.
    Analyse(parser, dir.file("n.flv"), Concat({FileHeader(), kMp3}), {.outputAudio = true});
    EXPECT_TRUE(parser.sideFileFailures().empty());
}

// A write that fails (here every write: /dev/full) cuts the file short and is reported once.
TEST_F(TagWalkerTest, SideFileWriteFailureIsReported) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // The link has the name the side file will get, so opening it works and only the writes fail.
    std::filesystem::create_symlink("/dev/full", dir.file("w.pcm"));
    Bytes file = FileHeader();
    // The 100 tags carry about 400,000 bytes, so there is much left to write after the first
    // failure. The single entry expected below shows that it is not reported again for later tags.
    for (std::uint32_t k = 0; k < 100; ++k) file = Concat({file, AacTag(1, Bytes(4000, 7), k)});
    Analysis a = Analyse(parser, dir.file("w.flv"), file, {.outputAudio = true});
    EXPECT_EQ(a.listener.tags.size(), 100u);
    EXPECT_EQ(
        parser.sideFileFailures(),
        (std::vector<engine::SideFileFailure>{{dir.file("w.pcm"), "No space left on device"}}));
}

TEST_F(TagWalkerTest, FileThatCannotBeOpenedClearsTheEarlierResults) {
    // Fills the parser first, since otherwise the empty results below would prove nothing.
    Analyse(parser, dir.file("a.flv"), Concat({FileHeader(), kMp3}));
    ASSERT_EQ(parser.segments().size(), 2u);
    RecordingListener listener;
    parser.ParseFLVFile(dir.file("missing.flv"), {}, listener);
    EXPECT_EQ(listener.messages, std::vector<std::string>{"Failed to open file!"});
    EXPECT_EQ(parser.openError(), ENOENT);
    // Starts at 9 so that the zero sum has to come from the call.
    std::uint64_t video = 9, audio = 9;
    parser.GetTagCounts(video, audio);
    EXPECT_EQ(video + audio, 0u);
    EXPECT_TRUE(parser.segments().empty());

    // Linux lets a folder be opened for reading and fails only the read, with EISDIR. The parser
    // has to report this in the same way as a missing file.
    RecordingListener folder;
    parser.ParseFLVFile(dir.path().string(), {}, folder);
    EXPECT_EQ(folder.messages, std::vector<std::string>{"Failed to open file!"});
    EXPECT_EQ(parser.openError(), EISDIR);
}

TEST_F(TagWalkerTest, GetTagPosBeyondTheLastSegmentWarns) {
    Analyse(parser, dir.file("five.flv"), Bytes{'F', 'L', 'V', 1, 5});
    RecordingListener listener;
    // Starts at 5 to show that a failed lookup sets both positions to 0 and does not leave the
    // caller's values in place.
    std::int64_t begin = 5, end = 5;
    EXPECT_FALSE(parser.GetTagPos(1, begin, end, listener));
    EXPECT_EQ(begin, 0);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(listener.messages, std::vector<std::string>{"Warning:tag idx exceeds."});

    Analyse(parser, dir.file("a.flv"), Concat({FileHeader(), kMp3}));
    RecordingListener quiet;
    // Index 1 is the first tag, because index 0 is the file header.
    EXPECT_TRUE(parser.GetTagPos(1, begin, end, quiet));
    EXPECT_EQ(begin, 13);
    EXPECT_EQ(end, 48);
    // This is the largest index there is. A bounds test that added 1 to it would wrap round to 0
    // and let it through.
    EXPECT_FALSE(parser.GetTagPos(~std::uint64_t{0}, begin, end, quiet));
    EXPECT_EQ(quiet.messages.size(), 1u);
}

// A file that ends (or a tag that is too small) inside each field of each tag type: the walk
// stops there, the tag before it stays, nothing of the broken tag is reported or counted.
struct CutCase {
    const char* name;
    Bytes brokenTag;  // bytes after one good MP3 tag
    const char* logLine;
    bool outputs;
    engine::TagFault fault = engine::TagFault::CutShort;
};

class CutTagTest : public TagWalkerTest, public ::testing::WithParamInterface<CutCase> {};

// Keeps the first bytes of a tag and leaves its DataSize as it was, so the tag claims more than
// the file holds. keep must not exceed the tag's size.
Bytes Cut(const Bytes& tag, std::size_t keep) {
    return Bytes(tag.begin(), tag.begin() + keep);
}

TEST_P(CutTagTest, StopsTheWalkAndKeepsWhatCameBefore) {
    const CutCase& c = GetParam();
    ParseOptions options{.outputVideo = c.outputs, .outputAudio = c.outputs};
    Analysis a =
        Analyse(parser, dir.file("cut.flv"), Concat({FileHeader(), kMp3, c.brokenTag}), options);
    EXPECT_TRUE(Has(a.log, std::string("[ERROR] [flvparse] ") + c.logLine))
        << ::testing::PrintToString(a.log);
    EXPECT_EQ(a.listener.tags.size(), 1u);
    EXPECT_EQ(parser.segments().size(), 2u);
    EXPECT_EQ(parser.walkEnd(), engine::WalkEnd::TagFailed);
    ASSERT_TRUE(parser.tagFailure());
    // The failure is placed at the start of the broken tag, 13 + 36 = 49, and not at the field
    // where reading stopped.
    EXPECT_EQ(parser.tagFailure()->offset, static_cast<std::int64_t>(13 + kMp3.size()));
    EXPECT_EQ(parser.tagFailure()->fault, c.fault);
    EXPECT_EQ(parser.tagFailure()->tagType, c.brokenTag[0] & 0x1F);
    std::uint64_t video = 0, audio = 0;
    parser.GetTagCounts(video, audio);
    EXPECT_EQ(video, 0u);
    EXPECT_EQ(audio, 1u);
    // The timestamps must agree with the counts: a tag that fails halfway may not leave its time
    // behind, or later intervals would include a tag that is not listed.
    EXPECT_EQ(parser.state().videoTimestamps.size(), 0u);
    EXPECT_EQ(parser.state().audioTimestamps.size(), 1u);
    EXPECT_EQ(a.listener.messages, std::vector<std::string>{"Finish!"});
}

// The cuts below follow from the layout: bytes 0 to 10 are the tag header, byte 11 holds the
// flags, and from byte 12 come the AAC packet type, the four AVC packet bytes or the VP6 byte.
// Keeping 14 bytes of kAvc therefore ends inside its packet header, and keeping 25 ends in its
// data.
const Bytes kAac = AacTag(1, Bytes(30, 0x21), 5);
const Bytes kAvc = AvcTag(1, 1, NalUnits(4, {Bytes(30, 0x65)}), 5);
const Bytes kVp6 = VideoTag(0x14, Bytes(30, 0x22), 5);
const Bytes kScript = ScriptTag(amf::OnMetaData({{"width", amf::Number(640)}}), 0);

std::vector<CutCase> CutCases() {
    // TooSmall is for a tag that is whole but whose DataSize cannot hold its own header: AAC and
    // VP6 need 2 bytes, and AVC needs 5, so 3 fails. The other cases keep the default CutShort,
    // where the file ends before the tag does.
    std::vector<CutCase> cases = {
        {"AudioDataSize0", Tag(8, {}, 5),
         "[ParseAudioTag] DataSize too small for the audio header: 0", false,
         engine::TagFault::TooSmall},
        {"AacDataSize1", Tag(8, {0xAF}, 5),
         "[ParseAudioTag] DataSize too small for the audio header: 1", false,
         engine::TagFault::TooSmall},
        {"AudioNoFlags", Cut(kAac, 11), "[ParseAudioTag] read audio header failed", false},
        {"AacNoPacketType", Cut(kAac, 12), "[ParseAudioTag] read AACPacketType failed", false},
        {"AudioInData", Cut(kAac, 20), "[ParseAudioTag] read flv audio data failed", false},
        {"AudioInPreviousTagSize", Cut(kAac, kAac.size() - 1),
         "[ParseAudioTag] read the iPreviousTagSize failed", false},
        {"VideoDataSize0", Tag(9, {}, 5),
         "[ParseVideoTag] DataSize too small for the video header: 0", false,
         engine::TagFault::TooSmall},
        {"AvcDataSize3", Tag(9, {0x17, 1, 0}, 5),
         "[ParseVideoTag] DataSize too small for the video header: 3", false,
         engine::TagFault::TooSmall},
        {"Vp6DataSize1", Tag(9, {0x14}, 5),
         "[ParseVideoTag] DataSize too small for the video header: 1", false,
         engine::TagFault::TooSmall},
        {"VideoNoFlags", Cut(kAvc, 11), "[ParseVideoTag] read video header failed", false},
        {"AvcInPacketHeader", Cut(kAvc, 14), "[ParseVideoTag] read AVCPacketHeader failed", false},
        {"Vp6NoAdjustment", Cut(kVp6, 12), "[ParseVideoTag] read VP6 byte failed", false},
        {"VideoInData", Cut(kAvc, 25), "[ParseVideoTag] read flv video data failed", false},
        {"VideoInPreviousTagSize", Cut(kAvc, kAvc.size() - 2),
         "[ParseVideoTag] read the iPreviousTagSize failed", false},
        {"ScriptDataSize0", Tag(18, {}, 0), "[ParseScriptTag] read the flv meta data failed", false,
         engine::TagFault::TooSmall},
        {"ScriptInBody", Cut(kScript, 20), "[ParseScriptTag] read the flv meta data failed", false},
        {"ScriptInPreviousTagSize", Cut(kScript, kScript.size() - 3),
         "[ParseScriptTag] read the iPreviousTagSize failed", false},
        // A tag that claims 16 MB in a file that ends after a few bytes of it.
        {"Video16MBInShortFile", Cut(Tag(9, Bytes(100, 0x17), 5, 0xFFFFFF), 60),
         "[ParseVideoTag] read flv video data failed", false},
    };
    // The data of a tag that feeds a side file is read, not passed over: the same cuts again.
    for (const char* name : {"AudioInData", "AudioInPreviousTagSize", "VideoInData",
                             "VideoInPreviousTagSize", "Video16MBInShortFile"}) {
        // Walks a copy because push_back may move the vector's elements while the loop is reading
        // them. Each of the five names matches once, which adds five cases to the list.
        for (const CutCase& c : std::vector<CutCase>(cases)) {
            if (std::string(c.name) == name) {
                CutCase kept = c;
                kept.outputs = true;
                cases.push_back(kept);
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Truncations, CutTagTest, ::testing::ValuesIn(CutCases()),
                         [](const auto& info) {
                             // A repeated case has the same name as its first form, and test names
                             // must be unique within a suite, so the suffix tells them apart.
                             return std::string(info.param.name) +
                                    (info.param.outputs ? "WithSideFiles" : "");
                         });

// The codec is taken from the flags byte, 0x14 with 4 in its low half, before the data is read. It
// is not taken back when the data turns out to be cut, although the tag itself is not listed.
TEST_F(TagWalkerTest, VideoTagCutInItsDataStillSetsTheLastCodec) {
    Analyse(parser, dir.file("v.flv"), Concat({FileHeader(), kMp3, Cut(kVp6, 20)}));
    EXPECT_EQ(parser.state().lastVideoCodecId, 4);
}

// Only the last byte of PreviousTagSize is missing. The script body has been read by then, and its
// width of 640 stays although the tag fails.
TEST_F(TagWalkerTest, ScriptTagCutInPreviousTagSizeKeepsItsMetadata) {
    Analyse(parser, dir.file("m.flv"), Concat({FileHeader(), Cut(kScript, kScript.size() - 1)}));
    EXPECT_EQ(parser.state().metaData.width, 640);
}

TEST_F(TagWalkerTest, ResetRestoresTheStartValues) {
    Analyse(parser, dir.file("a.flv"), Concat({FileHeader(), kAvc, kScript}));
    parser.ResetParseState();
    EXPECT_TRUE(parser.segments().empty());
    EXPECT_EQ(parser.sideFiles().nalLengthSize(), 4);
    EXPECT_EQ(parser.state().lastVideoCodecId, -1);
    EXPECT_EQ(parser.state().metaData.width, -1);
    EXPECT_EQ(parser.state().avcProfile, 0);
}

}  // namespace

namespace {

// Every call an observer gets, one line each.
class EventLog : public engine::TagObserver {
public:
    void OnFileHeader(const std::uint8_t*, std::size_t size) override {
        lines.push_back("header " + std::to_string(size));
    }
    void OnTag(const engine::ObservedTag& tag) override {
        lines.push_back("tag " + std::to_string(tag.offset) + " " + std::to_string(tag.tagType) +
                        " " + std::to_string(tag.headSize + tag.restSize));
    }
    void OnTagFault(std::int64_t offset, const std::uint8_t*, engine::TagFault,
                    std::int64_t) override {
        lines.push_back("fault " + std::to_string(offset));
    }
    void OnTrailingBytes(std::int64_t offset, std::size_t count) override {
        lines.push_back("trailing " + std::to_string(offset) + " " + std::to_string(count));
    }
    void OnSkipped(std::int64_t begin, std::int64_t end, bool) override {
        lines.push_back("skipped " + std::to_string(begin) + " " + std::to_string(end));
    }
    void OnWalkEnd(engine::WalkEnd, std::int64_t end) override {
        lines.push_back("end " + std::to_string(end));
    }
    std::vector<std::string> lines;
};

// The walk feeds any number of observers the same calls, and the side files are one more of
// them: asking for them changes nothing the others are shown.
TEST_F(TagWalkerTest, EveryObserverIsShownTheSameWalk) {
    AvcConfig config;
    config.sps = {{0x67, 0x42}};
    config.pps = {{0x68, 0xCE}};
    const Bytes file = Concat({FileHeader(), AvcTag(1, 0, AvcConfigRecord(config), 0), kMp3,
                               AvcTag(1, 1, NalUnits(4, {{0x65, 0x88}}), 40), Bytes{0x09, 0x00}});
    WriteFile(dir.file("o.flv"), file);
    RecordingListener listener;
    EventLog alone;
    parser.ParseFLVFile(dir.file("o.flv"), {}, listener, &alone);
    EXPECT_EQ(alone.lines.size(), 6u);  // the header, three tags, the trailing bytes, the end

    EventLog first, second;
    parser.ParseFLVFile(dir.file("o.flv"), {.outputVideo = true}, listener,
                        engine::TagObservers{&first, nullptr, &second});
    EXPECT_EQ(first.lines, alone.lines);
    EXPECT_EQ(second.lines, alone.lines);
    EXPECT_EQ(ReadFile(dir.file("o.264")),
              (Bytes{0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68, 0xCE, 0, 0, 0, 1, 0x65, 0x88}));
}

}  // namespace
