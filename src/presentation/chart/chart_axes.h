#pragma once
// Axis arithmetic of the timing charts: the value range of the left axis and the step between
// labels of either axis.

#include <span>

#include "presentation/chart/chart_decimation.h"

namespace presentation {

struct AxisRange {
    double min = 0;
    double max = 0;
    friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

// The lowest and highest y of `points`; 0 to 0 without points.
AxisRange ValueBounds(std::span<const ChartPoint> points);

// `bounds` widened so that, drawn over `pixels`, they keep `marginPixels` from either end. A
// range narrower than `minSpan` (one value, or none) is first widened to `minSpan` about its
// middle, so that a flat series is drawn across the middle of the plot.
AxisRange RangeWithPixelMargin(AxisRange bounds, double pixels, double marginPixels,
                               double minSpan);

// The smallest step of the form increment × 1, 2 or 5 × 10^k whose labels, drawn over
// `pixels` for a range of `span`, lie at least `minPixelsPerStep` apart: the axis's increment
// is the least step, and labels thin out rather than overlap.
double AxisStep(double span, double pixels, double increment, double minPixelsPerStep);

}  // namespace presentation
