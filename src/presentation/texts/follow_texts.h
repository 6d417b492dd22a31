#pragma once
// The window's Follow: its menu entry and how often it looks at the file.

#include <string_view>

#include "engine/resource_strings.h"

namespace presentation {

// The checkable context-menu entry in the running language: "Follow", "跟随", beside
// "Check…" and "检查…".
inline std::string_view FollowMenuText() {
    return engine::ResourceString(engine::ids::kFollowMenu);
}

// How often the window's follow looks for new bytes: rows reach the list within 300 ms of being
// written, and the list is repainted at most five times a second, which is most of what a follow
// costs there.
inline constexpr int kFollowIntervalMs = 200;

// How often the grid's items are shown anew while a follow runs.
inline constexpr int kFollowGridIntervalMs = 1000;

}  // namespace presentation
