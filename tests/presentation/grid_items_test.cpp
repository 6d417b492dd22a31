#include "presentation/texts/grid_items.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace presentation {
namespace {

using NameValue = std::pair<std::string, std::string>;

std::vector<NameValue> NamesAndValues(const std::vector<GridItem>& items) {
    std::vector<NameValue> result;
    for (const GridItem& item : items) result.emplace_back(item.name, item.value);
    return result;
}

TEST(GridItems, MetaDataOfAnH264AacFile) {
    engine::FlvMetaData m;
    m.Server = "Lavf59.27.100 s";
    m.width = 1280;
    m.height = 720;
    m.videodatarate = 781;  // 781.25 in the script tag, kept as its integer part
    m.framerate = 29;       // 29.97
    m.videocodecid = 7;
    m.audiocodecid = 10;
    m.audiodatarate = 128;
    m.profile = "High";
    m.level = "3.1";

    const std::vector<NameValue> expected = {{"server", "Lavf59.27.100 s"},
                                             {"videocodecid", "AVC"},
                                             {"width", "1280"},
                                             {"height", "720"},
                                             {"videodatarate", "781kbps"},
                                             {"frameratee", "29"},
                                             {"profile", "High"},
                                             {"level", "3.1"},
                                             {"audiocodecid", "AAC"},
                                             {"audiodatarate", "128kbps"}};
    EXPECT_EQ(NamesAndValues(MetaDataItems(m)), expected);
}

TEST(GridItems, MetaDataWithoutScriptTagOrAvc) {
    engine::FlvMetaData m;
    m.profile = "unknown";
    m.level = "0";
    const std::vector<NameValue> expected = {{"server", ""},
                                             {"videocodecid", "unknown"},
                                             {"width", "-1"},
                                             {"height", "-1"},
                                             {"videodatarate", "-1kbps"},
                                             {"frameratee", "-1"},
                                             {"profile", "unknown"},
                                             {"level", "0"},
                                             {"audiocodecid", "unknown"},
                                             {"audiodatarate", "-1kbps"}};
    EXPECT_EQ(NamesAndValues(MetaDataItems(m)), expected);
}

TEST(GridItems, MetaDataGroupAndDescriptions) {
    const std::vector<GridItem> items = MetaDataItems({});
    const std::vector<std::string> descriptions = {
        "server",    "videocodecid", "width", "height",       "videodatarate",
        "framerate", "profile",      "level", "audiocodecid", "audiodatarate"};
    ASSERT_EQ(items.size(), descriptions.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].group, "MetaData");
        EXPECT_EQ(items[i].description, descriptions[i]);
    }
}

TEST(GridItems, StatisticsFromTheLowerWordOfTheCounts) {
    struct Case {
        std::uint64_t video, audio;
        std::string videoText, audioText;
    };
    const Case cases[] = {{3, 5, "3", "5"},
                          {0, 0, "0", "0"},
                          {(std::uint64_t{1} << 32) + 7, 0x80000000u, "7", "-2147483648"},
                          {0xFFFFFFFFu, 0x7FFFFFFFu, "-1", "2147483647"}};
    for (const Case& c : cases) {
        const std::vector<GridItem> expected = {
            {"StatisticsData", "视频tags", c.videoText, "视频tags"},
            {"StatisticsData", "音频tags", c.audioText, "音频tags"}};
        EXPECT_EQ(StatisticsItems(c.video, c.audio), expected) << c.video << ' ' << c.audio;
    }
}

}  // namespace
TEST(GridValueText, EndsAtTheFirstNulAndShowsOtherControlCharactersAsReplacements) {
    const std::pair<std::string, std::string> cases[] = {
        {std::string(32, '\0'), ""},
        {std::string("Main\0\0\0", 7), "Main"},
        {std::string("a\0b", 3), "a"},
        {"a\tb\x7F",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},
        {"\x1B[31m", "\xEF\xBF\xBD[31m"},
        {"nginx-rtmp \xE9\xAB\x98", "nginx-rtmp \xE9\xAB\x98"},
        {"", ""},
    };
    for (const auto& [value, shown] : cases) EXPECT_EQ(GridValueText(value), shown) << value;
}

}  // namespace presentation
