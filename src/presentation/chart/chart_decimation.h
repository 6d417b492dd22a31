#pragma once
// What a line chart needs to draw of a long series: per pixel column the first, lowest, highest
// and last point, so that no spike is lost, however many points share a column.

#include <span>
#include <vector>

namespace presentation {

struct ChartPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

// The points of `points` (x ascending) to draw for the x range [xMin, xMax] over `columns`
// pixel columns: at most four per column, in x order, plus the nearest point beyond each edge
// so that the line runs on to the plot's border. A range with no more than four points per
// column comes back whole.
std::vector<ChartPoint> DecimateForColumns(std::span<const ChartPoint> points, double xMin,
                                           double xMax, int columns);

}  // namespace presentation
