// Contours and shaded regions of a function sampled on a grid, as the Chart record's
// curves and regions, so both renderers draw them as they draw any curve.
#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/chart.h"

namespace korvane {

namespace {

struct Corner {
  double x, y, z;
};

// Where the level crosses the edge from a to b (their values on either side of it).
void addCrossing(std::vector<double>& xs, std::vector<double>& ys, const Corner& a, const Corner& b, double level) {
  const double t = (level - a.z) / (b.z - a.z);
  xs.push_back(a.x + t * (b.x - a.x));
  ys.push_back(a.y + t * (b.y - a.y));
}

double zAt(const ChartGrid& g, std::size_t i, std::size_t j) { return g.z[j * g.x.size() + i]; }

}  // namespace

ChartSeries contourSeries(const ChartGrid& grid, double level, std::string name) {
  ChartSeries s;
  s.name = std::move(name);
  const std::size_t nx = grid.x.size(), ny = grid.y.size();
  if (nx < 2 || ny < 2 || grid.z.size() != nx * ny) return s;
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
        s.x.insert(s.x.end(), {xs[first], xs[second], NAN});
        s.y.insert(s.y.end(), {ys[first], ys[second], NAN});
      }
    }
  return s;
}

std::vector<ChartRegion> regionsBelow(const ChartGrid& grid, double level) {
  std::vector<ChartRegion> regions;
  const std::size_t nx = grid.x.size(), ny = grid.y.size();
  if (nx < 2 || ny < 2 || grid.z.size() != nx * ny) return regions;
  // A point's cell reaches half-way to each neighbour, and to the edge at the ends.
  const auto edges = [](const std::vector<double>& v, std::size_t k) {
    const double lo = k == 0 ? v[0] : (v[k - 1] + v[k]) / 2;
    const double hi = k + 1 == v.size() ? v[k] : (v[k] + v[k + 1]) / 2;
    return std::pair{lo, hi};
  };
  for (std::size_t j = 0; j < ny; ++j) {
    const auto [y0, y1] = edges(grid.y, j);
    for (std::size_t i = 0; i < nx;) {
      const auto below = [&](std::size_t k) { const double z = zAt(grid, k, j); return !(z >= level); };
      if (!below(i)) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end + 1 < nx && below(end + 1)) ++end;
      regions.push_back({edges(grid.x, i).first, edges(grid.x, end).second, y0, y1});
      i = end + 1;
    }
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
