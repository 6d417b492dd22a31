// Runs one analysis with a listener that does nothing and prints its wall time and memory.
//
//   engine_walk FILE [--video] [--audio]
//
// Prints one line of key=value figures: wall milliseconds, peak RSS before and after the
// analysis (getrusage), the number of tags, the largest tag and the memory budget
// largest tag + 20 bytes per tag.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/tool_arguments.h"
#include "engine/flv_parser.h"

namespace {

class NullListener : public engine::TagListener {
public:
    bool OnFlvTag(int, int, std::uint32_t, int, std::uint8_t, std::string_view) override {
        return true;
    }
    void OnFlvMessage(std::string_view) override {}
};

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    // FILE also names the side files of --video and --audio.
    constexpr const char* kUsage = "usage: engine_walk FILE [--video] [--audio]";
    if (const auto end = app::CheckToolArguments(argc, argv, kUsage, {1})) return *end;
    if (argc < 2) {
        std::fprintf(stderr, "%s\n", kUsage);
        return 2;
    }
    engine::ParseOptions options;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--video") == 0) options.outputVideo = true;
        if (std::strcmp(argv[i], "--audio") == 0) options.outputAudio = true;
    }
    engine::FlvParser parser;
    NullListener listener;
    const long before = PeakRssKb();
    const auto start = std::chrono::steady_clock::now();
    parser.ParseFLVFile(argv[1], options, listener);
    const auto stop = std::chrono::steady_clock::now();
    const long after = PeakRssKb();

    std::int64_t largest = 0;
    for (const engine::FlvSegPos& segment : parser.segments()) {
        largest = std::max(largest, segment.endPos - segment.beginPos + 1);
    }
    const auto tags = static_cast<long long>(parser.segments().size()) - 1;
    const long long budgetKb = (largest + 20 * std::max(tags, 0LL)) / 1024;
    std::printf(
        "wall_ms=%.1f rss_before_kb=%ld rss_peak_kb=%ld growth_kb=%ld tags=%lld largest_tag=%lld "
        "budget_kb=%lld\n",
        std::chrono::duration<double, std::milli>(stop - start).count(), before, after,
        after - before, tags, static_cast<long long>(largest), budgetKb);
    return 0;
}
