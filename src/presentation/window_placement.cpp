#include "presentation/window_placement.h"

#include <algorithm>

namespace presentation {

ScreenPoint WidenedTopLeft(const ScreenRect& current, int wideWidth, const ScreenRect& available) {
    const int availableRight = available.x + available.width;
    if (current.x + wideWidth <= availableRight) return {current.x, current.y};
    // Never to the right of where it was: a window already left of the area stays there.
    const int x = std::min(current.x, std::max(available.x, availableRight - wideWidth));
    return {x, current.y};
}

}  // namespace presentation
