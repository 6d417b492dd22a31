#include "presentation/chart/chart_axes.h"

#include <gtest/gtest.h>

#include <vector>

namespace presentation {
namespace {

TEST(ChartAxes, LeftRangeKeepsFiftyPixelsAboveAndBelow) {
    // 0 to 100 over 300 pixels: 200 pixels for the data, 25 values for each margin.
    EXPECT_EQ(RangeWithPixelMargin({0, 100}, 300, 50, 1), (AxisRange{-25, 125}));
    // One value: a span of 1 about it, then the margins.
    EXPECT_EQ(RangeWithPixelMargin({-40, -40}, 300, 50, 1), (AxisRange{-40.75, -39.25}));
    EXPECT_EQ(RangeWithPixelMargin({0, 0}, 300, 50, 1), (AxisRange{-0.75, 0.75}));
    // No room for the margins: the data range alone.
    EXPECT_EQ(RangeWithPixelMargin({0, 100}, 80, 50, 1), (AxisRange{0, 100}));
}

TEST(ChartAxes, ValueBoundsOfPoints) {
    const std::vector<ChartPoint> points = {{0, 40}, {1, -7}, {2, 300}, {3, 12}};
    EXPECT_EQ(ValueBounds(points), (AxisRange{-7, 300}));
    EXPECT_EQ(ValueBounds({}), (AxisRange{0, 0}));
}

TEST(ChartAxes, StepIsTheIncrementUntilLabelsWouldCrowd) {
    struct Case {
        double span, pixels, minPixels, step;
    };
    for (const Case& c :
         {Case{50, 548, 10, 1}, Case{50, 548, 20, 2}, Case{50, 548, 40, 5}, Case{50, 100, 40, 20},
          Case{10000, 300, 30, 1000}, Case{1e9, 300, 30, 1e8}}) {
        EXPECT_EQ(AxisStep(c.span, c.pixels, 1, c.minPixels), c.step)
            << c.span << " over " << c.pixels << " px, labels " << c.minPixels << " px apart";
    }
    EXPECT_EQ(AxisStep(0, 300, 1, 30), 1);
}

}  // namespace
}  // namespace presentation
