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

}  // namespace presentation
