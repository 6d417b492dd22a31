#pragma once
// Where a window goes when it widens: it keeps its top-left corner unless the wider window
// would run past the right edge of the screen's usable area; then it moves left just enough,
// but never past that area's left edge (a window wider than the area keeps its left part in
// view, where its controls start).

namespace presentation {

struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// A rectangle of the screen: its top-left corner and its size in pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The top-left corner of the window `current` once it is `wideWidth` pixels wide, inside the
// usable area `available`. The vertical position never changes.
ScreenPoint WidenedTopLeft(const ScreenRect& current, int wideWidth, const ScreenRect& available);

}  // namespace presentation
