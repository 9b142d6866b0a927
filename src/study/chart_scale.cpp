#include "study/chart_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korvane {

namespace {

void include(DataRange& range, double value) {
  if (!std::isfinite(value)) {
    return;
  }
  if (!range.found) {
    range = {value, value, true};
    return;
  }
  range.lo = std::min(range.lo, value);
  range.hi = std::max(range.hi, value);
}

// A point is drawn only when both of its coordinates are finite.
bool drawable(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

}  // namespace

DataRange xRange(const Chart& chart) {
  DataRange range;
  for (const ChartSeries& s : chart.series) {
    const size_t n = std::min(s.x.size(), s.y.size());
    for (size_t i = 0; i < n; ++i) {
      if (drawable(s.x[i], s.y[i])) {
        include(range, s.x[i]);
      }
    }
  }
  for (const ChartMark& m : chart.marks) {
    if (drawable(m.x, m.y)) {
      include(range, m.x);
    }
  }
  return range;
}

DataRange yRange(const Chart& chart, bool rightAxis) {
  DataRange range;
  for (const ChartSeries& s : chart.series) {
    if (s.rightAxis != rightAxis) {
      continue;
    }
    const size_t n = std::min(s.x.size(), s.y.size());
    for (size_t i = 0; i < n; ++i) {
      if (drawable(s.x[i], s.y[i])) {
        include(range, s.y[i]);
      }
    }
  }
  for (const ChartMark& m : chart.marks) {
    if (m.rightAxis == rightAxis && drawable(m.x, m.y)) {
      include(range, m.y);
    }
  }
  return range;
}

AxisScale niceScale(DataRange range, int maxTicks) {
  if (!range.found) {
    range = {0, 1, true};
  }
  double lo = range.lo;
  double hi = range.hi;
  if (!(hi - lo > std::max(std::fabs(lo), std::fabs(hi)) * 1e-12)) {
    const double half = std::fabs(lo) > 0 ? std::fabs(lo) * 0.1 : 0.5;
    lo -= half;
    hi += half;
  }
  if (!std::isfinite(hi - lo)) {
    // Beyond any sensible chart; one interval keeps the arithmetic finite.
    return {lo, hi, hi / 2 - lo / 2};
  }
  maxTicks = std::max(maxTicks, 1);
  // The smallest step of 1, 2 or 5 times a power of ten that needs at most maxTicks
  // intervals; the power starts one below the raw step so the search always ends.
  const double raw = (hi - lo) / maxTicks;
  double power = std::pow(10.0, std::floor(std::log10(raw)) - 1);
  static constexpr double kMultiples[] = {1, 2, 5};
  for (;;) {
    for (const double m : kMultiples) {
      const double step = m * power;
      const double snappedLo = std::floor(lo / step) * step;
      const double snappedHi = std::ceil(hi / step) * step;
      if ((snappedHi - snappedLo) / step <= maxTicks + 1e-9) {
        return {snappedLo, snappedHi, step};
      }
    }
    power *= 10;
  }
}

std::vector<double> tickValues(const AxisScale& scale) {
  std::vector<double> ticks;
  // Divided one by one, so a scale near the double range does not overflow.
  const long count = std::lround(scale.hi / scale.step - scale.lo / scale.step);
  for (long i = 0; i <= count; ++i) {
    ticks.push_back(scale.lo + static_cast<double>(i) * scale.step);
  }
  return ticks;
}

std::string tickText(double value, double step) {
  const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  // A tick that is zero within rounding prints as "0", not "-0" or "1e-17".
  if (std::fabs(value) < step * 1e-6) {
    value = 0;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

bool usesRightAxis(const Chart& chart) {
  for (const ChartSeries& s : chart.series) {
    if (s.rightAxis) {
      return true;
    }
  }
  for (const ChartMark& m : chart.marks) {
    if (m.rightAxis) {
      return true;
    }
  }
  return false;
}

}  // namespace korvane
