#include "presentation/chart/chart_decimation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace presentation {
namespace {

constexpr std::size_t kPointsPerColumn = 4;

struct Column {
    std::size_t first = 0;
    std::size_t lowest = 0;
    std::size_t highest = 0;
    std::size_t last = 0;
};

void AppendColumn(std::span<const ChartPoint> points, const Column& column,
                  std::vector<ChartPoint>& out) {
    std::array<std::size_t, 4> indexes = {column.first, column.lowest, column.highest, column.last};
    std::sort(indexes.begin(), indexes.end());
    const auto end = std::unique(indexes.begin(), indexes.end());
    for (auto it = indexes.begin(); it != end; ++it) out.push_back(points[*it]);
}

}  // namespace

std::vector<ChartPoint> DecimateForColumns(std::span<const ChartPoint> points, double xMin,
                                           double xMax, int columns) {
    const auto byX = [](const ChartPoint& p, double x) { return p.x < x; };
    const auto xBy = [](double x, const ChartPoint& p) { return x < p.x; };
    const std::size_t first = static_cast<std::size_t>(
        std::lower_bound(points.begin(), points.end(), xMin, byX) - points.begin());
    const std::size_t last = static_cast<std::size_t>(
        std::upper_bound(points.begin(), points.end(), xMax, xBy) - points.begin());
    const std::size_t begin = first > 0 ? first - 1 : first;
    const std::size_t end = last < points.size() ? last + 1 : last;

    const std::size_t visible = last > first ? last - first : 0;
    const double width = xMax - xMin;
    if (columns <= 0 || !(width > 0) ||
        visible <= kPointsPerColumn * static_cast<std::size_t>(columns)) {
        if (begin >= end) return {};
        return {points.begin() + static_cast<std::ptrdiff_t>(begin),
                points.begin() + static_cast<std::ptrdiff_t>(end)};
    }

    std::vector<ChartPoint> out;
    out.reserve(kPointsPerColumn * static_cast<std::size_t>(columns) + 2);
    if (begin < first) out.push_back(points[begin]);
    const double columnsPerX = columns / width;
    const auto columnOf = [&](double x) {
        const double c = std::floor((x - xMin) * columnsPerX);
        return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(columns - 1)));
    };
    Column column{first, first, first, first};
    int current = columnOf(points[first].x);
    for (std::size_t i = first + 1; i < last; ++i) {
        const int c = columnOf(points[i].x);
        if (c != current) {
            AppendColumn(points, column, out);
            column = {i, i, i, i};
            current = c;
            continue;
        }
        if (points[i].y < points[column.lowest].y) column.lowest = i;
        if (points[i].y > points[column.highest].y) column.highest = i;
        column.last = i;
    }
    AppendColumn(points, column, out);
    if (last < end) out.push_back(points[last]);
    return out;
}

}  // namespace presentation
