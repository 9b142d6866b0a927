#include "study/output.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "base/failure_quantities.h"
#include "base/float_text.h"
#include "study/estimate_uncertainty.h"

namespace korvane {

namespace {

using Json = nlohmann::ordered_json;

std::string_view kindName(const InputParameters& in) { return isGlider(in) ? "glider" : "powered"; }
std::string_view unitsName(UnitSystem u) { return u == UnitSystem::Si ? "si" : "us"; }

// A value as it is shown: the shortest text of its number (shownValue).
// A flap setting in degrees: "+4", "0", "-8".
std::string flapText(double degrees) {
  char text[16];
  std::snprintf(text, sizeof text, degrees > 0 ? "+%.0f" : "%.0f", degrees);
  return text;
}

std::string valueText(std::optional<float> model, Dimension d, UnitSystem u) {
  if (!model) return {};
  return shortestText(shownValue(*model, d, u));
}

Json jsonValue(std::optional<float> model, Dimension d, UnitSystem u) {
  return model ? Json(shownValue(*model, d, u)) : Json(nullptr);
}

// The quantities a design shows: its parameters and derived quantities as the report
// shows them for its kind, and with the table its figures.
std::vector<const Quantity*> designQuantities(const DesignResult& r, bool figures) {
  const bool glider = isGlider(r.input);
  std::vector<const Quantity*> list;
  for (std::span<const Quantity> group : {inputQuantities(), outputQuantities(), figureQuantities()}) {
    if (group.data() == figureQuantities().data() && !figures) continue;
    for (const Quantity& q : group)
      if (shownFor(q, glider)) list.push_back(&q);
  }
  return list;
}

std::vector<const TableColumn*> designColumns(const DesignResult& r) {
  const bool glider = isGlider(r.input);
  std::vector<const TableColumn*> list;
  for (const TableColumn& c : tableColumns())
    if (shownFor(c.shown, glider) && (!c.estimate || r.estimate)) {
      // The flap setting only for a flapped wing.
      if (c.field == &TableRow::eFlap && (!r.estimateOptions || r.estimateOptions->flaps == Flaps::None)) continue;
      list.push_back(&c);
    }
  return list;
}

// The performance estimate's figures a design shows: those of its kind, when computed.
std::vector<const Quantity*> estimateFiguresOf(const DesignResult& r) {
  std::vector<const Quantity*> list;
  if (!r.estimate) return list;
  for (const Quantity& q : estimateQuantities())
    if (shownFor(q, r.input.glider == 1.0f)) list.push_back(&q);
  if (r.tables)
    for (const Quantity& q : performanceQuantities())
      if (shownFor(q, r.input.glider == 1.0f)) list.push_back(&q);
  return list;
}

std::string layOut(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& alignLeft);
std::string layOutColumns(const std::vector<std::vector<std::string>>& rows, std::size_t columns) {
  return layOut(rows, std::vector<bool>(columns, false));
}

// The designer's tables: each column its key, its dimension and its field; NAN where a
// row has no value.
template <class Row>
struct TableField {
  std::string_view key;
  Dimension dimension;
  double Row::*field;
  std::string_view heading;  // the text table's
};
using CC = CrossCountryRow;
constexpr TableField<CC> kCrossCountry[] = {
    {"climb", Dimension::RateFpm, &CC::climb, "climb"},
    {"V_fly", Dimension::Speed, &CC::V_fly, "V_fly"},
    {"V_xc", Dimension::Speed, &CC::V_xc, "V_xc"},
    {"strength", Dimension::RateFpm, &CC::strength, "thermal"},
    {"bank", Dimension::Angle, &CC::bank, "bank"},
    {"ballast", Dimension::Weight, &CC::ballast, "ballast"},
    {"climb_ballast", Dimension::RateFpm, &CC::climb_ballast, "climb"},
    {"V_fly_ballast", Dimension::Speed, &CC::V_fly_ballast, "V_fly"},
    {"V_xc_ballast", Dimension::Speed, &CC::V_xc_ballast, "V_xc"},
};
// The first three are every entry's; the others a thermal model's only.
constexpr std::size_t kEveryEntry = 3;
constexpr TableField<CirclingRow> kCircling[] = {
    {"bank", Dimension::Angle, &CirclingRow::bank, "bank"},
    {"V", Dimension::Speed, &CirclingRow::V, "V"},
    {"sink", Dimension::RateFpm, &CirclingRow::sink, "sink"},
    {"radius", Dimension::Length, &CirclingRow::radius, "radius"},
};
constexpr TableField<ClimbRow> kClimbTable[] = {
    {"altitude", Dimension::Length, &ClimbRow::altitude, "altitude"},
    {"climb", Dimension::RateFpm, &ClimbRow::climb, "climb"},
    {"V", Dimension::Speed, &ClimbRow::V, "V"},
    {"time", Dimension::Minutes, &ClimbRow::time, "time"},
};

std::optional<float> tableValue(double v) {
  if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return std::nullopt;
  return static_cast<float>(v);
}

template <class Row, std::size_t N>
Json tableJson(const std::vector<Row>& rows, const TableField<Row> (&fields)[N], UnitSystem u, std::size_t every = N) {
  Json list = Json::array();
  for (const Row& row : rows) {
    Json entry = Json::object();
    for (std::size_t i = 0; i < N; ++i) {
      const std::optional<float> v = tableValue(row.*fields[i].field);
      if (i >= every && !v) continue;
      entry[std::string(fields[i].key)] = {{"value", jsonValue(v, fields[i].dimension, u)},
                                          {"unit", std::string(unitName(fields[i].dimension, u))}};
    }
    list.push_back(std::move(entry));
  }
  return list;
}

template <class Row, std::size_t N>
std::string tableLines(const std::vector<Row>& rows, const TableField<Row> (&fields)[N], UnitSystem u, std::size_t shown = N) {
  std::vector<std::vector<std::string>> lines(2);
  for (std::size_t i = 0; i < shown; ++i) {
    lines[0].push_back(std::string(fields[i].heading));
    lines[1].push_back(std::string(unitName(fields[i].dimension, u)));
  }
  for (const Row& row : rows) {
    lines.emplace_back();
    for (std::size_t i = 0; i < shown; ++i) {
      const std::optional<float> v = tableValue(row.*fields[i].field);
      lines.back().push_back(v ? valueText(v, fields[i].dimension, u) : "-");
    }
  }
  return layOutColumns(lines, shown);
}

Json quantityJson(const Quantity& q, const DesignResult& r, UnitSystem u) {
  Json j;
  j["value"] = jsonValue(quantityValue(q, r), q.dimension, u);
  j["unit"] = std::string(unitName(q.dimension, u));
  j["description"] = std::string(q.description);
  return j;
}

// "estimate": each figure as a quantity, with "reason" beside a null value.
Json estimateJson(const DesignResult& r, UnitSystem u) {
  Json j = Json::object();
  for (const Quantity* q : estimateFiguresOf(r)) {
    Json figure = quantityJson(*q, r, u);
    if (figure["value"].is_null()) {
      figure["reason"] = std::string(quantityReason(*q, r));
    } else {
      // Its validated uncertainty (a fraction), or why it has none; a flapped wing's setting.
      const FigureUncertainty f = figureUncertainty(r, *q);
      figure["uncertainty"] = f.uncertainty ? Json(f.uncertainty->rms) : Json(nullptr);
      if (f.uncertainty) {
        figure["uncertainty_worst"] = std::fabs(f.uncertainty->worst);
      } else {
        figure["validated"] = f.outside;
      }
      const EstimateFigure& e = (*r.estimate).*q->estimate;
      if (e.flapped) figure["flap"] = e.flap;
    }
    j[std::string(estimateMember(*q))] = std::move(figure);
  }
  if (r.tables && isGlider(r.input)) {
    j["cross_country"] = tableJson(r.tables->crossCountry, kCrossCountry, u, kEveryEntry);
    j["circling"] = tableJson(r.tables->circling, kCircling, u);
  } else if (r.tables) {
    j["climb_with_altitude"] = tableJson(r.tables->climb, kClimbTable, u);
  }
  return j;
}

Json columnJson(std::string_view symbol, std::string_view description, Dimension d, UnitSystem u) {
  return Json{{"name", std::string(symbol)}, {"unit", std::string(unitName(d, u))},
              {"description", std::string(description)}};
}

// The one JSON layout of a design and a study: an object whose members stand on lines
// of their own, two blanks in, each value as nlohmann-json writes it: indented (a
// design's) or on one line (a study's columns). A study's rows are an array written
// one element a line as the rows are computed. Laid out so, a design is what
// nlohmann-json's dump(2) writes.
std::string jsonMember(bool first, std::string_view key, const Json& value, bool indented) {
  std::string text = first ? "{\n  " : ",\n  ";
  text += Json(key).dump() + ": ";
  if (!indented) return text + value.dump();
  // Strings are escaped, so every line end of the dump is one of its layout.
  for (char ch : value.dump(2)) {
    text += ch;
    if (ch == '\n') text += "  ";
  }
  return text;
}
std::string jsonArrayOpen(std::string_view key) { return ",\n  " + Json(key).dump() + ": ["; }
std::string jsonElement(bool first, const Json& value) { return (first ? "\n    " : ",\n    ") + value.dump(); }
std::string jsonArrayClose(bool empty) { return empty ? "]" : "\n  ]"; }
constexpr std::string_view kJsonEnd = "\n}\n";

constexpr std::string_view kRowDescription = "the row's place in the calculator's table, from 1";

std::string designJson(const DesignResult& r, UnitSystem u) {
  Json inputs = Json::object();
  Json outputs = Json::object();
  for (const Quantity* q : designQuantities(r, false))
    (q->input != nullptr ? inputs : outputs)[std::string(q->symbol)] = quantityJson(*q, r, u);
  std::string text = jsonMember(true, "kind", std::string(kindName(r.input)), true) +
                     jsonMember(false, "units", std::string(unitsName(u)), true) +
                     jsonMember(false, "inputs", inputs, true) + jsonMember(false, "outputs", outputs, true);
  if (r.estimate) text += jsonMember(false, "estimate", estimateJson(r, u), true);
  if (r.tabled) {
    Json t;
    const std::vector<const TableColumn*> columns = designColumns(r);
    t["columns"] = Json::array({columnJson("row", kRowDescription, Dimension::None, u)});
    for (const TableColumn* c : columns) t["columns"].push_back(columnJson(c->symbol, c->description, c->dimension, u));
    t["rows"] = Json::array();
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
      Json values = Json::array({i + 1});
      for (const TableColumn* c : columns) values.push_back(jsonValue(cellValue(*c, r.rows[i], r), c->dimension, u));
      t["rows"].push_back(std::move(values));
    }
    t["stopped"] = r.stop == SweepStop::None ? Json(nullptr) : Json(sweepStopReason(r.stop, r.output.Vstep));
    t["consistent_failure"] = r.consistentFailure ? Json(describeFailure(*r.consistentFailure)) : Json(nullptr);
    Json& figures = t["figures"] = Json::object();
    for (const Quantity* q : designQuantities(r, true))
      if (q->figure != nullptr) figures[std::string(q->symbol)] = quantityJson(*q, r, u);
    text += jsonMember(false, "table", t, true);
  }
  return text + std::string(kJsonEnd);
}

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char ch : text) {
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  return quoted + "\"";
}

std::string csvLine(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ',';
    line += csvField(cells[i]);
  }
  return line + "\n";
}

// Tidy data: one header row; with the table, one row per table row, each repeating
// the design's quantities.
std::string designCsv(const DesignResult& r, UnitSystem u) {
  std::vector<const Quantity*> quantities = designQuantities(r, r.tabled);
  for (const Quantity* q : estimateFiguresOf(r)) quantities.push_back(q);
  const std::vector<const TableColumn*> columns = r.tabled ? designColumns(r) : std::vector<const TableColumn*>{};
  std::vector<std::string> header;
  std::vector<std::string> fixed;
  for (const Quantity* q : quantities) {
    header.push_back(withUnit(q->symbol, q->dimension, u));
    fixed.push_back(valueText(quantityValue(*q, r), q->dimension, u));
  }
  if (r.tabled) header.emplace_back("row");
  for (const TableColumn* c : columns) header.push_back(withUnit(c->symbol, c->dimension, u));
  std::string text = csvLine(header);
  if (!r.tabled || r.rows.empty()) return text + csvLine(fixed);
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    std::vector<std::string> cells = fixed;
    cells.push_back(std::to_string(i + 1));
    for (const TableColumn* c : columns) cells.push_back(valueText(cellValue(*c, r.rows[i], r), c->dimension, u));
    text += csvLine(cells);
  }
  return text;
}

// Cells laid out in columns two blanks apart; `alignLeft` says which columns are
// left-aligned (numbers are right-aligned). Trailing blanks are dropped.
std::string layOut(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& alignLeft) {
  std::vector<std::size_t> widths(alignLeft.size(), 0);
  for (const auto& row : rows)
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::string pad(widths[i] - row[i].size(), ' ');
      line += "  " + (alignLeft[i] ? row[i] + pad : pad + row[i]);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

// The text layout's lines of quantities: symbol, value, unit, description.
std::string quantityLines(const std::vector<const Quantity*>& list, const DesignResult& r, UnitSystem u) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(list.size());
  for (const Quantity* q : list) {
    const std::string value = valueText(quantityValue(*q, r), q->dimension, u);
    rows.push_back({std::string(q->symbol), value.empty() ? "-" : value, std::string(unitName(q->dimension, u)),
                    std::string(q->description)});
  }
  return layOut(rows, {true, false, false, true});
}

std::string tableText(const DesignResult& r, UnitSystem u) {
  const std::vector<const TableColumn*> columns = designColumns(r);
  std::vector<std::vector<std::string>> rows = {{"row"}, {""}};
  for (const TableColumn* c : columns) {
    rows[0].push_back(std::string(c->symbol));
    rows[1].push_back(std::string(unitName(c->dimension, u)));
  }
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    rows.push_back({std::to_string(i + 1)});
    for (const TableColumn* c : columns) {
      const std::string v = valueText(cellValue(*c, r.rows[i], r), c->dimension, u);
      rows.back().push_back(v.empty() ? "-" : v);
    }
  }
  const bool glider = isGlider(r.input);
  std::string text =
      "\nSink and climb table\n"
      "RC and Sink are the calculator's columns, as the dialogue computes them:\n"
      "RC is RCstar x Eta (ft/min) less the sink in ft/s.\n";
  text +=
      (glider ? "Sinkc and LDc are consistent: the sink in ft/min and the glide ratio (the polar).\n"
              : "Sinkc and RCc are consistent: the sink in ft/min and the climb rate less it.\n");
  if (r.estimate)
    text += glider ? "estimate.Sink and estimate.LD are the performance estimate's polar (textbook methods).\n"
                   : "estimate.RC and estimate.Eta are the performance estimate's climb and propeller (textbook methods).\n";
  if (r.rows.size() > 1 && r.rows[1].repeat)
    text += "Row 2 repeats row 1, as in the dialogue: after its first row the calculator steps up from 0,\n"
            "and the stall speed is a multiple of its step. The consistent columns give each airspeed once.\n";
  text += layOut(rows, std::vector<bool>(columns.size() + 1, false));
  if (r.stop != SweepStop::None) text += "The table " + sweepStopReason(r.stop, r.output.Vstep) + ".\n";
  if (r.consistentFailure) text += "The consistent table fails: " + describeFailure(*r.consistentFailure) + ".\n";
  return text;
}

// The designer's tables under the estimate's figures, each labelled as the estimate's.
std::string designerTables(const DesignResult& r, UnitSystem u) {
  if (!r.tables) return {};
  if (!isGlider(r.input))
    return "\nClimb with altitude (estimate): the best climb at full throttle, its true airspeed, and the time\n"
           "from ALT, to the ceiling\n" +
           tableLines(r.tables->climb, kClimbTable, u);
  const bool given = !r.tables->crossCountry.empty() && std::isnan(r.tables->crossCountry.front().strength);
  std::string text =
      "\nCross-country speed (estimate; MacCready's speed to fly V_fly and average speed V_xc, for the achieved climb)\n";
  if (given) {
    text += "At the climb rates given (--climb), at the mass flown:\n" + tableLines(r.tables->crossCountry, kCrossCountry, u, kEveryEntry);
  } else {
    text += "In the thermal model (thermal, thermal_radius) of each core strength: dry, then with the best ballast\n"
            "up to ballast_max; the climb at the best bank angle of the circling polar:\n";
    std::vector<std::vector<std::string>> lines(2);
    const std::size_t order[] = {3, 0, 1, 2, 4, 5, 6, 7, 8};
    for (std::size_t i : order) {
      lines[0].push_back(std::string(kCrossCountry[i].heading));
      lines[1].push_back(std::string(unitName(kCrossCountry[i].dimension, u)));
    }
    for (const CrossCountryRow& row : r.tables->crossCountry) {
      lines.emplace_back();
      for (std::size_t i : order) {
        const std::optional<float> v = tableValue(row.*kCrossCountry[i].field);
        lines.back().push_back(v ? valueText(v, kCrossCountry[i].dimension, u) : "-");
      }
    }
    text += layOutColumns(lines, std::size(order));
  }
  return text + "\nCircling (estimate): the least sink in a steady turn at each bank angle, at the mass flown\n" +
         tableLines(r.tables->circling, kCircling, u);
}

// The estimate under its own heading, each figure without a value with its reason.
std::string estimateText(const DesignResult& r, UnitSystem u) {
  const std::vector<const Quantity*> list = estimateFiguresOf(r);
  if (list.empty()) return {};
  std::vector<std::vector<std::string>> rows;
  for (const Quantity* q : list) {
    const std::string value = valueText(quantityValue(*q, r), q->dimension, u);
    const std::string_view why = quantityReason(*q, r);
    const FigureUncertainty f = figureUncertainty(r, *q);
    const EstimateFigure& e = (*r.estimate).*q->estimate;
    const std::string flap = e.flapped && !value.empty() ? " (flap " + flapText(e.flap) + ")" : "";
    rows.push_back({std::string(q->symbol), value.empty() ? "-" : value + (f.uncertainty ? " " + uncertaintyText(f) : ""),
                    std::string(unitName(q->dimension, u)),
                    std::string(q->description) + flap + (value.empty() && !why.empty() ? " (" + std::string(why) + ")" : "") +
                        (!value.empty() && !f.uncertainty ? " " + uncertaintyText(f) : "")});
  }
  std::string text =
      "\nPerformance estimate (textbook methods at ALT in the standard atmosphere; not the calculator's figures)\n";
  if (r.input.glider == 0.0f && r.estimateOptions) {
    static constexpr const char* kPropOff[] = {"stopped", "feathered", "folded", "retracted"};
    text += std::string("Glide figures with the engine off and the propeller ") +
            kPropOff[static_cast<int>(r.estimateOptions->propOff)] + ".\n";
  }
  text += "Each figure with its validated uncertainty (the holdout's RMS error for its class of aircraft).\n";
  return text + layOut(rows, {true, false, false, true}) + designerTables(r, u);
}

std::string designText(const DesignResult& r, UnitSystem u) {
  std::string text = std::string("Korvane design: ") + (isGlider(r.input) ? "a glider" : "a powered aircraft") + ", " +
                     (u == UnitSystem::Si ? "SI units" : "US units (the dialogue's)") + "\n\nInput parameters\n";
  std::vector<const Quantity*> inputs;
  std::vector<const Quantity*> outputs;
  std::vector<const Quantity*> figures;
  for (const Quantity* q : designQuantities(r, r.tabled))
    (q->input != nullptr ? inputs : q->output != nullptr ? outputs : figures).push_back(q);
  text += quantityLines(inputs, r, u) + "\nOutput parameters\n" + quantityLines(outputs, r, u);
  if (r.tabled) text += tableText(r, u) + "\nTable figures\n" + quantityLines(figures, r, u);
  return text + estimateText(r, u);
}

// A study's text layout: every column as wide as its heading or the longest float text,
// so that rows can be written as they are computed.
constexpr std::size_t kFloatTextWidth = 14;  // "-1.1754944e-38"

std::string padLeft(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::size_t textWidth(const Quantity& q, UnitSystem u) {
  return std::max({kFloatTextWidth, q.symbol.size(), unitName(q.dimension, u).size()});
}

// What a study's row says in its failure column: the design's failure, or that its
// table stopped before the climb rate ran out (its figures of the end are then blank).
std::string rowFailure(const DesignResult& r) {
  if (r.failure) return describeFailure(*r.failure);
  if (r.stop != SweepStop::None) return "the table " + sweepStopReason(r.stop, r.output.Vstep);
  return {};
}

Json studyRowJson(const std::vector<const Quantity*>& columns, const DesignResult& r, UnitSystem u) {
  Json row;
  for (const Quantity* q : columns) row[std::string(q->symbol)] = jsonValue(quantityValue(*q, r), q->dimension, u);
  const std::string failure = rowFailure(r);
  row["failure"] = failure.empty() ? Json(nullptr) : Json(failure);
  return row;
}

}  // namespace

std::string floatText(float value) { return shortestText(value); }

// readDecimal, not strtod: the decimal point must not depend on the locale.
double floatAsJsonNumber(float value) {
  const std::string text = floatText(value);
  double number = 0;
  readDecimal(text.data(), text.data() + text.size(), number);
  return number;
}

std::string describeFailure(const Failure& failure) {
  std::string text(failureMessage(failure.code));
  if (const FailureQuantity* q = failureQuantity(failure.site))
    text += " computing " + std::string(q->symbol) + " (" + std::string(failureDescription(*q)) + ")";
  return text;
}

std::string formatDesign(const DesignResult& r, UnitSystem units, OutputFormat format) {
  switch (format) {
    case OutputFormat::Json:
      return designJson(r, units);
    case OutputFormat::Csv:
      return designCsv(r, units);
    case OutputFormat::Text:
      break;
  }
  return designText(r, units);
}

std::string studyHeader(const std::vector<const Quantity*>& columns, bool glider, UnitSystem u,
                        OutputFormat format) {
  switch (format) {
    case OutputFormat::Json: {
      Json head = Json::array();
      for (const Quantity* q : columns) head.push_back(columnJson(q->symbol, q->description, q->dimension, u));
      return jsonMember(true, "kind", glider ? "glider" : "powered", false) +
             jsonMember(false, "units", std::string(unitsName(u)), false) + jsonMember(false, "columns", head, false) +
             jsonArrayOpen("rows");
    }
    case OutputFormat::Csv: {
      std::vector<std::string> header;
      header.reserve(columns.size() + 1);
      for (const Quantity* q : columns) header.push_back(withUnit(q->symbol, q->dimension, u));
      header.emplace_back("failure");
      return csvLine(header);
    }
    case OutputFormat::Text:
      break;
  }
  std::string names;
  std::string units;
  for (const Quantity* q : columns) {
    names += padLeft(std::string(q->symbol), textWidth(*q, u) + 2);
    units += padLeft(std::string(unitName(q->dimension, u)), textWidth(*q, u) + 2);
  }
  units.erase(units.find_last_not_of(' ') + 1);
  return names + "\n" + units + "\n";
}

void appendStudyRow(std::string& text, const std::vector<const Quantity*>& columns, const DesignResult& r,
                    std::size_t index, UnitSystem u, OutputFormat format) {
  switch (format) {
    case OutputFormat::Json:
      text += jsonElement(index == 0, studyRowJson(columns, r, u));
      return;
    case OutputFormat::Csv: {
      std::vector<std::string> cells;
      cells.reserve(columns.size() + 1);
      for (const Quantity* q : columns) cells.push_back(valueText(quantityValue(*q, r), q->dimension, u));
      cells.push_back(rowFailure(r));
      text += csvLine(cells);
      return;
    }
    case OutputFormat::Text:
      break;
  }
  for (const Quantity* q : columns) {
    const std::string v = valueText(quantityValue(*q, r), q->dimension, u);
    text += padLeft(v.empty() ? "-" : v, textWidth(*q, u) + 2);
  }
  if (r.failure) text += "  fails: " + describeFailure(*r.failure);
  else if (r.stop != SweepStop::None) text += "  " + rowFailure(r);
  text += "\n";
}

std::string studyFooter(std::size_t rows, OutputFormat format) {
  if (format != OutputFormat::Json) return {};
  return jsonArrayClose(rows == 0) + std::string(kJsonEnd);
}

}  // namespace korvane
