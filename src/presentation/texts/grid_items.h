#pragma once
// The basic-info grid's items: the "MetaData" group from the metadata snapshot and the
// "StatisticsData" group from the tag counts. Every value is a text, formatted anew each time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/flv_metadata.h"

namespace presentation {

inline constexpr std::string_view kMetaDataGroup = "MetaData";
inline constexpr std::string_view kStatisticsGroup = "StatisticsData";

struct GridItem {
    std::string group;
    std::string name;
    std::string value;
    std::string description;
    friend bool operator==(const GridItem&, const GridItem&) = default;
};

// The ten "MetaData" items in grid order.
std::vector<GridItem> MetaDataItems(const engine::FlvMetaData& metaData);

// "视频tags" and "音频tags"; each count is shown from its lower 32 bits as a signed number.
std::vector<GridItem> StatisticsItems(std::uint64_t videoTags, std::uint64_t audioTags);

// A value as the grid draws it: up to its first NUL, where a C string ends, and every other
// control character (below U+0020, and U+007F) as U+FFFD, so that no value draws as a row of
// empty boxes running out of its column. The items keep the whole value, which the JSON
// report writes escaped.
std::string GridValueText(std::string_view value);

}  // namespace presentation
