#pragma once
// The window's Follow: its menu entry and how often it looks at the file.

#include <string_view>

namespace presentation {

// The checkable context-menu entry, in both languages.
inline constexpr std::string_view kFollowMenuText = "Follow";

// How often a follow looks for new bytes: rows reach the list well inside 300 ms of being
// written.
inline constexpr int kFollowIntervalMs = 100;

// How often the grid's items are shown anew while a follow runs.
inline constexpr int kFollowGridIntervalMs = 1000;

}  // namespace presentation
