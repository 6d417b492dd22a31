#pragma once
// The string resources 101 to 117 in English and Chinese. The running language is chosen once
// at start-up; the window, the engine and the command line all take their texts from here.

#include <string_view>

namespace engine {

enum class UiLanguage { English, Chinese };

void SetUiLanguage(UiLanguage language);
UiLanguage CurrentUiLanguage();

// The text of string `id` in the running language; empty for an id that has no string.
std::string_view ResourceString(int id);
std::string_view ResourceString(int id, UiLanguage language);

namespace ids {
inline constexpr int kAboutMenu = 101;
inline constexpr int kColumnNumber = 102;
inline constexpr int kColumnType = 103;
inline constexpr int kColumnDatasize = 104;
inline constexpr int kColumnTimeStamp = 105;
inline constexpr int kColumnStreamId = 106;
inline constexpr int kVideo = 107;
inline constexpr int kAudio = 108;
inline constexpr int kScriptData = 114;
inline constexpr int kUnknown = 115;
inline constexpr int kFinish = 116;
inline constexpr int kColumnFirstByte = 117;
}  // namespace ids

}  // namespace engine
