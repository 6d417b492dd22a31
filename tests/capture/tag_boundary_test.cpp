// The end of the last complete tag of a stream that arrives in pieces of any size: ffmpeg's FLV
// in random pieces, from single bytes to several tags at once.

#include "capture/tag_boundary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "http_server.h"
#include "script_server.h"
#include "test_process.h"

namespace {

TEST(TagBoundary, IsTheEndOfTheLastCompleteTagWhateverThePieces) {
    capturetest::TempFolder folder;
    const std::filesystem::path source = folder.path() / "source.flv";
    ASSERT_TRUE(capturetest::MakeStaticFlv(source));
    const std::string flv = capturetest::ReadText(source);
    const std::vector<std::size_t> ends = capturetest::TagEnds(flv);
    ASSERT_GT(ends.size(), 20u);
    for (const std::size_t largest : {1u, 7u, 1400u, 40000u}) {
        std::mt19937 random(static_cast<unsigned>(largest));
        std::uniform_int_distribution<std::size_t> piece(1, largest);
        capture::TagBoundary boundary;
        for (std::size_t at = 0; at < flv.size();) {
            const std::size_t size = std::min(piece(random), flv.size() - at);
            boundary.Feed(flv.data() + at, size);
            at += size;
            const auto past = std::upper_bound(ends.begin(), ends.end(), at);
            const std::size_t expected = past != ends.begin() ? *(past - 1) : at >= 13 ? 13 : 0;
            ASSERT_EQ(boundary.completeEnd(), expected) << "after " << at << " bytes";
        }
        EXPECT_EQ(boundary.completeEnd(), flv.size());
    }
}

}  // namespace
