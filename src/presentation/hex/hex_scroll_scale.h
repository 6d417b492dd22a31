#pragma once
// A scroll bar's int range over a number of lines that may not fit in it: beyond the range each
// step of the bar stands for several lines, counted in 64 bits. Up to the range (2^31 lines of
// 16 bytes, a 32 GiB file) a step is one line.

#include <algorithm>
#include <climits>
#include <cstdint>

namespace presentation {

struct HexScrollScale {
    std::uint64_t maxTopLine = 0;  // the top line that shows the text's last line at the bottom
    std::uint64_t linesPerStep = 1;
    int maximum = 0;  // of the bar, which runs from 0

    static HexScrollScale ForLines(std::uint64_t maxTopLine, int barLimit = INT_MAX) {
        HexScrollScale scale;
        scale.maxTopLine = maxTopLine;
        const auto limit = static_cast<std::uint64_t>(std::max(barLimit, 1));
        scale.linesPerStep = maxTopLine / limit + (maxTopLine % limit != 0 ? 1 : 0);
        scale.linesPerStep = std::max<std::uint64_t>(scale.linesPerStep, 1);
        scale.maximum = static_cast<int>(maxTopLine / scale.linesPerStep +
                                         (maxTopLine % scale.linesPerStep != 0 ? 1 : 0));
        return scale;
    }

    // The bar's value for a top line; the last line reached is the bar's end.
    int valueOf(std::uint64_t topLine) const {
        if (topLine >= maxTopLine) return maximum;
        return static_cast<int>(topLine / linesPerStep);
    }
    std::uint64_t topLineOf(int value) const {
        if (value <= 0) return 0;
        return std::min(static_cast<std::uint64_t>(value) * linesPerStep, maxTopLine);
    }
};

}  // namespace presentation
