#include "presentation/texts/grid_items.h"

#include "engine/code_tables.h"
#include "presentation/texts/decimal_text.h"

namespace presentation {
namespace {

std::string Rate(std::int32_t value) {
    return Decimal(value) + "kbps";
}

std::string LowerWord(std::uint64_t count) {
    return Decimal(static_cast<std::int32_t>(static_cast<std::uint32_t>(count)));
}

GridItem Item(std::string_view group, std::string_view name, std::string value,
              std::string_view description) {
    return {std::string(group), std::string(name), std::move(value), std::string(description)};
}

}  // namespace

std::vector<GridItem> MetaDataItems(const engine::FlvMetaData& m) {
    const std::string_view g = kMetaDataGroup;
    // "frameratee" is the item's name as the grid has always shown it; its description is not.
    return {
        Item(g, "server", m.Server, "server"),
        Item(g, "videocodecid", std::string(engine::VideoCodecName(m.videocodecid)),
             "videocodecid"),
        Item(g, "width", Decimal(m.width), "width"),
        Item(g, "height", Decimal(m.height), "height"),
        Item(g, "videodatarate", Rate(m.videodatarate), "videodatarate"),
        Item(g, "frameratee", Decimal(m.framerate), "framerate"),
        Item(g, "profile", m.profile, "profile"),
        Item(g, "level", m.level, "level"),
        Item(g, "audiocodecid", std::string(engine::AudioCodecName(m.audiocodecid)),
             "audiocodecid"),
        Item(g, "audiodatarate", Rate(m.audiodatarate), "audiodatarate"),
    };
}

std::vector<GridItem> StatisticsItems(std::uint64_t videoTags, std::uint64_t audioTags) {
    const std::string_view g = kStatisticsGroup;
    return {
        Item(g, "视频tags", LowerWord(videoTags), "视频tags"),
        Item(g, "音频tags", LowerWord(audioTags), "音频tags"),
    };
}

std::string GridValueText(std::string_view value) {
    value = value.substr(0, value.find('\0'));
    std::string text;
    text.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            text += "\xEF\xBF\xBD";
        } else {
            text.push_back(c);
        }
    }
    return text;
}

}  // namespace presentation
