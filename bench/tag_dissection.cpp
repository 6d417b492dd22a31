// The time to dissect one tag: the largest tag of FILE (a 1080p key frame, say), after the
// sequence headers before it, dissected again and again; the median of the runs is printed,
// and the time to dissect every tag of the file once.
//
//   tag_dissection FILE [RUNS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/dissect.h"
#include "engine/flv_parser.h"

namespace {

class Quiet final : public engine::TagListener {
public:
    bool OnFlvTag(int, int, std::uint32_t, int, std::uint8_t, std::string_view) override {
        return true;
    }
    void OnFlvMessage(std::string_view) override {}
};

std::size_t CountFields(const std::vector<engine::DissectField>& fields) {
    std::size_t count = fields.size();
    for (const engine::DissectField& field : fields) count += CountFields(field.fields);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: tag_dissection FILE [RUNS]\n", stderr);
        return 1;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 201;
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    engine::FlvParser parser;
    Quiet listener;
    engine::ParseOptions options;
    options.limitItems = false;
    parser.ParseFLVFile(argv[1], options, listener);
    const engine::SegmentList& segments = parser.segments();
    if (segments.size() < 2) {
        std::fputs("tag_dissection: no tags\n", stderr);
        return 1;
    }
    auto tagOf = [&](std::size_t k) {
        const engine::FlvSegPos& s = segments[k];
        return std::span<const std::uint8_t>(file.data() + s.beginPos,
                                             static_cast<std::size_t>(s.endPos - s.beginPos + 1));
    };

    // Every tag once, in order, each with what the sequence headers before it said.
    engine::DissectContext context;
    engine::DissectContext atLargest;
    std::size_t largest = 1;
    std::size_t fields = 0;
    const auto wholeStart = std::chrono::steady_clock::now();
    for (std::size_t k = 1; k < segments.size(); ++k) {
        if (tagOf(k).size() > tagOf(largest).size()) {
            largest = k;
            atLargest = context;
        }
        fields += CountFields(engine::DissectTag(tagOf(k), segments[k].beginPos, context));
    }
    const double wholeMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wholeStart)
            .count();

    std::vector<double> times;
    std::size_t largestFields = 0;
    for (int run = 0; run < runs; ++run) {
        engine::DissectContext copy = atLargest;
        const auto start = std::chrono::steady_clock::now();
        const std::vector<engine::DissectField> tree =
            engine::DissectTag(tagOf(largest), segments[largest].beginPos, copy);
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
        largestFields = CountFields(tree);
    }
    std::sort(times.begin(), times.end());
    std::printf("largest tag: row %zu, %zu bytes, %zu fields\n", largest - 1, tagOf(largest).size(),
                largestFields);
    std::printf("dissect the largest tag: median %.1f us, min %.1f us, max %.1f us (%d runs)\n",
                times[times.size() / 2], times.front(), times.back(), runs);
    std::printf("dissect every tag once: %zu tags, %zu fields, %.1f ms\n", segments.size() - 1,
                fields, wholeMs);
    return 0;
}
