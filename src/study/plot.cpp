#include "study/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "study/estimate_uncertainty.h"
#include "study/output.h"

namespace korvane {

namespace {

double shown(float model, Dimension d, UnitSystem u) {
  const std::optional<float> v = toUnits(model, d, u);
  return v ? static_cast<double>(*v) : 0.0;
}

// The estimate's curves when it was computed, and beside them the calculator's
// consistent ones to compare.
std::vector<const TableColumn*> consistentColumns(bool glider, bool estimate) {
  std::vector<const TableColumn*> list;
  if (estimate)
    for (const char* symbol : glider ? std::vector<const char*>{"estimate.Sink", "estimate.LD"}
                                     : std::vector<const char*>{"estimate.RC", "estimate.Eta"})
      list.push_back(findTableColumn(symbol));
  // (A powered design's sink, which the estimate does not draw, would only squeeze the climbs.)
  for (const char* symbol : glider ? std::vector<const char*>{"Sinkc", "LDc"}
                                   : std::vector<const char*>{"RCc", "Eta"})
    list.push_back(findTableColumn(symbol));
  return list;
}

// The label of one axis: the names of its curves, then their one unit.
std::string axisLabel(const std::vector<const TableColumn*>& columns, const std::string& key, UnitSystem u) {
  std::string label;
  Dimension d = Dimension::None;
  for (const TableColumn* c : columns) {
    if (axisKey(*c, u) != key) continue;
    label += (label.empty() ? "" : ", ") + std::string(c->legend);
    d = c->dimension;
  }
  return withUnit(label, d, u);
}

std::string speedText(float model, UnitSystem u) {
  return markedValue(shown(model, Dimension::Speed, u)) + " " + std::string(unitName(Dimension::Speed, u));
}

std::string rateText(float model, UnitSystem u) {
  return markedValue(shown(model, Dimension::RateFpm, u)) + " " + std::string(unitName(Dimension::RateFpm, u));
}

// The marks, each on the axis of the curve it belongs to: the estimate's optima, then
// the calculator's (on its consistent curves).
void addMarks(Chart& chart, const DesignResult& r, UnitSystem u, bool sinkRight, bool climbRight) {
  const TableFigures& f = r.figures;
  const auto x = [&](float v) { return shown(v, Dimension::Speed, u); };
  const auto rate = [&](float v) { return shown(v, Dimension::RateFpm, u); };
  const auto known = [](const EstimateFigure& e) { return e.known() && std::isfinite(e.value) && std::fabs(e.value) < 1e30; };
  const auto f32 = [](const EstimateFigure& e) { return static_cast<float>(e.value); };
  if (isGlider(r.input)) {
    if (r.estimate && known(r.estimate->LDmax) && known(r.estimate->V_LDmax))
      chart.marks.push_back({"Estimate's best glide: L/D " + markedValue(r.estimate->LDmax.value) + " at " +
                                 speedText(f32(r.estimate->V_LDmax), u),
                             x(f32(r.estimate->V_LDmax)), r.estimate->LDmax.value, !sinkRight});
    if (r.estimate && known(r.estimate->sink_min) && known(r.estimate->V_sink_min)) {
      const float sink = f32(r.estimate->sink_min) * 60.0f;  // ft/s to ft/min
      chart.marks.push_back({"Estimate's minimum sink: " + rateText(sink, u) + " at " +
                                 speedText(f32(r.estimate->V_sink_min), u),
                             x(f32(r.estimate->V_sink_min)), rate(sink), sinkRight});
    }
    if (f.LDcmax && f.VatLDcmax)
      chart.marks.push_back({"Calculator's best glide: L/D " + markedValue(*f.LDcmax) + " at " +
                                 speedText(*f.VatLDcmax, u),
                             x(*f.VatLDcmax), *f.LDcmax, !sinkRight});
    if (f.Sinkcmin && f.VatSinkcmin)
      chart.marks.push_back({"Calculator's minimum sink: " + rateText(*f.Sinkcmin, u) + " at " +
                                 speedText(*f.VatSinkcmin, u),
                             x(*f.VatSinkcmin), rate(*f.Sinkcmin), sinkRight});
    return;
  }
  if (r.estimate && known(r.estimate->RC_max) && known(r.estimate->V_y))
    chart.marks.push_back({"Estimate's best climb: " + rateText(f32(r.estimate->RC_max), u) + " at " +
                               speedText(f32(r.estimate->V_y), u),
                           x(f32(r.estimate->V_y)), rate(f32(r.estimate->RC_max)), climbRight});
  if (r.estimate && known(r.estimate->V_max))
    chart.marks.push_back({"Estimate's top speed " + speedText(f32(r.estimate->V_max), u),
                           x(f32(r.estimate->V_max)), 0.0, climbRight});
  if (f.RCcmax && f.VatRCcmax)
    chart.marks.push_back({"Calculator's best climb: " + rateText(*f.RCcmax, u) + " at " + speedText(*f.VatRCcmax, u),
                           x(*f.VatRCcmax), rate(*f.RCcmax), climbRight});
  if (f.VatRCc0)
    chart.marks.push_back({"Calculator's climb runs out at " + speedText(*f.VatRCc0, u), x(*f.VatRCc0), 0.0, climbRight});
}

std::string symbolList(const std::vector<const Quantity*>& columns) {
  std::string list;
  for (const Quantity* q : columns) list += (list.empty() ? "" : ", ") + std::string(q->symbol);
  return list;
}

std::string symbols(const std::vector<const TableColumn*>& columns) {
  std::string list;
  for (const TableColumn* c : columns) list += (list.empty() ? "" : ", ") + std::string(c->symbol);
  return list;
}

// A varied parameter's values in order, each once.
std::vector<float> distinct(const std::vector<float>& values) {
  std::vector<float> out;
  for (const float v : values)
    if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  return out;
}

std::string unitSuffix(const Quantity& q, UnitSystem u) {
  const std::string_view unit = unitName(q.dimension, u);
  return unit.empty() ? "" : " " + std::string(unit);
}

// "W from 1000 to 1800 LB, step 100": the second parameter's range, for the compact legend.
std::string seriesSummary(const StudyAxis& second, UnitSystem u) {
  const std::vector<float> values = distinct(second.values);
  if (values.empty()) return "";
  const std::string symbol(second.quantity->symbol);
  if (values.size() == 1) return symbol + " = " + floatText(values[0]) + unitSuffix(*second.quantity, u);
  char step[32];
  std::snprintf(step, sizeof step, "%.6g", static_cast<double>(values[1]) - static_cast<double>(values[0]));
  return symbol + " from " + floatText(values.front()) + " to " + floatText(values.back()) +
         unitSuffix(*second.quantity, u) + ", step " + step;
}

}  // namespace

std::string markedValue(double value) {
  if (!std::isfinite(value) || value == 0) return value == 0 ? "0" : "?";
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", std::max(0, kMarkDigits - 1 - magnitude), value);
  return text;
}

std::string axisKey(Dimension d, std::string_view symbol, UnitSystem u) {
  const std::string_view unit = unitName(d, u);
  if (!unit.empty()) return std::string(unit);
  // A ratio of one kind (a glide ratio, an efficiency) shares its axis; any other
  // quantity without a unit has its own.
  if (d != Dimension::None) return "=" + std::to_string(static_cast<int>(d));
  return "=" + std::string(symbol);
}

std::string axisKey(const TableColumn& c, UnitSystem u) { return axisKey(c.dimension, c.symbol, u); }

std::vector<TableRow> usefulRows(const DesignResult& r) {
  const bool consistent = !r.consistentFailure;
  const bool glider = isGlider(r.input);
  float least = HUGE_VALF;
  if (consistent && glider)
    for (const TableRow& row : r.rows) least = std::min(least, row.Sinkc);
  double last = consistent && !glider && r.figures.VatRCc0 ? 1.25 * static_cast<double>(*r.figures.VatRCc0)
                                                            : HUGE_VAL;
  // The estimate's climb runs out at its top speed: its curve is drawn that far too.
  if (last < HUGE_VAL && r.estimate && r.estimate->V_max.known())
    last = std::max(last, 1.25 * r.estimate->V_max.value);
  std::vector<TableRow> rows;
  for (const TableRow& row : r.rows) {
    if (!rows.empty() && row.V == rows.back().V) continue;
    if (row.V > last && !rows.empty() && !(rows.back().RCc > 0.0f) && !(rows.back().eRC > 0.0f)) break;
    rows.push_back(row);
    if (consistent && glider && least > 0.0f && std::isfinite(least) && row.Sinkc >= kSinkMultiple * least) break;
  }
  return rows;
}

// The step of the estimate's curves on a design's chart, in MPH or km/h.
constexpr double kEstimateChartStep = 2;
// The validated band around an estimate curve: two dashed curves at the curve's value
// times 1 +/- the class's RMS error (the polar's for the sink and the glide ratio, the
// best climb's for the climb), where the design and the airspeed lie within the validated
// range; a note under the chart where the design lies outside it.
void addBand(Chart& chart, const ChartSeries& curve, const TableColumn& c, const DesignResult& r,
             const std::vector<TableRow>& rows, UnitSystem u) {
  const std::string_view symbol = c.symbol;
  const char* figure = symbol == "estimate.Sink" || symbol == "estimate.LD" ? "polar"
                       : symbol == "estimate.RC"                           ? "RC_max"
                                                                            : nullptr;
  if (figure == nullptr || !r.estimateOptions) return;
  const AircraftClass k = aircraftClassOf(isGlider(r.input), *r.estimateOptions);
  const std::optional<Uncertainty> band = uncertaintyOf(k, figure);
  const std::string outside = outsideValidatedRange(k, r.input, NAN);
  if (!outside.empty() || !band) {
    const std::string note = "No band around the estimate: " +
                             (outside.empty() ? "not validated for a " + std::string(aircraftClassName(k))
                                              : "the design lies outside the validated range (" + outside + ")") +
                             ".";
    if (std::find(chart.notes.begin(), chart.notes.end(), note) == chart.notes.end()) chart.notes.push_back(note);
    return;
  }
  char percent[16];
  std::snprintf(percent, sizeof percent, "%.0f %%", 100.0 * band->rms);
  for (double sign : {1.0, -1.0}) {
    ChartSeries edge;
    edge.name = std::string(c.legend) + ", validated band " + (sign > 0 ? "+" : "-") + percent;
    edge.rightAxis = curve.rightAxis;
    edge.dashed = true;
    for (std::size_t i = 0; i < curve.x.size(); ++i) {
      const bool inside = outsideValidatedRange(k, r.input, rows[i].V).empty();
      // The climb's band is its error at the best climb, in ft/min, the same at every speed.
      const double y = symbol == "estimate.RC" && r.estimate && r.estimate->RC_max.known()
                           ? curve.y[i] + sign * band->rms * shown(static_cast<float>(r.estimate->RC_max.value),
                                                                   Dimension::RateFpm, u)
                           : curve.y[i] * (1.0 + sign * band->rms);
      edge.x.push_back(curve.x[i]);
      edge.y.push_back(inside ? y : NAN);
    }
    chart.series.push_back(std::move(edge));
  }
}

Chart designChart(const DesignResult& r, const std::vector<const TableColumn*>& columns, UnitSystem u) {
  const bool glider = isGlider(r.input);
  const bool consistent = columns.empty();
  const std::vector<const TableColumn*> chosen = consistent ? consistentColumns(glider, r.estimate.has_value()) : columns;
  Chart chart;
  chart.title = consistent ? glider ? "Glider speed polar: the estimate's and the calculator's"
                                    : "Climb: the estimate's and the calculator's"
                           : "Sink and climb table: " + symbols(chosen);
  chart.xLabel = withUnit("Airspeed", Dimension::Speed, u);
  std::vector<std::string> keys;
  for (const TableColumn* c : chosen)
    if (std::find(keys.begin(), keys.end(), axisKey(*c, u)) == keys.end()) keys.push_back(axisKey(*c, u));
  const std::vector<TableRow> rows = usefulRows(r);
  // The estimate's curves are functions of the airspeed: drawn on a finer grid of their
  // own from their stall speed, over the same airspeeds, so that their optima lie on them.
  std::vector<TableRow> fine;
  for (const TableRow& row : estimateCurves(r, u, kEstimateChartStep))
    if (!rows.empty() && row.V <= rows.back().V) fine.push_back(row);
  for (const TableColumn* c : chosen) {
    ChartSeries s;
    s.name = withUnit(c->legend, c->dimension, u);
    s.rightAxis = axisKey(*c, u) != keys.front();
    const std::vector<TableRow>& drawn = c->estimate && !fine.empty() ? fine : rows;
    for (const TableRow& row : drawn) {
      s.x.push_back(shown(row.V, Dimension::Speed, u));
      // A gap where there is no value (the estimate below its stall speed).
      const std::optional<float> value = cellValue(*c, row, r);
      s.y.push_back(value ? shown(*value, c->dimension, u) : NAN);
    }
    chart.series.push_back(s);
    if (c->estimate) addBand(chart, s, *c, r, drawn, u);
  }
  chart.yLabel = axisLabel(chosen, keys.front(), u);
  if (keys.size() > 1) chart.y2Label = axisLabel(chosen, keys[1], u);
  if (consistent) {
    const bool sinkRight = axisKey(*findTableColumn("Sinkc"), u) != keys.front();  // the rates share an axis
    const bool climbRight = axisKey(*findTableColumn("RCc"), u) != keys.front();
    addMarks(chart, r, u, sinkRight, climbRight);
  }
  return chart;
}

Chart studyChart(const std::vector<std::vector<std::optional<float>>>& values, const std::vector<const Quantity*>& columns,
                 const StudyAxis& first, const std::optional<StudyAxis>& second, UnitSystem u) {
  Chart chart;
  const Quantity& lead = *columns.front();
  chart.title = columns.size() == 1 ? std::string(lead.symbol) + " (" + std::string(lead.description) + ") against " +
                                          std::string(first.quantity->symbol)
                                    : symbolList(columns) + " against " + std::string(first.quantity->symbol);
  if (second) {
    chart.title += ", one curve for each " + std::string(second->quantity->symbol);
    chart.seriesSummary = seriesSummary(*second, u);
  }
  chart.xLabel = withUnit(std::string(first.quantity->symbol) + ": " + std::string(first.quantity->description),
                          first.quantity->dimension, u);
  // An axis a unit: the columns of one dimension share it (a column without a unit has its own).
  std::vector<std::string> keys;
  const auto keyOf = [&](const Quantity& q) { return axisKey(q.dimension, q.symbol, u); };
  for (const Quantity* q : columns)
    if (std::find(keys.begin(), keys.end(), keyOf(*q)) == keys.end()) keys.push_back(keyOf(*q));
  const auto label = [&](const std::string& key) {
    std::string names;
    Dimension d = Dimension::None;
    for (const Quantity* q : columns)
      if (keyOf(*q) == key) {
        names += (names.empty() ? "" : ", ") + std::string(q->symbol) + (columns.size() == 1 ? ": " + std::string(q->description) : "");
        d = q->dimension;
      }
    return withUnit(names, d, u);
  };
  chart.yLabel = label(keys.front());
  if (keys.size() > 1) chart.y2Label = label(keys[1]);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const Quantity& column = *columns[c];
    for (std::size_t i = 0; i < values[c].size(); ++i) {
      std::string name = columns.size() > 1 || !second ? std::string(column.symbol) : "";
      if (second)
        name += (name.empty() ? "" : ", ") + std::string(second->quantity->symbol) + " = " +
                floatText(second->values[i]) + unitSuffix(*second->quantity, u);
      auto series = std::find_if(chart.series.begin(), chart.series.end(),
                                 [&](const ChartSeries& s) { return s.name == name; });
      if (series == chart.series.end())
        series = chart.series.insert(chart.series.end(), {name, {}, {}, keyOf(column) != keys.front()});
      const std::optional<float> y = values[c][i] ? toUnits(*values[c][i], column.dimension, u) : std::nullopt;
      // A design without a value breaks its curve there.
      series->x.push_back(first.values[i]);
      series->y.push_back(y ? static_cast<double>(*y) : NAN);
    }
  }
  return chart;
}

void countFailure(StudyFailures& f, const std::optional<Failure>& failure) {
  ++f.designs;
  if (!failure) return;
  ++f.failed;
  const std::string reason = describeFailure(*failure);
  auto it = std::find_if(f.reasons.begin(), f.reasons.end(), [&](const auto& p) { return p.first == reason; });
  if (it == f.reasons.end())
    f.reasons.emplace_back(reason, 1);
  else
    ++it->second;
}

std::string failuresNote(const StudyFailures& f) {
  std::string note = std::to_string(f.failed) + " of " + std::to_string(f.designs) +
                     (f.designs == 1 ? " design fails" : " designs fail") + " and " +
                     (f.failed == 1 ? "is" : "are") + " left out: ";
  for (std::size_t i = 0; i < f.reasons.size(); ++i)
    note += (i == 0 ? "" : "; ") + f.reasons[i].first +
            (f.reasons.size() > 1 ? " (" + std::to_string(f.reasons[i].second) + ")" : "");
  return note;
}

namespace {

// A value of a designer's table as shown, NAN where it has none.
double shownOrNan(double model, Dimension d, UnitSystem u) {
  if (!std::isfinite(model) || std::fabs(model) > 3.4e38) return NAN;
  const std::optional<float> v = toUnits(static_cast<float>(model), d, u);
  return v ? static_cast<double>(*v) : NAN;
}

template <class Row>
ChartSeries seriesOf(std::string name, const std::vector<Row>& rows, double Row::*x, Dimension dx, double Row::*y,
                     Dimension dy, UnitSystem u, bool right = false) {
  ChartSeries s{std::move(name), {}, {}, right};
  for (const Row& row : rows) {
    s.x.push_back(shownOrNan(row.*x, dx, u));
    s.y.push_back(shownOrNan(row.*y, dy, u));
  }
  return s;
}

}  // namespace

Chart crossCountryChart(const std::vector<NamedTables>& designs, UnitSystem u) {
  Chart chart;
  chart.title = "Cross-country speed (estimate, MacCready) against the thermal's core strength";
  chart.xLabel = withUnit("Thermal core strength", Dimension::RateFpm, u);
  chart.yLabel = withUnit("Cross-country speed, estimate", Dimension::Speed, u);
  using R = CrossCountryRow;
  if (designs.size() == 1) {
    const auto& rows = designs[0].tables.crossCountry;
    chart.series.push_back(seriesOf("dry", rows, &R::strength, Dimension::RateFpm, &R::V_xc, Dimension::Speed, u));
    chart.series.push_back(
        seriesOf("best ballast", rows, &R::strength, Dimension::RateFpm, &R::V_xc_ballast, Dimension::Speed, u));
    return chart;
  }
  chart.title += ", best ballast, one curve a design";
  for (const NamedTables& d : designs)
    chart.series.push_back(
        seriesOf(d.name, d.tables.crossCountry, &R::strength, Dimension::RateFpm, &R::V_xc_ballast, Dimension::Speed, u));
  return chart;
}

Chart climbAltitudeChart(const std::vector<NamedTables>& designs, UnitSystem u) {
  Chart chart;
  chart.title = "Best climb at full throttle (estimate) against the altitude, to the ceiling";
  chart.xLabel = withUnit("Altitude", Dimension::Length, u);
  chart.yLabel = withUnit("Best climb rate, estimate", Dimension::RateFpm, u);
  using R = ClimbRow;
  if (designs.size() == 1) {
    const auto& rows = designs[0].tables.climb;
    chart.series.push_back(seriesOf("best climb", rows, &R::altitude, Dimension::Length, &R::climb, Dimension::RateFpm, u));
    chart.series.push_back(
        seriesOf("its true airspeed", rows, &R::altitude, Dimension::Length, &R::V, Dimension::Speed, u, true));
    chart.y2Label = withUnit("True airspeed of the best climb, estimate", Dimension::Speed, u);
    return chart;
  }
  chart.title += ", one curve a design";
  for (const NamedTables& d : designs)
    chart.series.push_back(seriesOf(d.name, d.tables.climb, &R::altitude, Dimension::Length, &R::climb, Dimension::RateFpm, u));
  return chart;
}

}  // namespace korvane
