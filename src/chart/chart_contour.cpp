// Contours and shaded regions of a function sampled on a grid, as the Chart record's
// curves and regions, so both renderers draw them as they draw any curve.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "chart/chart.h"

namespace korvane {

namespace {

struct Corner {
  double x, y, z;
};

// Where the level crosses the edge between a and b (their values on either side of it),
// reckoned from the lower corner of the edge, so that the two cells that share an edge
// give the same point and their segments join.
void addCrossing(std::vector<double>& xs, std::vector<double>& ys, Corner a, Corner b, double level) {
  if (b.x < a.x || b.y < a.y) std::swap(a, b);
  const double t = (level - a.z) / (b.z - a.z);
  xs.push_back(a.x + t * (b.x - a.x));
  ys.push_back(a.y + t * (b.y - a.y));
}

using Point = std::pair<double, double>;
using Segment = std::pair<Point, Point>;

// The segments joined where they meet into polylines, each ended by a NaN point.
void joinSegments(std::vector<Segment> segments, ChartSeries& s) {
  std::vector<bool> used(segments.size(), false);
  const auto take = [&](const Point& end) -> std::optional<Point> {
    for (std::size_t k = 0; k < segments.size(); ++k) {
      if (used[k]) continue;
      if (segments[k].first == end) return used[k] = true, segments[k].second;
      if (segments[k].second == end) return used[k] = true, segments[k].first;
    }
    return std::nullopt;
  };
  for (std::size_t k = 0; k < segments.size(); ++k) {
    if (used[k]) continue;
    used[k] = true;
    std::vector<Point> line = {segments[k].first, segments[k].second};
    while (const std::optional<Point> next = take(line.back())) line.push_back(*next);
    std::vector<Point> before;
    while (const std::optional<Point> next = take(before.empty() ? line.front() : before.back())) before.push_back(*next);
    line.insert(line.begin(), before.rbegin(), before.rend());
    for (const Point& p : line) s.x.push_back(p.first), s.y.push_back(p.second);
    s.x.push_back(NAN);
    s.y.push_back(NAN);
  }
}

double zAt(const ChartGrid& g, std::size_t i, std::size_t j) { return g.z[j * g.x.size() + i]; }

constexpr std::size_t kShadeSteps = 4;

}  // namespace

ChartSeries contourSeries(const ChartGrid& grid, double level, std::string name) {
  ChartSeries s;
  s.name = std::move(name);
  const std::size_t nx = grid.x.size(), ny = grid.y.size();
  if (nx < 2 || ny < 2 || grid.z.size() != nx * ny) return s;
  std::vector<Segment> segments;
  for (std::size_t j = 0; j + 1 < ny; ++j)
    for (std::size_t i = 0; i + 1 < nx; ++i) {
      // The corners round the cell, anticlockwise from the lower left.
      const Corner c[4] = {{grid.x[i], grid.y[j], zAt(grid, i, j)},
                           {grid.x[i + 1], grid.y[j], zAt(grid, i + 1, j)},
                           {grid.x[i + 1], grid.y[j + 1], zAt(grid, i + 1, j + 1)},
                           {grid.x[i], grid.y[j + 1], zAt(grid, i, j + 1)}};
      if (std::any_of(std::begin(c), std::end(c), [](const Corner& k) { return !std::isfinite(k.z); })) continue;
      std::vector<double> xs, ys;
      for (int e = 0; e < 4; ++e) {
        const Corner& a = c[e];
        const Corner& b = c[(e + 1) % 4];
        if ((a.z < level) != (b.z < level)) addCrossing(xs, ys, a, b, level);
      }
      // Two crossings: one segment; four (a saddle): the pairs by the cell's mean.
      for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
        std::size_t first = k, second = k + 1;
        if (xs.size() == 4) {
          const double mean = (c[0].z + c[1].z + c[2].z + c[3].z) / 4;
          if ((mean < level) != (c[0].z < level)) second = k == 0 ? 3 : 1, first = k == 0 ? 0 : 2;
        }
        segments.push_back({{xs[first], ys[first]}, {xs[second], ys[second]}});
      }
    }
  joinSegments(std::move(segments), s);
  return s;
}

std::vector<ChartRegion> regionsBelow(const ChartGrid& grid, double level) {
  std::vector<ChartRegion> regions;
  const std::size_t nx = grid.x.size(), ny = grid.y.size();
  if (nx < 2 || ny < 2 || grid.z.size() != nx * ny) return regions;
  // Each grid cell in kShadeSteps x kShadeSteps parts, each taking the bilinear value at
  // its middle (none when a corner of the cell has none), so the shaded side follows
  // the contour closely without more samples of the function.
  const std::size_t columns = (nx - 1) * kShadeSteps, rows = (ny - 1) * kShadeSteps;
  const auto edge = [](const std::vector<double>& v, std::size_t k) {
    const std::size_t cell = std::min(k / kShadeSteps, v.size() - 2);
    const double t = static_cast<double>(k - cell * kShadeSteps) / kShadeSteps;
    return v[cell] + t * (v[cell + 1] - v[cell]);
  };
  const auto below = [&](std::size_t c, std::size_t r) {
    const std::size_t i = c / kShadeSteps, j = r / kShadeSteps;
    const double tx = (static_cast<double>(c % kShadeSteps) + 0.5) / kShadeSteps;
    const double ty = (static_cast<double>(r % kShadeSteps) + 0.5) / kShadeSteps;
    const double z = (1 - ty) * ((1 - tx) * zAt(grid, i, j) + tx * zAt(grid, i + 1, j)) +
                     ty * ((1 - tx) * zAt(grid, i, j + 1) + tx * zAt(grid, i + 1, j + 1));
    return !(z >= level);  // no value counts as below
  };
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < columns;) {
      if (!below(c, r)) {
        ++c;
        continue;
      }
      std::size_t end = c;
      while (end + 1 < columns && below(end + 1, r)) ++end;
      regions.push_back({edge(grid.x, c), edge(grid.x, end + 1), edge(grid.y, r), edge(grid.y, r + 1)});
      c = end + 1;
    }
  return regions;
}

std::vector<double> contourLevels(const ChartGrid& grid, int count) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (const double z : grid.z)
    if (std::isfinite(z)) lo = std::min(lo, z), hi = std::max(hi, z);
  std::vector<double> levels;
  if (!(lo < hi)) return levels;
  for (int k = 1; k <= count; ++k) levels.push_back(lo + (hi - lo) * k / (count + 1));
  return levels;
}

}  // namespace korvane
