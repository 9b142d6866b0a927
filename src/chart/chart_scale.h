// chart: what both chart renderers share, so an image and a terminal chart of the same
// Chart show the same axis ranges, the same tick values and the same texts.
#pragma once

#include <string>
#include <vector>

#include "chart/chart.h"

namespace korvane {

// An axis from `lo` to `hi` with ticks every `step`; lo and hi are multiples of step.
struct AxisScale {
  double lo = 0;
  double hi = 1;
  double step = 0.5;
};

// Whether a point is drawn: both coordinates finite and of a size a chart can show
// (PLplot's tick arithmetic does not end on scales near the limits of a double). A
// curve is broken at a point that is not drawn.
bool drawable(double x, double y);

// The smallest data range, finite points only, of the series and marks on one side
// (left or right). `found` is false when that side has no finite point.
struct DataRange {
  double lo = 0;
  double hi = 0;
  bool found = false;
};

DataRange xRange(const Chart& chart);
DataRange yRange(const Chart& chart, bool rightAxis);

// A scale that holds the range with at most `maxTicks` intervals of 1, 2 or 5 times a
// power of ten. An empty or one-value range gets a unit width around its value.
AxisScale niceScale(DataRange range, int maxTicks);

// The tick values of a scale, lo to hi.
std::vector<double> tickValues(const AxisScale& scale);

// A tick value with as many decimals as the step needs, never "-0".
std::string tickText(double value, double step);

// A text of the chart as it is shown: control characters (which would move a
// terminal's cursor or start an escape) and bytes that are not part of a valid UTF-8
// sequence become '?', one a byte. C1 controls (U+0080 to U+009F) count as control
// characters: some terminals obey them. The rule is base's (drawnText), the one the
// messages follow too.
std::string printable(const std::string& text);

// Whether any series (or mark) is drawn against the right-hand axis.
bool usesRightAxis(const Chart& chart);

}  // namespace korvane
