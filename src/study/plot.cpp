#include "study/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "study/output.h"

namespace korvane {

namespace {

double shown(float model, Dimension d, UnitSystem u) {
  const std::optional<float> v = toUnits(model, d, u);
  return v ? static_cast<double>(*v) : 0.0;
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The consistent curves, and beside them the estimate's when it was computed.
std::vector<const TableColumn*> consistentColumns(bool glider, bool estimate) {
  std::vector<const TableColumn*> list;
  for (const char* symbol : glider ? std::vector<const char*>{"Sinkc", "LDc"}
                                   : std::vector<const char*>{"RCc", "Sinkc", "Eta"})
    list.push_back(findTableColumn(symbol));
  if (estimate)
    for (const char* symbol : glider ? std::vector<const char*>{"estimate.Sink", "estimate.LD"}
                                     : std::vector<const char*>{"estimate.RC", "estimate.Eta"})
      list.push_back(findTableColumn(symbol));
  return list;
}

// The axis label of the curves on one side: their names, and their unit when they share one.
std::string axisLabel(const Chart& chart, bool right) {
  std::string label;
  for (const ChartSeries& s : chart.series)
    if (s.rightAxis == right) label += (label.empty() ? "" : ", ") + s.name;
  return label;
}

void addMarks(Chart& chart, const DesignResult& r, UnitSystem u) {
  const TableFigures& f = r.figures;
  const Dimension fpm = Dimension::RateFpm;
  const std::string unit(unitName(fpm, u));
  const std::string speedUnit(unitName(Dimension::Speed, u));
  if (r.input.glider == 1.0f) {
    if (f.LDcmax && f.VatLDcmax)
      chart.marks.push_back({"Best glide: L/D " + fixed(*f.LDcmax, 1) + " at " +
                                 fixed(shown(*f.VatLDcmax, Dimension::Speed, u), 1) + " " + speedUnit,
                             shown(*f.VatLDcmax, Dimension::Speed, u), *f.LDcmax, true});
    if (f.Sinkcmin && f.VatSinkcmin)
      chart.marks.push_back({"Minimum sink: " + fixed(shown(*f.Sinkcmin, fpm, u), 2) + " " + unit + " at " +
                                 fixed(shown(*f.VatSinkcmin, Dimension::Speed, u), 1) + " " + speedUnit,
                             shown(*f.VatSinkcmin, Dimension::Speed, u), shown(*f.Sinkcmin, fpm, u), false});
  } else if (f.VatRCc0) {
    chart.marks.push_back({"Climb runs out at " + fixed(shown(*f.VatRCc0, Dimension::Speed, u), 1) + " " + speedUnit,
                           shown(*f.VatRCc0, Dimension::Speed, u), 0.0, false});
  }
}

// The rows a chart draws: one a airspeed (the table's first row comes again after it,
// when the stepping returns to the stall speed). The consistent climb of a powered
// design runs out long before the calculator's table ends (which subtracts a sink in
// ft/s); past a quarter beyond that airspeed its curves would only squeeze the
// climbing part flat.
std::vector<TableRow> chartedRows(const DesignResult& r, bool toZeroClimb) {
  const double last = toZeroClimb && r.figures.VatRCc0 ? 1.25 * static_cast<double>(*r.figures.VatRCc0) : HUGE_VAL;
  std::vector<TableRow> rows;
  for (const TableRow& row : r.rows) {
    if (!rows.empty() && row.V == rows.back().V) continue;
    const bool beyond = row.V > last;
    if (beyond && !rows.empty() && !(rows.back().RCc > 0.0f)) break;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

Chart designChart(const DesignResult& r, const std::vector<const TableColumn*>& columns, UnitSystem u) {
  const bool glider = r.input.glider == 1.0f;
  const bool consistent = columns.empty();
  const std::vector<const TableColumn*> chosen = consistent ? consistentColumns(glider, r.estimate.has_value()) : columns;
  Chart chart;
  if (consistent) {
    chart.title = glider ? "Glider speed polar, consistent units" : "Powered design: consistent climb and sink rates";
  } else {
    chart.title = "Sink and climb table: ";
    for (const TableColumn* c : chosen) chart.title += std::string(c->symbol) + (c == chosen.back() ? "" : ", ");
  }
  chart.xLabel = withUnit("Airspeed", Dimension::Speed, u);
  for (const TableColumn* c : chosen) {
    ChartSeries s;
    s.name = withUnit(c->legend, c->dimension, u);
    s.rightAxis = c->dimension == Dimension::None && chosen.size() > 1;
    for (const TableRow& row : chartedRows(r, consistent && !glider)) {
      const std::optional<float> value = cellValue(*c, row, r);
      // The estimate has no point below its stall speed.
      if (c->estimate && !value) continue;
      s.x.push_back(shown(row.V, Dimension::Speed, u));
      s.y.push_back(value ? shown(*value, c->dimension, u) : 0.0);
    }
    chart.series.push_back(std::move(s));
  }
  chart.yLabel = axisLabel(chart, false);
  chart.y2Label = axisLabel(chart, true);
  if (consistent) addMarks(chart, r, u);
  return chart;
}

Chart studyChart(const std::vector<std::optional<float>>& values, const Quantity& column, const StudyAxis& first,
                 const std::optional<StudyAxis>& second, UnitSystem u) {
  Chart chart;
  chart.title = std::string(column.symbol) + " (" + std::string(column.description) + ") against " +
                std::string(first.quantity->symbol);
  if (second) chart.title += ", one curve for each " + std::string(second->quantity->symbol);
  chart.xLabel = withUnit(std::string(first.quantity->symbol) + ": " + std::string(first.quantity->description),
                          first.quantity->dimension, u);
  chart.yLabel = withUnit(std::string(column.symbol) + ": " + std::string(column.description), column.dimension, u);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string name =
        second ? std::string(second->quantity->symbol) + " = " + floatText(second->values[i]) +
                     (unitName(second->quantity->dimension, u).empty()
                          ? ""
                          : " " + std::string(unitName(second->quantity->dimension, u)))
               : std::string(column.symbol);
    auto series = std::find_if(chart.series.begin(), chart.series.end(),
                               [&](const ChartSeries& s) { return s.name == name; });
    if (series == chart.series.end()) series = chart.series.insert(series, {name, {}, {}, false});
    const std::optional<float> y = values[i] ? toUnits(*values[i], column.dimension, u) : std::nullopt;
    if (!y) continue;
    series->x.push_back(first.values[i]);
    series->y.push_back(*y);
  }
  return chart;
}

}  // namespace korvane
