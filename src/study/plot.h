// study: the charts of the plot command, built as Chart records from computed designs.
#pragma once

#include <optional>
#include <vector>

#include "chart/chart.h"
#include "study/evaluate.h"
#include "study/quantities.h"

namespace korvane {

// The chart of one design's table. Without columns: the consistent curves (a powered
// design's climb and sink rates in ft/min and its propeller efficiency; a glider's
// speed polar with its best glide and minimum sink marked); a powered design's curves
// end a quarter beyond the airspeed where the climb runs out. With columns: those table
// columns, over the whole table. A point an airspeed: the table's repeated first row
// is drawn once. A column without a unit (Eta, Re, LDc) goes on the
// right-hand axis.
Chart designChart(const DesignResult& r, const std::vector<const TableColumn*>& columns, UnitSystem units);

// A study's chart: `column` against the first varied parameter, one curve per value of
// the second (or one curve). `values` holds the column's value of each design (in the
// model's units; nothing for a failed design, which leaves its point out), `first`
// and `second` the varied values of each design as shown (in the units in force).
struct StudyAxis {
  const Quantity* quantity = nullptr;
  std::vector<float> values;  // one a row, as shown
};
Chart studyChart(const std::vector<std::optional<float>>& values, const Quantity& column, const StudyAxis& first,
                 const std::optional<StudyAxis>& second, UnitSystem units);

}  // namespace korvane
