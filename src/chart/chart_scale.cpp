#include "chart/chart_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "base/message_text.h"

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

// Far beyond any figure of a design (they are floats), far within a double's range.
constexpr double kLargest = 1e100;
// A range narrower than this is drawn as one value.
constexpr double kNarrowest = 1e-100;

}  // namespace

std::string printable(const std::string& text) { return drawnText(text); }

bool drawable(double x, double y) {
  return std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= kLargest &&
         std::fabs(y) <= kLargest;
}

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
  for (const ChartRegion& r : chart.shaded) {
    if (drawable(r.x0, r.y0) && drawable(r.x1, r.y1)) {
      include(range, r.x0);
      include(range, r.x1);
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
  for (const ChartRegion& r : chart.shaded) {
    if (!rightAxis && drawable(r.x0, r.y0) && drawable(r.x1, r.y1)) {
      include(range, r.y0);
      include(range, r.y1);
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
  if (!(hi - lo > std::max({std::fabs(lo), std::fabs(hi)}) * 1e-12) || hi - lo < kNarrowest) {
    const double half = std::fabs(lo) > kNarrowest ? std::fabs(lo) * 0.1 : 0.5;
    lo -= half;
    hi += half;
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
  const long count = std::lround((scale.hi - scale.lo) / scale.step);
  for (long i = 0; i <= count; ++i) {
    ticks.push_back(scale.lo + static_cast<double>(i) * scale.step);
  }
  return ticks;
}

std::string tickText(double value, double step) {
  // A tick that is zero within rounding prints as "0", not "-0" or "1e-17".
  if (std::fabs(value) < step * 1e-6) {
    value = 0;
  }
  const int stepPower = static_cast<int>(std::floor(std::log10(step) + 1e-9));
  char text[64];
  if (step >= 1e6 || step < 1e-4) {
    // Too many digits for a scale: as many significant ones as tell the ticks apart.
    const double largest = std::max(std::fabs(value), step);
    const int digits = static_cast<int>(std::floor(std::log10(largest) + 1e-9)) - stepPower + 1;
    std::snprintf(text, sizeof text, "%.*g", std::clamp(digits, 1, 15), value);
  } else {
    std::snprintf(text, sizeof text, "%.*f", std::max(0, -stepPower), value);
  }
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
