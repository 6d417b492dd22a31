// The figures of Follow on a live capture: nginx's RTMP module on loopback, ffmpeg pushing
// 1280x720 H.264 at 4 Mbit/s with AAC in real time, and `vexlor-cli --capture URL --seconds N
// --follow --json` recording it with rtmpdump. Printed: the time from a tag being written (the
// capture file first reaching its last byte) to its line being printed (appearing in the
// follower's output), median and 99th percentile; and the CPU the follower itself used (its own
// user and system time, rtmpdump not included) as a share of one core.
//
//   follow_latency VEXLOR_CLI [SECONDS]     SECONDS of capture, 20 by default
//
// Both files are looked at every millisecond, which bounds the error of each latency.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "live_push.h"
#include "rtmp_server.h"
#include "test_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::int64_t SizeOf(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

// User and system time of process `pid` itself, in seconds.
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    // Fields 3 to 13 come before utime (14) and stime (15).
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) stime = std::stod(field);
    }
    return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The value of "end" in one tag line of the JSON Lines; -1 for other lines.
std::int64_t EndOf(const std::string& line) {
    if (line.rfind("{\"number\":", 0) != 0) return -1;
    const std::size_t key = line.rfind("\"end\":");
    if (key == std::string::npos) return -1;
    return std::stoll(line.substr(key + 6));
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[index];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: follow_latency VEXLOR_CLI [SECONDS]\n");
        return 2;
    }
    const std::string cli = argv[1];
    const int seconds = argc > 2 ? std::stoi(argv[2]) : 20;
    capturetest::TempFolder folder;
    capturetest::RtmpServer server(folder.path() / "nginx");
    if (server.skipReason()) {
        std::fprintf(stderr, "skipped: %s\n", server.skipReason()->c_str());
        return 0;
    }
    if (!server.running()) {
        std::fprintf(stderr, "nginx: %s\n", server.failure().c_str());
        return 1;
    }
    const std::string url = server.url("bench");
    capturetest::TestProcess pusher("ffmpeg", bench::LivePushArguments(url, seconds + 15),
                                    folder.path() / "ffmpeg");
    if (!server.WaitForPublisher("bench", 15s)) {
        std::fprintf(stderr, "ffmpeg did not publish: %s\n", pusher.err().c_str());
        return 1;
    }

    // A copy of the program, so that its data folder is this run's.
    const std::filesystem::path bin = folder.path() / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(cli, bin / "vexlor-cli");
    const std::filesystem::path capture = bin / "Kestova" / "bench.flv";
    const std::filesystem::path out = folder.path() / "follow.out";
    capturetest::TestProcess follower(
        (bin / "vexlor-cli").string(),
        {"--capture", url, "--seconds", std::to_string(seconds), "--follow", "--json",
         "--no-limit"},
        folder.path() / "follow",
        std::vector<std::string>{"PATH=/usr/bin:/bin", "LANG=C", "HOME=" + folder.path().string()});

    // When the capture file first reached each size seen, and when each output line appeared.
    std::vector<std::pair<std::int64_t, Clock::time_point>> written;
    std::vector<double> latencies;
    std::ifstream lines;
    std::string pending;
    std::int64_t outRead = 0;
    const Clock::time_point begin = Clock::now();
    double cpu = 0;
    double cpuElapsed = 0;
    while (follower.running()) {
        const Clock::time_point now = Clock::now();
        const std::int64_t size = SizeOf(capture);
        if (written.empty() || size > written.back().first) written.emplace_back(size, now);
        // The follower's own time, taken while it follows (before the last walk and the exit).
        if (now - begin < std::chrono::seconds(seconds) - 1s) {
            cpu = CpuSeconds(follower.pid());
            cpuElapsed = std::chrono::duration<double>(now - begin).count();
        }
        const std::int64_t outSize = SizeOf(out);
        if (outSize > outRead) {
            std::ifstream in(out, std::ios::binary);
            in.seekg(outRead);
            std::string chunk(static_cast<std::size_t>(outSize - outRead), '\0');
            in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            outRead = outSize;
            pending += chunk;
            for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
                const std::int64_t end = EndOf(pending.substr(0, eol));
                pending.erase(0, eol + 1);
                if (end < 0) continue;
                const auto first = std::lower_bound(
                    written.begin(), written.end(), end + 1,
                    [](const auto& entry, std::int64_t bytes) { return entry.first < bytes; });
                if (first == written.end()) continue;
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(now - first->second).count());
            }
        }
        std::this_thread::sleep_for(1ms);
    }
    follower.WaitFor(10s);
    std::printf("follow of a live capture, 1280x720 at 4 Mbit/s, %d s: %zu tags, %.1f MB\n",
                seconds, latencies.size(), static_cast<double>(SizeOf(capture)) / 1e6);
    std::printf("  written to printed: median %.1f ms, 99th percentile %.1f ms (target < 300)\n",
                Percentile(latencies, 0.5), Percentile(latencies, 0.99));
    std::printf("  CPU of vexlor-cli --follow: %.2f %% of one core (target < 5)\n",
                cpuElapsed > 0 ? 100.0 * cpu / cpuElapsed : 0.0);
    return 0;
}
