// The texts of a capture: the downloaded size, the URL checks, the output file (of an RTMP and
// of an HTTP URL), the tool's arguments and where the tool is found.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "capture/capture_controller.h"
#include "capture/capture_url.h"
#include "capture/format_file_size.h"
#include "capture/http_file_name.h"
#include "capture/rtmpdump.h"
#include "framework/process/command_line.h"
#include "framework/process/split.h"
#include "test_process.h"

namespace {

struct SizeCase {
    std::uint64_t size;
    const char* text;
};

// The fixture has no state; it only ties the case type to the tests, so that each row runs and
// fails on its own.
class FormatFileSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FormatFileSizeTest, UnitAndDigits) {
    EXPECT_EQ(capture::FormatFileSize(GetParam().size), GetParam().text);
}

// A limit still belongs to the smaller unit: 1024 stays in bytes and 1025 is the first size in KB.
// The three digits are rounded, not cut: 1025 / 1024 is 1.00098 and shows as 1.001. GB is the last
// unit, so the largest 64-bit size keeps growing in front of the point.
INSTANTIATE_TEST_SUITE_P(
    UnitLimits, FormatFileSizeTest,
    ::testing::Values(SizeCase{0, "0B"}, SizeCase{1, "1B"}, SizeCase{1024, "1024B"},
                      SizeCase{1025, "1.001KB"}, SizeCase{1536, "1.500KB"},
                      SizeCase{1048576, "1024.000KB"}, SizeCase{1048577, "1.000MB"},
                      SizeCase{1073741824, "1024.000MB"}, SizeCase{1073741825, "1.000GB"},
                      // Beyond a signed 32-bit size.
                      SizeCase{2147483648u, "2.000GB"}, SizeCase{5368709120u, "5.000GB"},
                      SizeCase{UINT64_MAX, "17179869184.000GB"}));

// An empty streamName means that the text is not accepted as an RTMP URL.
struct UrlCase {
    const char* text;
    std::optional<std::string> streamName;
};

class StreamNameTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(StreamNameTest, PrefixAndName) {
    EXPECT_EQ(capture::StreamNameOf(GetParam().text), GetParam().streamName);
}

// The name is whatever follows the last slash, taken as it is: blanks, the query and %20 stay.
// Without a slash the whole text is the name, as for "rtmp". Nothing after the last slash, a
// prefix in capitals or a blank in front gives no name.
INSTANTIATE_TEST_SUITE_P(
    Urls, StreamNameTest,
    ::testing::Values(UrlCase{"rtmp://host/app/live", "live"},
                      // Only four characters are compared.
                      UrlCase{"rtmpe://host/app/live", "live"}, UrlCase{"rtmp", "rtmp"},
                      UrlCase{"rtmp://host/app/live stream?k=a%20b", "live stream?k=a%20b"},
                      UrlCase{"RTMP://host/app/live", std::nullopt},
                      UrlCase{"rtmp://host/app/", std::nullopt}, UrlCase{"rtm", std::nullopt},
                      UrlCase{"", std::nullopt}, UrlCase{" rtmp://host/app/live", std::nullopt},
                      UrlCase{"/home/u/rtmp/live.flv", std::nullopt}));

// The three pieces are simply put one after the other, so the folder brings its own trailing
// slash, and a name that already ends in .flv gets the extension a second time.
TEST(CaptureFile, DataFolderNameAndExtensionJoinedAsTheyAre) {
    EXPECT_EQ(capture::CaptureFileIn("/app/Kestova/", "live"), "/app/Kestova/live.flv");
    EXPECT_EQ(capture::CaptureFileIn("/app/Kestova/", "rtmp"), "/app/Kestova/rtmp.flv");
    EXPECT_EQ(capture::CaptureFileIn("/a b/Kestova/", "x y.flv"), "/a b/Kestova/x y.flv.flv");
}

// As with UrlCase, an empty fileName stands for a URL that is refused.
struct HttpNameCase {
    const char* url;
    std::optional<std::string> fileName;
};

class HttpFileNameTest : public ::testing::TestWithParam<HttpNameCase> {};

TEST_P(HttpFileNameTest, LastSegmentMadeSafe) {
    EXPECT_EQ(capture::HttpFileNameOf(GetParam().url), GetParam().fileName);
}

// The last segment is separated before its escapes are decoded, so %2F cannot start a new folder:
// "..%2F..%2Fetc%2Fpasswd" decodes to "../../etc/passwd", the slashes become underscores, and so
// does the leading dot. Replacement goes byte by byte, which is why the two bytes of %C2%85 and
// the two of the cut %E7%9B give four underscores. An empty or ".." segment falls back on the host
// name without its port. The extension is added unless the name already ends in it, in either case
// of letters.
INSTANTIATE_TEST_SUITE_P(
    Urls, HttpFileNameTest,
    ::testing::Values(
        HttpNameCase{"http://host/live/room.flv?sign=abc&t=1", "room.flv"},
        HttpNameCase{"https://cdn.example.com:8443/live/room.flv#frag", "room.flv"},
        HttpNameCase{"http://host/live/room", "room.flv"},
        HttpNameCase{"http://host/live/ROOM.FLV", "ROOM.FLV"},
        HttpNameCase{"http://host/live/room.flv.part", "room.flv.part.flv"},
        // Nothing of the URL reaches a path outside the data folder.
        HttpNameCase{"http://host/live/..", "host.flv"}, HttpNameCase{"http://host/", "host.flv"},
        HttpNameCase{"http://host", "host.flv"}, HttpNameCase{"http://host/live/", "host.flv"},
        HttpNameCase{"http://host/a/..%2F..%2Fetc%2Fpasswd", "_._.._etc_passwd.flv"},
        HttpNameCase{"http://host/live/.hidden", "_hidden.flv"},
        HttpNameCase{"http://host/live/...", "_...flv"},
        HttpNameCase{"http://host/live/a%00b%0A%3B%24(rm)%20c", "a_b____rm__c.flv"},
        // Letters beyond ASCII stay when they are valid UTF-8; controls, cut, overlong and
        // surrogate sequences do not.
        HttpNameCase{"http://host/live/%E7%9B%B4%E6%92%AD.flv", "\u76f4\u64ad.flv"},
        HttpNameCase{"http://host/live/caf%C3%A9", "caf\u00e9.flv"},
        HttpNameCase{"http://host/live/%C2%85%E7%9B", "____.flv"},
        HttpNameCase{"http://host/live/%C0%AE%ED%A0%80%FF", "______.flv"},
        HttpNameCase{"http://[::1]:8080/", "___1_.flv"},
        // Not an HTTP URL libcurl can parse, or not an HTTP URL at all.
        HttpNameCase{"http://", std::nullopt}, HttpNameCase{"http://host:99999/a", std::nullopt},
        HttpNameCase{"http://host/a b", std::nullopt}, HttpNameCase{"HTTP://host/a", std::nullopt},
        HttpNameCase{"ftp://host/a.flv", std::nullopt},
        HttpNameCase{"rtmp://host/live/a", std::nullopt}));

// The limit applies to the name before the extension, so the complete file name is four bytes
// longer than kMaxHttpNameBytes.
TEST(HttpFileName, LongSegmentIsCut) {
    const std::string name = *capture::HttpFileNameOf("http://host/" + std::string(300, 'a'));
    EXPECT_EQ(name, std::string(capture::kMaxHttpNameBytes, 'a') + ".flv");
}

TEST(SizeLabels, HideUnlessThePathBoxHoldsACaptureUrl) {
    for (const char* shown :
         {"rtmp://h/a/b", "rtmp", "rtmpe://h/a/b", "http://h/live/a.flv", "https://h/a"}) {
        EXPECT_FALSE(capture::CaptureController::HidesSizeLabels(shown)) << shown;
    }
    for (const char* hidden :
         {"", "/tmp/a.flv", "RTMP://h/a/b", "rtm", "HTTP://h/a", "http:/h/a", "httpx://h"}) {
        EXPECT_TRUE(capture::CaptureController::HidesSizeLabels(hidden)) << hidden;
    }
}

struct ArgumentCase {
    std::string url;
    std::string file;
};

class RtmpdumpArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

// The rows with blanks show that a path or URL is passed on whole, without quotes of its own. In
// the last row the name is "-v", yet it cannot be taken for the option because it stays inside the
// longer argument.
TEST_P(RtmpdumpArgumentsTest, EachPieceIsOneArgument) {
    const ArgumentCase& c = GetParam();
    const std::vector<std::string> args = capture::RtmpdumpArguments(c.url, c.file);
    // The list begins with an empty argument, which must stay in front of -o.
    EXPECT_EQ(args, (std::vector<std::string>{"", "-o", c.file, "-r", c.url, "-v"}));
    if (c.url.find(' ') == std::string::npos && c.file.find(' ') == std::string::npos) {
        // Without blanks, the words of " -o FILE -r URL -v" cut at blanks.
        std::vector<std::string> words;
        // The leading blank is what yields the empty first word, so the split text has the same
        // six entries as the list. With a blank in the URL or file the split would give more
        // words, hence the condition.
        framework::process::split(" -o " + c.file + " -r " + c.url + " -v", words, " ");
        EXPECT_EQ(args, words);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RtmpdumpArgumentsTest,
    ::testing::Values(ArgumentCase{"rtmp://host/app/live", "/app/Kestova/live.flv"},
                      ArgumentCase{"rtmp", "/app/Kestova/rtmp.flv"},
                      ArgumentCase{"rtmp://host/app/live", "/my videos/Kestova/live.flv"},
                      ArgumentCase{"rtmp://host/app/a b", "/app/Kestova/a b.flv"},
                      ArgumentCase{"rtmp://host/app/-v", "/app/Kestova/-v.flv"}));

// Here the empty argument has to appear as a pair of quotes, or it would vanish from the printed
// line; the other arguments need no quoting.
TEST(RtmpdumpArguments, CommandLineAsTheToolExpectsIt) {
    const std::vector<std::string> args =
        capture::RtmpdumpArguments("rtmp://host/app/live", "/app/Kestova/live.flv");
    EXPECT_EQ(framework::process::command_line("rtmpdump", args),
              "rtmpdump \"\" -o /app/Kestova/live.flv -r rtmp://host/app/live -v");
}

// The same folder is asked three times: without the file, with a file that may not be executed,
// and with an executable one. Only the last gives the full path; the bare name leaves the search
// to PATH.
TEST(RtmpdumpPath, ProgramFolderFirstThenPath) {
    capturetest::TempFolder folder;
    const std::string programFolder = folder.path().string();
    EXPECT_EQ(capture::RtmpdumpPathIn(programFolder), "rtmpdump");

    const std::string own = programFolder + "/rtmpdump";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the next check. A newly created file has no execute permission, which the second case
    // depends on.
    std::ofstream(own) << "#!/bin/sh\n";
    EXPECT_EQ(capture::RtmpdumpPathIn(programFolder), "rtmpdump") << "not executable";
    ASSERT_EQ(::chmod(own.c_str(), 0755), 0);
    EXPECT_EQ(capture::RtmpdumpPathIn(programFolder), own);
}

}  // namespace
