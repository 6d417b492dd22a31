#include "presentation/chart/chart_axes.h"

#include <algorithm>

namespace presentation {

AxisRange ValueBounds(std::span<const ChartPoint> points) {
    if (points.empty()) return {};
    AxisRange range{points.front().y, points.front().y};
    for (const ChartPoint& p : points) {
        range.min = std::min(range.min, p.y);
        range.max = std::max(range.max, p.y);
    }
    return range;
}

AxisRange RangeWithPixelMargin(AxisRange bounds, double pixels, double marginPixels,
                               double minSpan) {
    if (bounds.max - bounds.min < minSpan) {
        const double middle = (bounds.min + bounds.max) / 2;
        bounds = {middle - minSpan / 2, middle + minSpan / 2};
    }
    // A plot too small for both margins keeps the data range.
    const double inner = pixels - 2 * marginPixels;
    if (!(inner > 0)) return bounds;
    const double margin = (bounds.max - bounds.min) / inner * marginPixels;
    return {bounds.min - margin, bounds.max + margin};
}

double AxisStep(double span, double pixels, double increment, double minPixelsPerStep) {
    if (!(span > 0) || !(pixels > 0) || !(increment > 0)) return increment;
    const double needed = span * minPixelsPerStep / pixels;
    constexpr double kFactors[] = {1, 2, 5};
    // Bounded: 10^30 times the increment covers any range of 32-bit values.
    for (double decade = increment; decade < increment * 1e30; decade *= 10) {
        for (double factor : kFactors) {
            if (decade * factor >= needed) return decade * factor;
        }
    }
    return needed;
}

}  // namespace presentation
