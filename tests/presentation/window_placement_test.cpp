#include "presentation/window_placement.h"

#include <gtest/gtest.h>

namespace presentation {
namespace {

TEST(WindowPlacement, AWidenedWindowMovesLeftOnlyAsFarAsTheUsableAreaNeeds) {
    struct Case {
        ScreenRect current;
        int wideWidth;
        ScreenRect available;
        ScreenPoint topLeft;
    };
    const ScreenRect screen{0, 0, 1600, 1000};
    for (const Case& c : {
             // Room enough: the corner stays.
             Case{{100, 50, 833, 622}, 1262, screen, {100, 50}},
             // Exactly at the right edge: still stays.
             Case{{338, 50, 833, 622}, 1262, screen, {338, 50}},
             // Near the right edge: moved left by what would stick out.
             Case{{700, 50, 833, 622}, 1262, screen, {338, 50}},
             // An area that starts right of 0 (a second screen, a panel on the left).
             Case{{2300, 80, 833, 622}, 1262, {1600, 30, 1600, 1000}, {1938, 80}},
             // Wider than the area: its left edge, not beyond it.
             Case{{300, 10, 833, 622}, 1262, {0, 0, 800, 600}, {0, 10}},
             // Already left of the area and too wide: it does not move right.
             Case{{-50, 10, 833, 622}, 1262, {0, 0, 800, 600}, {-50, 10}},
         }) {
        EXPECT_EQ(WidenedTopLeft(c.current, c.wideWidth, c.available), c.topLeft)
            << "window at " << c.current.x << "," << c.current.y << " widened to " << c.wideWidth
            << " in an area from x " << c.available.x << " of width " << c.available.width;
    }
}

}  // namespace
}  // namespace presentation
