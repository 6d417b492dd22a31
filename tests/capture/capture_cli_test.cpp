// vexlor-cli --capture end to end: the real binary records a live stream that ffmpeg publishes
// to nginx's RTMP module with the real rtmpdump, or that ffmpeg serves over HTTP itself, then
// analyses what it recorded.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "capture/capture_controller.h"
#include "capture/capture_url.h"
#include "capture/format_file_size.h"
#include "http_server.h"
#include "rtmp_server.h"
#include "script_server.h"
#include "test_process.h"

namespace {

using namespace std::chrono_literals;
using capturetest::Lines;
using capturetest::TestProcess;

// A copy of vexlor-cli in a folder of its own (with a blank in its path), so its data folder
// bin/Kestova/ is the test's.
class CliCopy {
public:
    // The folder has to exist before the copy, because copy_file does not create its target's
    // parent. Both calls are the throwing overloads, so a missing binary ends the test here,
    // before any process starts.
    CliCopy() {
        std::filesystem::create_directory(bin());
        std::filesystem::copy_file(VEXLOR_CLI_PATH, bin() / "vexlor-cli");
    }
    const std::filesystem::path& folder() const { return m_temp.path(); }
    std::filesystem::path bin() const { return m_temp.path() / "bin"; }
    // Builds the path without looking at the disk, so tests can also use it to assert that a file
    // was not made.
    std::filesystem::path dataFile(const std::string& name) const {
        return bin() / "Kestova" / name;
    }
    // Each run from one CliCopy writes its output under the same "cli" path, so what a run printed
    // must be read before the next Start. LANG=C keeps system error texts in English, which the
    // tests compare literally. `path` becomes the child's whole PATH, so a folder without rtmpdump
    // makes the tool impossible to find.
    std::unique_ptr<TestProcess> Start(const std::vector<std::string>& args,
                                       const std::string& path = "/usr/bin:/bin") const {
        return std::make_unique<TestProcess>(
            (bin() / "vexlor-cli").string(), args, folder() / "cli",
            std::vector<std::string>{"PATH=" + path, "LANG=C", "HOME=" + folder().string()});
    }
    // The id of the rtmpdump it started, from its log ("create rtmpdump PID Success").
    pid_t ToolPid() const {
        // The log is read afresh on each call, so call this once the capture is known to have
        // started. The first match counts: a log that names several tools gives the id of the
        // earliest.
        const std::string log = capturetest::ReadText(bin() / "Kestova" / "vexlor.log");
        // A smatch holds iterators into the searched string, not copies. It may leave the lambda
        // only because `log` is a named local that lives until the id has been converted.
        const std::smatch match = [&] {
            std::smatch m;
            std::regex_search(log, m, std::regex("create rtmpdump (\\d+) "));
            return m;
        }();
        // Zero stands for "no tool was started", which the refused-URL cases assert. "create
        // rtmpdump 4711 Success" gives 4711.
        return match.empty() ? 0 : static_cast<pid_t>(std::stol(match[1]));
    }

private:
    capturetest::TempFolder m_temp;
};

// Used with regex_match, so the whole line has to fit: "512B" and "1.500KB" do, "1.5KB" and "12KB"
// do not. A wrongly formatted size therefore turns up in OtherLines and fails the tests that list
// those lines exactly.
const std::regex kSizeLine("\\d+B|\\d+\\.\\d{3}(KB|MB|GB)");

// Keeps the printed order, on which the tests rely when they compare each size with the one before
// it and the last one with the file.
std::vector<std::string> SizeLines(const std::string& err) {
    std::vector<std::string> sizes;
    for (const std::string& line : Lines(err)) {
        if (std::regex_match(line, kSizeLine)) sizes.push_back(line);
    }
    return sizes;
}

// The complement of SizeLines. Comparing its result with just "Finish!" also proves that no error
// or warning was printed in between.
std::vector<std::string> OtherLines(const std::string& err) {
    std::vector<std::string> others;
    for (const std::string& line : Lines(err)) {
        if (!std::regex_match(line, kSizeLine)) others.push_back(line);
    }
    return others;
}

// The numbers of a size text, in bytes, for an order check.
double Bytes(const std::string& text) {
    // stod stops at the first character that is not part of the number, so the unit needs no
    // cutting: "1.500KB" gives 1.5 and then 1536. The text is rounded to three decimals, so two
    // different sizes can come out equal; order checks on it must allow equality.
    const double value = std::stod(text);
    if (text.ends_with("GB")) return value * 1073741824.0;
    if (text.ends_with("MB")) return value * 1048576.0;
    if (text.ends_with("KB")) return value * 1024.0;
    return value;
}

// GoogleTest makes a new fixture object for each test, so each one has its own server, stream and
// data folder, and a test may stop its server without touching the others.
class LiveCaptureTest : public ::testing::Test {
protected:
    // The skip reason is asked first, so a machine that cannot run the server skips the test
    // instead of failing it. Either a skip or a failed assertion here keeps the test body from
    // running.
    void SetUp() override {
        m_live = std::make_unique<capturetest::LiveStream>(m_serverFolder.path());
        if (m_live->skipReason()) GTEST_SKIP() << *m_live->skipReason();
        ASSERT_TRUE(m_live->ready()) << m_live->failure();
    }

    // Declared before the stream that is given its path: members are destroyed in reverse order,
    // so the folder goes after the stream.
    capturetest::TempFolder m_serverFolder;
    std::unique_ptr<capturetest::LiveStream> m_live;
    CliCopy m_cli;
};

// Watches one capture from three sides: the file on disk while it grows, the sizes printed to
// stderr, and the JSON report at the end. ffprobe then gives an independent view of the same file.
TEST_F(LiveCaptureTest, RecordsAGrowingFileStopsTheToolAndAnalysesTheFile) {
    auto cli = m_cli.Start({"--capture", m_live->url(), "--seconds", "3", "--json"});
    const std::filesystem::path file = m_cli.dataFile("test.flv");
    // Sampled about every 50 ms, and a size is added only when it differs from the last one. Three
    // entries therefore mean at least two changes, and a sorted list means the file was never seen
    // to shrink.
    std::vector<std::uint64_t> seen;
    while (cli->running()) {
        const std::uint64_t size = capture::CaptureFileSize(file.string());
        if (seen.empty() || size != seen.back()) seen.push_back(size);
        std::this_thread::sleep_for(50ms);
    }
    // The loop above ends when the process does, so this wait mainly fetches the exit status.
    const std::optional<int> status = cli->WaitFor(10s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0) << cli->err();
    EXPECT_GE(seen.size(), 3u) << "the file grows while it is recorded";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    // A size about every 500 ms, never falling, and at last the size of the whole file.
    const std::vector<std::string> sizes = SizeLines(cli->err());
    // Three seconds at one size per 500 ms make about six lines. The bounds of 4 and 8 leave room
    // for the start, the final size and a slow machine.
    EXPECT_GE(sizes.size(), 4u) << cli->err();
    EXPECT_LE(sizes.size(), 8u) << cli->err();
    for (std::size_t i = 1; i < sizes.size(); ++i) EXPECT_LE(Bytes(sizes[i - 1]), Bytes(sizes[i]));
    const std::uint64_t finalSize = std::filesystem::file_size(file);
    // back() on an empty vector is undefined, so this has to be a fatal assertion.
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), capture::FormatFileSize(finalSize));
    EXPECT_EQ(OtherLines(cli->err()), std::vector<std::string>{"Finish!"});

    const pid_t tool = m_cli.ToolPid();
    // Without this, an id of 0 from a log that names no tool would make the check that the process
    // is gone meaningless.
    ASSERT_GT(tool, 0);
    EXPECT_TRUE(capturetest::ProcessGone(tool, "rtmpdump"));

    rapidjson::Document report;
    report.Parse(cli->out().c_str());
    // RapidJSON's member access requires an object, so output that is not JSON has to stop the
    // test here, with the text shown.
    ASSERT_TRUE(report.IsObject()) << cli->out();
    EXPECT_EQ(std::string(report["file"].GetString()), file.string());
    int audio = 0;
    int video = 0;
    // In FLV, tag type 8 is audio and 9 is video. Each comparison adds 0 or 1 to its counter;
    // other types, such as script data, add to neither.
    for (const auto& tag : report["tags"].GetArray()) {
        audio += tag["tagType"].GetInt() == 8;
        video += tag["tagType"].GetInt() == 9;
    }
    EXPECT_GT(audio, 10);
    EXPECT_GT(video, 10);
    // ffprobe reads the same file as H.264 and AAC.
    TestProcess probe(
        "ffprobe",
        {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", file.string()},
        m_cli.folder() / "ffprobe");
    ASSERT_TRUE(probe.WaitFor(10s));
    // Sorted because the order of the two streams in the file is not part of what is checked.
    std::vector<std::string> codecs = Lines(probe.out());
    std::sort(codecs.begin(), codecs.end());
    EXPECT_EQ(codecs, (std::vector<std::string>{"aac", "h264"}));
}

// --capture URL --seconds 4 --follow --json: rows come as the capture records, and once it has
// ended they are the analysis of the recorded file `name` (a plain run on it).
void ExpectFollowedWhileRecordingAndEndedWithTheAnalysis(const CliCopy& cli, const std::string& url,
                                                         const std::string& name) {
    auto run = cli.Start({"--capture", url, "--seconds", "4", "--follow", "--json"});
    // Lines arrive before the capture has ended.
    ASSERT_TRUE(capturetest::WaitUntil(10s, [&] { return Lines(run->out()).size() > 20; }));
    EXPECT_TRUE(run->running());
    const std::optional<int> status = run->WaitFor(15s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0) << run->err();
    EXPECT_EQ(OtherLines(run->err()), std::vector<std::string>{"Finish!"});
    // Taken before the next run, which writes its output where this one did.
    const std::vector<std::string> lines = Lines(run->out());

    const std::filesystem::path file = cli.dataFile(name);
    auto whole = cli.Start({"--json", file.string()});
    ASSERT_EQ(whole->WaitFor(10s), std::optional<int>(0)) << whole->err();
    rapidjson::Document report;
    report.Parse(whole->out().c_str());
    ASSERT_TRUE(report.IsObject());
    const rapidjson::Value& tags = report["tags"];
    // The tags, then the findings of the check as they come, then the statistics.
    std::vector<rapidjson::Document> tagLines;
    for (const std::string& text : lines) {
        rapidjson::Document line;
        line.Parse(text.c_str());
        ASSERT_TRUE(line.IsObject()) << text;
        if (line.HasMember("number")) tagLines.push_back(std::move(line));
    }
    ASSERT_EQ(tagLines.size(), tags.Size());
    for (rapidjson::SizeType row = 0; row < tags.Size(); ++row) {
        EXPECT_EQ(tagLines[row]["begin"].GetInt64(), tags[row]["begin"].GetInt64()) << row;
        EXPECT_EQ(tagLines[row]["end"].GetInt64(), tags[row]["end"].GetInt64()) << row;
        EXPECT_EQ(tagLines[row]["timestamp"].GetUint(), tags[row]["timestamp"].GetUint()) << row;
    }
    rapidjson::Document last;
    last.Parse(lines.back().c_str());
    EXPECT_EQ(last["statistics"]["videoTags"].GetUint64(),
              report["statistics"]["videoTags"].GetUint64());
}

TEST_F(LiveCaptureTest, FollowPrintsTheRowsWhileRecordingAndEndsWithTheAnalysis) {
    ExpectFollowedWhileRecordingAndEndedWithTheAnalysis(m_cli, m_live->url(), "test.flv");
}

// Takes WithParamInterface rather than TestWithParam, because the fixture already derives from
// Test and a second Test base would make its members ambiguous.
class InterruptTest : public LiveCaptureTest, public ::testing::WithParamInterface<int> {};

// The capture is asked to run 60 s but has to be over 5 s after the signal, so running out the
// time cannot pass for a stop.
TEST_P(InterruptTest, StopsTheCaptureAtOnceAndStillAnalyses) {
    auto cli = m_cli.Start({"--capture", m_live->url(), "--seconds", "60"});
    const std::filesystem::path file = m_cli.dataFile("test.flv");
    ASSERT_TRUE(
        capturetest::WaitUntil(10s, [&] { return capture::CaptureFileSize(file.string()) > 0; }));
    // Read while the capture runs, once the file holds data: by then the tool has been started and
    // the log names it.
    const pid_t tool = m_cli.ToolPid();
    ASSERT_GT(tool, 0);
    cli->Signal(GetParam());
    const std::optional<int> status = cli->WaitFor(5s);
    ASSERT_TRUE(status) << "still running after the signal";
    // A signal counts as a normal end of the capture. A process killed by the signal's default
    // action would not get as far as "Finish!" either.
    EXPECT_EQ(*status, 0) << cli->err();
    EXPECT_TRUE(capturetest::ProcessGone(tool, "rtmpdump"));
    EXPECT_EQ(OtherLines(cli->err()), std::vector<std::string>{"Finish!"});
    EXPECT_FALSE(cli->out().empty());
}

// The name function gives the suffixes "Int" and "Term"; without it the cases would be numbered 0
// and 1.
INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return info.param == SIGINT ? "Int" : "Term"; });

TEST_F(LiveCaptureTest, ServerGoingAwayEndsTheCaptureAndSaysSo) {
    auto cli = m_cli.Start({"--capture", m_live->url(), "--seconds", "60"});
    const std::filesystem::path file = m_cli.dataFile("test.flv");
    ASSERT_TRUE(
        capturetest::WaitUntil(10s, [&] { return capture::CaptureFileSize(file.string()) > 0; }));
    const pid_t tool = m_cli.ToolPid();
    m_live->server().Stop();
    const std::optional<int> status = cli->WaitFor(10s);
    ASSERT_TRUE(status) << "the capture went on without its server";
    EXPECT_TRUE(capturetest::ProcessGone(tool, "rtmpdump"));
    const std::vector<std::string> others = OtherLines(cli->err());
    ASSERT_FALSE(others.empty()) << cli->err();
    EXPECT_EQ(others.front(), engine::ResourceString(engine::ids::kRtmpEnded));
    // What was recorded until then is analysed.
    EXPECT_EQ(others.back(), "Finish!");
    EXPECT_NE(*status, 1);
}

TEST(CaptureCli, MissingRtmpdumpIsReported) {
    CliCopy cli;
    auto run =
        cli.Start({"--capture", "rtmp://127.0.0.1/live/test", "--seconds", "3"}, "/nonexistent");
    const std::optional<int> status = run->WaitFor(10s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(Lines(run->err()), std::vector<std::string>{std::string(engine::ResourceString(
                                                              engine::ids::kRtmpStartFailed)) +
                                                          "No such file or directory"});
    EXPECT_TRUE(run->out().empty());
    EXPECT_FALSE(std::filesystem::exists(cli.dataFile("test.flv")));
}

// One URL and whether it gets as far as starting rtmpdump. `name` becomes part of the test's name,
// so it has to be made of letters and digits.
struct UrlCase {
    const char* name;
    // May hold the word PORT, which the test replaces with a port number found at run time.
    std::string url;
    bool toolRuns;  // the URL passes the checks
};

class CaptureUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(CaptureUrlTest, ChecksOfTheUrl) {
    const UrlCase& c = GetParam();
    CliCopy cli;
    std::string url = c.url;
    const std::string port = std::to_string(capturetest::FreeLoopbackPort());
    if (const std::size_t at = url.find("PORT"); at != std::string::npos) url.replace(at, 4, port);
    auto run = cli.Start({"--capture", url, "--seconds", "5"});
    const std::optional<int> status = run->WaitFor(10s);
    ASSERT_TRUE(status);
    // Nothing listens on the port, so a tool that runs ends by itself and nothing is analysed.
    EXPECT_EQ(*status, 1);
    const std::vector<std::string> others = OtherLines(run->err());
    if (!c.toolRuns) {
        EXPECT_EQ(others, std::vector<std::string>{std::string(capture::kInvalidUrlMessage)});
        EXPECT_EQ(cli.ToolPid(), 0);
        return;
    }
    ASSERT_FALSE(others.empty());
    EXPECT_EQ(others.front(), engine::ResourceString(engine::ids::kRtmpEnded));
    const std::string log = capturetest::ReadText(cli.bin() / "Kestova" / "vexlor.log");
    EXPECT_NE(log.find("[StartRtmpDump] open ok."), std::string::npos);
    // The analysis looked at the file the stream name gives, and then named it with the cause.
    ASSERT_GE(others.size(), 3u);
    const std::string& message = others[others.size() - 2];
    EXPECT_TRUE(message == "Failed to open file!" || message == "error: file size = 0") << message;
    EXPECT_TRUE(others.back().starts_with("vexlor-cli: " + (cli.bin() / "Kestova").string() + "/"))
        << others.back();
    EXPECT_GT(cli.ToolPid(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, CaptureUrlTest,
    ::testing::Values(UrlCase{"UpperCaseScheme", "RTMP://127.0.0.1:PORT/live/a", false},
                      UrlCase{"EmptyStreamName", "rtmp://127.0.0.1:PORT/live/", false},
                      UrlCase{"OtherScheme", "ftp://127.0.0.1:PORT/live/a", false},
                      UrlCase{"UpperCaseHttp", "HTTP://127.0.0.1:PORT/live/a", false},
                      UrlCase{"HttpWithoutHost", "http://", false},
                      UrlCase{"EncryptedScheme", "rtmpe://127.0.0.1:PORT/live/a", true},
                      UrlCase{"SchemeAlone", "rtmp", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The analysis of a recorded capture, as JSON: its file, and audio and video tags.
void ExpectAnalysed(const std::string& json, const std::filesystem::path& file) {
    // Its fatal assertions need a void function and leave only this helper, not the calling test.
    // More than ten tags of each kind shows real content without tying the test to an exact
    // length.
    rapidjson::Document report;
    report.Parse(json.c_str());
    ASSERT_TRUE(report.IsObject()) << json;
    EXPECT_EQ(std::string(report["file"].GetString()), file.string());
    int audio = 0;
    int video = 0;
    for (const auto& tag : report["tags"].GetArray()) {
        audio += tag["tagType"].GetInt() == 8;
        video += tag["tagType"].GetInt() == 9;
    }
    EXPECT_GT(audio, 10);
    EXPECT_GT(video, 10);
}

TEST(HttpCaptureCli, RecordsALiveStreamForNSecondsAndAnalysesIt) {
    capturetest::TempFolder folder;
    capturetest::HttpFlvSource source(folder.path());
    ASSERT_TRUE(source.ready()) << source.failure();
    CliCopy cli;
    // The query must not become part of the file name: the capture is expected as room.flv,
    // without "?sign=abc".
    auto run = cli.Start({"--capture", source.url() + "?sign=abc", "--seconds", "3", "--json"});
    const std::filesystem::path file = cli.dataFile("room.flv");
    const std::optional<int> status = run->WaitFor(20s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0) << run->err();
    const std::vector<std::string> sizes = SizeLines(run->err());
    // The same bounds as for the RTMP capture of equal length: about six sizes in 3 s.
    EXPECT_GE(sizes.size(), 4u) << run->err();
    EXPECT_LE(sizes.size(), 8u) << run->err();
    for (std::size_t i = 1; i < sizes.size(); ++i) EXPECT_LE(Bytes(sizes[i - 1]), Bytes(sizes[i]));
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), capture::FormatFileSize(std::filesystem::file_size(file)));
    EXPECT_EQ(OtherLines(run->err()), std::vector<std::string>{"Finish!"});
    ExpectAnalysed(run->out(), file);
    // The source ends by itself once its client has gone, so this shows that the connection was
    // really closed.
    EXPECT_TRUE(source.process().WaitFor(10s)) << "ffmpeg still sends";
}

TEST(HttpCaptureCli, StreamThatTheServerEndsEndsTheCaptureAndSaysSo) {
    capturetest::TempFolder folder;
    capturetest::HttpFlvSource source(folder.path(), 2);
    ASSERT_TRUE(source.ready()) << source.failure();
    CliCopy cli;
    auto run = cli.Start({"--capture", source.url(), "--seconds", "60", "--json"});
    const std::optional<int> status = run->WaitFor(30s);
    ASSERT_TRUE(status) << "the capture went on after the stream's end";
    EXPECT_EQ(*status, 0) << run->err();
    EXPECT_EQ(OtherLines(run->err()),
              (std::vector<std::string>{
                  std::string(engine::ResourceString(engine::ids::kHttpEnded)), "Finish!"}));
    ExpectAnalysed(run->out(), cli.dataFile("room.flv"));
}

TEST(HttpCaptureCli, FollowPrintsTheRowsWhileRecordingAndEndsWithTheAnalysis) {
    capturetest::TempFolder folder;
    capturetest::HttpFlvSource source(folder.path());
    ASSERT_TRUE(source.ready()) << source.failure();
    CliCopy cli;
    // The same helper as for RTMP, so both transports have to give the same follow output.
    ExpectFollowedWhileRecordingAndEndedWithTheAnalysis(cli, source.url(), "room.flv");
}

TEST(HttpCaptureCli, SignalStopsTheTransferAtOnceAndStillAnalyses) {
    capturetest::TempFolder folder;
    capturetest::HttpFlvSource source(folder.path());
    ASSERT_TRUE(source.ready()) << source.failure();
    CliCopy cli;
    auto run = cli.Start({"--capture", source.url(), "--seconds", "60"});
    const std::filesystem::path file = cli.dataFile("room.flv");
    // Waits for more than 20000 bytes, so that the interrupted capture holds something to analyse
    // and the output below cannot be empty for lack of data.
    ASSERT_TRUE(capturetest::WaitUntil(
        15s, [&] { return capture::CaptureFileSize(file.string()) > 20000; }));
    run->Signal(SIGINT);
    const std::optional<int> status = run->WaitFor(5s);
    ASSERT_TRUE(status) << "still running after the signal";
    EXPECT_EQ(*status, 0) << run->err();
    EXPECT_EQ(OtherLines(run->err()), std::vector<std::string>{"Finish!"});
    EXPECT_FALSE(run->out().empty());
}

TEST(HttpCaptureCli, FailureIsStatusOneWithItsReason) {
    capturetest::TempFolder folder;
    capturetest::HttpServer server(folder.path(), "http://127.0.0.1:1/");
    if (server.skipReason()) GTEST_SKIP() << *server.skipReason();
    ASSERT_TRUE(server.running()) << server.failure();
    CliCopy cli;
    auto run = cli.Start({"--capture", server.url("/missing.flv"), "--seconds", "10"});
    const std::optional<int> status = run->WaitFor(20s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(
        OtherLines(run->err()),
        std::vector<std::string>{std::string(engine::ResourceString(engine::ids::kHttpFailed)) +
                                 "The requested URL returned error: 404"});
    EXPECT_TRUE(run->out().empty());
    EXPECT_FALSE(std::filesystem::exists(cli.dataFile("missing.flv")));
}

// -q leaves the end of the stream, the sizes and "Finish!" out, but never a failure.
TEST(HttpCaptureCli, QuietKeepsOnlyFailuresOnStandardError) {
    capturetest::TempFolder folder;
    capturetest::HttpFlvSource source(folder.path(), 2);
    ASSERT_TRUE(source.ready()) << source.failure();
    CliCopy cli;
    auto run = cli.Start({"--capture", source.url(), "--seconds", "60", "--json", "-q"});
    const std::optional<int> status = run->WaitFor(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0) << run->err();
    EXPECT_EQ(run->err(), "");
    ExpectAnalysed(run->out(), cli.dataFile("room.flv"));

    capturetest::HttpServer server(folder.path(), "http://127.0.0.1:1/");
    if (server.skipReason()) GTEST_SKIP() << *server.skipReason();
    ASSERT_TRUE(server.running()) << server.failure();
    auto failed = cli.Start({"--capture", server.url("/missing.flv"), "--seconds", "10", "-q"});
    const std::optional<int> failedStatus = failed->WaitFor(20s);
    ASSERT_TRUE(failedStatus);
    EXPECT_EQ(*failedStatus, 1);
    EXPECT_EQ(failed->err(), std::string(engine::ResourceString(engine::ids::kHttpFailed)) +
                                 "The requested URL returned error: 404\n");
}

// The time an HTTP capture waits for media is vexlor-cli.ini's [Capture] no_media_seconds.
TEST(HttpCaptureCli, AServerThatSendsNoMediaFailsAfterTheSettingsTime) {
    capturetest::ScriptServer server({capturetest::ScriptServer::Answer::Headers, {}});
    ASSERT_TRUE(server.ready()) << server.failure();
    CliCopy cli;
    std::ofstream(cli.bin() / "vexlor-cli.ini") << "[Capture]\nno_media_seconds=1\n";
    auto run = cli.Start({"--capture", server.url(), "--seconds", "60"});
    const std::optional<int> status = run->WaitFor(30s);
    ASSERT_TRUE(status) << "still waiting for media";
    EXPECT_EQ(*status, 1);
    const std::vector<std::string> others = OtherLines(run->err());
    ASSERT_EQ(others.size(), 1u) << run->err();
    EXPECT_EQ(others[0].rfind(engine::ResourceString(engine::ids::kHttpFailed), 0), 0u)
        << others[0];
    EXPECT_NE(others[0].find("Operation too slow"), std::string::npos) << others[0];
    EXPECT_FALSE(std::filesystem::exists(cli.dataFile("room.flv")));
}

// A relay's 1400-byte pieces end inside tags: the capture that --seconds stops is an ordinary
// recording, analysed without a cut tag; one the server cut is analysed as it is.
TEST(HttpCaptureCli, ACaptureStoppedInsideATagIsAnalysedWithoutACutTag) {
    capturetest::TempFolder folder;
    const std::filesystem::path source = folder.path() / "source.flv";
    ASSERT_TRUE(capturetest::MakeStaticFlv(source));
    const std::string flv = capturetest::ReadText(source);
    const capturetest::CutInsideATag cut = capturetest::FindCutInsideATag(flv, 1400, 20000);
    ASSERT_GT(cut.cut, 0u);
    for (const bool serverEnds : {false, true}) {
        SCOPED_TRACE(serverEnds ? "the server ends the stream" : "stopped by --seconds");
        capturetest::ScriptServer server(
            {capturetest::ScriptServer::Answer::Body, flv, 1400, cut.cut, serverEnds});
        ASSERT_TRUE(server.ready()) << server.failure();
        CliCopy cli;
        auto run = cli.Start({"--capture", server.url(), "--seconds", "2", "--json"});
        const std::optional<int> status = run->WaitFor(30s);
        ASSERT_TRUE(status);
        const std::vector<std::string> others = OtherLines(run->err());
        const std::string file = cli.dataFile("room.flv").string();
        if (serverEnds) {
            EXPECT_EQ(*status, 2) << run->err();
            EXPECT_EQ(others,
                      (std::vector<std::string>{
                          std::string(engine::ResourceString(engine::ids::kHttpEnded)), "Finish!",
                          "vexlor-cli: " + file + ": a tag is cut at offset " +
                              std::to_string(cut.lastTagEnd)}));
        } else {
            EXPECT_EQ(*status, 0) << run->err();
            EXPECT_EQ(others, std::vector<std::string>{"Finish!"});
            EXPECT_EQ(std::filesystem::file_size(file), cut.lastTagEnd);
        }
    }
}

}  // namespace
