#include "presentation/chart/chart_decimation.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <vector>

namespace presentation {

void PrintTo(const ChartPoint& p, std::ostream* os) {
    *os << '(' << p.x << ", " << p.y << ')';
}

namespace {

std::vector<ChartPoint> Series(const std::vector<double>& ys) {
    std::vector<ChartPoint> points;
    for (std::size_t i = 0; i < ys.size(); ++i) {
        points.push_back({static_cast<double>(i), ys[i]});
    }
    return points;
}

TEST(ChartDecimation, FewPointsComeBackWholeWithOneBeyondEachEdge) {
    const std::vector<ChartPoint> points = Series({5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_EQ(DecimateForColumns(points, 2, 4, 100),
              (std::vector<ChartPoint>{{1, 6}, {2, 7}, {3, 8}, {4, 9}, {5, 10}}));
    EXPECT_EQ(DecimateForColumns(points, 0, 50, 100), points);
    EXPECT_EQ(DecimateForColumns(points, 1.5, 1.7, 100), (std::vector<ChartPoint>{{1, 6}, {2, 7}}));
    EXPECT_EQ(DecimateForColumns(points, 20, 30, 100), (std::vector<ChartPoint>{{7, 12}}));
    EXPECT_TRUE(DecimateForColumns({}, 0, 50, 100).empty());
}

// Two columns over x 0..8 (x 0 to 3 in the first, 4 to 7 in the second, 8 clamped into it):
// each keeps its first, lowest, highest and last point in x order, and x 9 lies beyond.
TEST(ChartDecimation, ColumnsKeepFirstLowestHighestLast) {
    const std::vector<ChartPoint> points = Series({3, 9, -4, 2, 7, 1, 1, 8, 5, 6});
    EXPECT_EQ(DecimateForColumns(points, 0, 8, 2),
              (std::vector<ChartPoint>{
                  {0, 3}, {1, 9}, {2, -4}, {3, 2}, {4, 7}, {5, 1}, {7, 8}, {8, 5}, {9, 6}}));
}

// 300,000 points on 500 columns: one spike in the middle survives, and so do the edges.
TEST(ChartDecimation, LongSeriesKeepsEverySpike) {
    std::vector<double> ys(300000, 40);
    ys[150001] = 4000;
    ys[150002] = -4000;
    const std::vector<ChartPoint> points = Series(ys);
    const std::vector<ChartPoint> drawn = DecimateForColumns(points, 0, 299999, 500);
    EXPECT_LE(drawn.size(), 4u * 500u);
    EXPECT_EQ(drawn.front(), (ChartPoint{0, 40}));
    EXPECT_EQ(drawn.back(), (ChartPoint{299999, 40}));
    int spikes = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(drawn[i - 1].x, drawn[i].x);
        }
        if (drawn[i].y != 40) ++spikes;
    }
    EXPECT_EQ(spikes, 2);

    // A window inside the series gets one point beyond each edge.
    const std::vector<ChartPoint> window = DecimateForColumns(points, 100000, 200000, 10);
    EXPECT_EQ(window.front().x, 99999);
    EXPECT_EQ(window.back().x, 200001);
}

}  // namespace
}  // namespace presentation
