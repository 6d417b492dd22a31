/*
 * Maps a numeric id to its text in a constant two-language table, with one process-wide language
 * setting choosing the column when the caller names none.
 */
#include "engine/resource_strings.h"

#include <atomic>

namespace engine {
namespace {

struct Row {
    int id;
    std::string_view english;
    std::string_view chinese;
};

constexpr Row kStrings[] = {
    {101, "About Tagora(&A)...", "关于 Orbanel(&A)..."},
    {102, "Number", "序号"},
    {103, "Type", "类型"},
    {104, "Datasize", "大小"},
    {105, "TimeStamp", "时间戳"},
    {106, "StreamID", "StreamID"},
    {107, "Video", "视频"},
    {108, "Audio", "音频"},
    {114, "Script Data", "Script数据"},
    {115, "Unknown", "未知"},
    {116, "Finish!", "完成！"},
    {117, "TagData First Byte", "TagData首字节"},
};

std::atomic<UiLanguage> g_language{UiLanguage::English};

}  // namespace

void SetUiLanguage(UiLanguage language) {
    // Relaxed order is enough: the flag publishes no other data, as the table is constant.
    g_language.store(language, std::memory_order_relaxed);
}

UiLanguage CurrentUiLanguage() {
    return g_language.load(std::memory_order_relaxed);
}

std::string_view ResourceString(int id, UiLanguage language) {
    // Ids have gaps, so they are searched for, not used as an index: 110 matches no row and gives
    // an empty view.
    for (const Row& row : kStrings) {
        if (row.id == id) return language == UiLanguage::Chinese ? row.chinese : row.english;
    }
    return {};
}

std::string_view ResourceString(int id) {
    return ResourceString(id, CurrentUiLanguage());
}

}  // namespace engine
