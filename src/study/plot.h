// study: the charts of the plot command, built as Chart records from computed designs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "design/evaluate.h"
#include "design/units.h"

namespace korvane {

// The chart of one design's table. Without columns: the consistent curves (a powered
// design's climb and sink rates in ft/min and its propeller efficiency, with its best
// climb and where the climb runs out marked; a glider's speed polar with its best glide
// and minimum sink marked). With columns: those table columns. Either way over the
// useful airspeeds (usefulRows). A point an airspeed: the table's repeated first row
// is drawn once. Each unit has an axis of its own, the first the left-hand one.
Chart designChart(const DesignResult& r, const std::vector<const TableColumn*>& columns, UnitSystem units);

// The axis a quantity is drawn against: its unit; without a unit, its kind of ratio (a
// glide ratio, an efficiency), or else its symbol (each on a scale of its own). A
// chart has two axes.
std::string axisKey(Dimension d, std::string_view symbol, UnitSystem units);
std::string axisKey(const TableColumn& c, UnitSystem units);
constexpr size_t kChartAxes = 2;

// A design's table rows a chart draws, each airspeed once. A glider's polar ends at
// the first row whose consistent sink rate is kSinkMultiple times its least (beyond,
// the sink only grows and squeezes the minimum flat); a powered design's curves end at
// the first row a quarter beyond the airspeed where the consistent climb runs out that
// no longer climbs. Without the consistent table: every row.
constexpr float kSinkMultiple = 5;
std::vector<TableRow> usefulRows(const DesignResult& r);

// A study's chart: each of `columns` against the first varied parameter, one curve per
// value of the second (or one curve); columns of one unit share an axis, and a chart
// has two. `values[c]` holds column c's value of each design (in the model's units;
// nothing for a failed design, which leaves its point out), `first` and `second` the
// varied values of each design as shown (in the units in force).
struct StudyAxis {
  const Quantity* quantity = nullptr;
  std::vector<float> values;  // one a row, as shown
};
Chart studyChart(const std::vector<std::vector<std::optional<float>>>& values,
                 const std::vector<const Quantity*>& columns, const StudyAxis& first,
                 const std::optional<StudyAxis>& second, UnitSystem units);

// The designer's charts (the estimate's), of one design or one curve per design of a
// study, each design's tables under its name: "cross_country", the cross-country speed
// against the thermal's core strength (one design: dry and with the best ballast; a
// study: with the best ballast); "climb_with_altitude", the best climb against the
// altitude (one design: with its true airspeed on the right-hand axis).
struct NamedTables {
  std::string name;
  EstimateTables tables;
};
Chart crossCountryChart(const std::vector<NamedTables>& designs, UnitSystem units);
Chart climbAltitudeChart(const std::vector<NamedTables>& designs, UnitSystem units);

// The designs of a study chart that failed: how many of how many, and why (each
// reason once, with its count).
struct StudyFailures {
  size_t failed = 0;
  size_t designs = 0;
  std::vector<std::pair<std::string, size_t>> reasons;  // in the order first met
};
void countFailure(StudyFailures& f, const std::optional<Failure>& failure);
// "3 of 81 designs fail and are left out: <reason> (2); <reason> (1)".
std::string failuresNote(const StudyFailures& f);

// A value as marked on a chart: kMarkDigits significant digits, whatever its size.
constexpr int kMarkDigits = 4;
std::string markedValue(double value);

}  // namespace korvane
