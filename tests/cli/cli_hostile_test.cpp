// vexlor-cli under hostile conditions: side files that cannot be written, closed standard
// streams, FIFOs, files cut after the analysis, a file past 4 GB under an address-space cap.
// Each case checks the exit status, the messages and what stays on disk.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_listener.h"
#include "cli/hex_output.h"
#include "cli_fixtures.h"
#include "cli_runner.h"
#include "presentation/analysis_session.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAGORA_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TAGORA_UNDER_SANITIZER 1
#endif
#endif

namespace clitest {
namespace {

using flvtest::Bytes;
namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 64 raw AAC frames of 4000 bytes: a ".pcm" of 256,000 bytes.
constexpr std::size_t kFrames = 64;
constexpr std::size_t kFrameBytes = 4000;

Bytes AacFlv() {
    Bytes file = flvtest::FileHeader();
    for (std::size_t k = 0; k < kFrames; ++k) {
        file = flvtest::Concat(
            {file, flvtest::AacTag(1, Bytes(kFrameBytes, static_cast<std::uint8_t>(k)),
                                   static_cast<std::uint32_t>(23 * k))});
    }
    return file;
}

Bytes AacFrames() {
    Bytes frames;
    for (std::size_t k = 0; k < kFrames; ++k) {
        frames.insert(frames.end(), kFrameBytes, static_cast<std::uint8_t>(k));
    }
    return frames;
}

std::string Incomplete(const fs::path& sideFile, const char* reason) {
    return "output could not be completed: " + sideFile.string() + ": " + reason;
}

// A tmpfs of 64 KB on a folder of its own, for as long as the object lives; mounting needs a
// privilege the test may not have.
class SmallFilesystem {
public:
    explicit SmallFilesystem(const fs::path& folder) : m_folder(folder) {
        fs::create_directory(folder);
        m_mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
        if (!m_mounted) m_error = errno;
    }
    ~SmallFilesystem() {
        if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    int error() const { return m_error; }

private:
    fs::path m_folder;
    bool m_mounted = false;
    int m_error = 0;
};

TEST(CliHostile, SideFileOnAFullFilesystemIsReportedAndKeepsItsBeginning) {
    CliInstall cli;
    SmallFilesystem small(cli.folder() / "small");
    if (!small.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(small.error());
    }
    // The input lies outside; only a link to it (and so its side file) is on the small one.
    const fs::path input = cli.write("in.flv", AacFlv());
    const fs::path link = cli.folder() / "small" / "in.flv";
    fs::create_symlink(input, link);

    const RunResult result = cli.run({"--audio-out", link.string()});
    const fs::path pcm = cli.folder() / "small" / "in.pcm";
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Lines(result.err),
              (std::vector<std::string>{"Finish!", Incomplete(pcm, "No space left on device")}));
    // The analysis and its report stand.
    EXPECT_EQ(result.out, cli.run({link.string()}).out);
    // What the side file holds is a true beginning of the frames, cut short.
    const std::string held = ReadText(pcm);
    const Bytes frames = AacFrames();
    EXPECT_LT(held.size(), frames.size());
    EXPECT_EQ(held, std::string(frames.begin(), frames.begin() + held.size()));
}

TEST(CliHostile, SideFileInAnUnwritableFolderIsReported) {
    std::vector<std::string> asUser;
    if (::geteuid() == 0) {
        if (!HaveProgram("setpriv")) GTEST_SKIP() << "running as root and setpriv is missing";
        asUser = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    CliInstall cli;
    fs::permissions(cli.folder(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    const fs::path folder = cli.folder() / "ro";
    fs::create_directory(folder);
    const fs::path input = folder / "in.flv";
    const Bytes file = AacFlv();
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);

    const RunResult result = cli.runWrapped(asUser, {"--json", "--audio-out", input.string()});
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(result.status, 1);
    const fs::path pcm = folder / "in.pcm";
    EXPECT_EQ(Lines(result.err),
              (std::vector<std::string>{"Finish!", Incomplete(pcm, "Permission denied")}));
    // The JSON report carries the message too.
    EXPECT_NE(result.out.find("\"output could not be completed: "), std::string::npos);
    EXPECT_FALSE(fs::exists(pcm));
}

TEST(CliHostile, FolderInThePlaceOfASideFileIsReported) {
    CliInstall cli;
    const fs::path input = cli.write("in.flv", AacFlv());
    fs::create_directory(cli.folder() / "in.264");
    const RunResult result = cli.run({"--video-out", "--audio-out", input.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Lines(result.err),
              (std::vector<std::string>{"Finish!",
                                        Incomplete(cli.folder() / "in.264", "Is a directory")}));
    EXPECT_TRUE(fs::is_directory(cli.folder() / "in.264"));
    EXPECT_EQ(ReadText(cli.folder() / "in.pcm").size(), kFrames * kFrameBytes);
}

// A closed standard stream must not become the log file.
TEST(CliHostile, ClosedStandardStreams) {
    CliInstall cli;
    const fs::path input = cli.write("in.flv", MetadataFlv());
    const fs::path log = cli.programFolder() / "Kestova" / "vexlor.log";

    // No report can reach anyone: that is a failed write, and the log holds only log lines.
    const RunResult noOutput = cli.runWrapped({}, {"--json", input.string()}, {1});
    EXPECT_EQ(noOutput.status, 1);
    EXPECT_EQ(
        Lines(noOutput.err),
        (std::vector<std::string>{"Finish!", "vexlor-cli: writing the standard output failed"}));
    EXPECT_EQ(ReadText(log).find("\"file\""), std::string::npos) << ReadText(log);

    // Without standard error the report still comes, and the messages go nowhere.
    const RunResult noError = cli.runWrapped({}, {"--json", input.string()}, {2});
    EXPECT_EQ(noError.status, 0);
    EXPECT_TRUE(noError.out.starts_with("{\"file\":")) << noError.out;
    EXPECT_EQ(ReadText(log).find("Finish!"), std::string::npos) << ReadText(log);

    const RunResult noVersion = cli.runWrapped({}, {"--version"}, {0, 1});
    EXPECT_EQ(noVersion.status, 1);
}

TEST(CliHostile, FifoIsAnalysedButRefusedForTheHexView) {
    CliInstall cli;
    const fs::path fifo = cli.folder() / "live.flv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string refusal = "vexlor-cli: " + fifo.string() +
                                " is not a regular file: --hex and --hex-all read the file a "
                                "second time";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--hex", "0"}, std::vector<std::string>{"--hex-all"}}) {
        std::vector<std::string> all = args;
        all.push_back(fifo.string());
        const RunResult result = cli.run(all);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(Lines(result.err), std::vector<std::string>{refusal});
        EXPECT_EQ(result.out, "");
    }

    // The analysis of the FIFO itself reads what a writer puts in.
    const Bytes file = MetadataFlv();
    std::thread writer([&] {
        int fd = -1;
        // The reader opens it soon; a bounded wait, so the test ends even when it does not.
        for (int tries = 0; tries < 1000 && fd < 0; ++tries) {
            fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, 0);
        if (::write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
            ADD_FAILURE() << "writing the FIFO failed";
        }
        ::close(fd);
    });
    const RunResult analysed = cli.run({"--json", fifo.string()});
    writer.join();
    EXPECT_EQ(analysed.status, 0);
    EXPECT_EQ(Lines(analysed.err), std::vector<std::string>{"Finish!"});
    EXPECT_NE(analysed.out.find("\"width\":\"1280\""), std::string::npos) << analysed.out;
}

// The hex step reads the file again after the analysis; here it has been cut in between.
TEST(CliHostile, FileCutAfterTheAnalysisIsRefusedByTheHexStep) {
    TempFolder folder;
    const Bytes file = MetadataFlv();
    const fs::path path = folder.write("cut.flv", file);
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    std::FILE* messages = std::tmpfile();
    ASSERT_NE(messages, nullptr);
    cli::CliListener listener(messages);
    presentation::AnalysisSession session(listener);
    presentation::StartOptions start;
    start.pathText = path.string();
    start.hexLoading = presentation::HexLoading::Deferred;
    ASSERT_EQ(session.Start(start), presentation::StartOutcome::Analysed);

    const std::int32_t lastRow = session.rows().rowCount() - 1;
    EXPECT_EQ(cli::WriteRowHex(sink, session, listener, lastRow), cli::HexOutput::Written);
    EXPECT_EQ(cli::WriteShowAll(sink, session, listener), cli::HexOutput::Written);

    fs::resize_file(path, file.size() - 3);
    EXPECT_EQ(cli::WriteRowHex(sink, session, listener, lastRow), cli::HexOutput::Refused);
    EXPECT_EQ(cli::WriteRowHex(sink, session, listener, 0), cli::HexOutput::Written);
    EXPECT_EQ(cli::WriteShowAll(sink, session, listener), cli::HexOutput::Refused);
    std::fclose(sink);
    std::fclose(messages);
}

// One 287-byte tag of a 4.5 GB file used to cost the whole file in memory.
TEST(CliHostile, LastRowOfASparseFilePastFourGigabytesUnderAnAddressSpaceCap) {
#ifdef TAGORA_UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizers reserve more address space than the cap allows";
#else
    if (!HaveProgram("prlimit")) GTEST_SKIP() << "prlimit is missing";
    CliInstall cli;
    // 257 video tags of the largest DataSize: 13 + 257 x 16,777,230 bytes, past 2^32. Only the
    // headers, flags and PreviousTagSizes are written; the rest stays a hole.
    constexpr std::uint32_t kTags = 257;
    constexpr std::uint32_t kDataSize = 0xFFFFFF;
    const fs::path path = cli.folder() / "sparse.flv";
    {
        std::ofstream out(path, std::ios::binary);
        const Bytes header = flvtest::FileHeader();
        out.write(reinterpret_cast<const char*>(header.data()), 13);
        for (std::uint32_t k = 0; k < kTags; ++k) {
            Bytes bytes = {9};
            flvtest::PutBE(bytes, kDataSize, 3);
            flvtest::PutBE(bytes, (k * 40) & 0xFFFFFF, 3);
            bytes.push_back(static_cast<std::uint8_t>((k * 40) >> 24));
            flvtest::PutBE(bytes, 0, 3);
            bytes.push_back(0x22);  // Sorenson H.263, inter frame
            out.write(reinterpret_cast<const char*>(bytes.data()), 12);
            out.seekp(kDataSize - 1, std::ios::cur);
            Bytes previousTagSize;
            flvtest::PutBE(previousTagSize, kDataSize + 11, 4);
            out.write(reinterpret_cast<const char*>(previousTagSize.data()), 4);
        }
    }
    ASSERT_GT(fs::file_size(path), std::uint64_t{1} << 32);

    Bytes data(kDataSize, 0);
    data[0] = 0x22;
    const Bytes lastTag = flvtest::Tag(9, data, (kTags - 1) * 40);
    const RunResult result =
        cli.runWrapped({"prlimit", "--as=1073741824"},
                       {"--no-limit", "--hex", std::to_string(kTags - 1), path.string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Lines(result.err), std::vector<std::string>{"Finish!"});
    EXPECT_TRUE(result.out == TagHex(lastTag, 0, lastTag.size() - 1) + "\n")
        << result.out.substr(0, 200);
#endif
}

}  // namespace
}  // namespace clitest
