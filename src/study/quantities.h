// study: the names, units and descriptions of every quantity the study commands read
// or write, as one table; and the conversion between the dialogue's units (the
// model's) and SI, which happens only here, at the edges.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/parameters.h"
#include "model/estimate.h"

namespace korvane {

enum class UnitSystem : std::uint8_t { Us, Si };

// What a quantity measures; each has one unit in each system.
enum class Dimension : std::uint8_t {
  None, Speed, Weight, Length, Diameter, Power, Rpm, Area, WingLoading, SpanLoading,
  RateFps, RateFpm, Energy,
};

std::string_view unitName(Dimension d, UnitSystem u);
// A heading or an axis label: `text`, then its unit in brackets when it has one.
std::string withUnit(std::string_view text, Dimension d, UnitSystem u);
// A value given in `u` as the model's float (the dialogue's unit): the nearest one, or
// nothing when that is past the float range.
std::optional<float> fromUnits(double value, Dimension d, UnitSystem u);
// A model value as it is shown in `u`: the number of fewest decimal digits that
// fromUnits reads back to the same float, so a value given is shown as it was given.
// Not bound to the float range.
double shownValue(float model, Dimension d, UnitSystem u);
// The same as a float, for the charts; nothing past the float range.
std::optional<float> toUnits(float model, Dimension d, UnitSystem u);

// The figures a design's sink and climb table gives, beyond its rows: the
// calculator's (as the dialogue computes them) and those of the consistent table.
// Each is nothing when the table does not give it.
struct TableFigures {
  std::optional<float> RCmax, VatRCmax, Vlast, FP, WV2;           // the calculator's table
  std::optional<float> RCcmax, VatRCcmax, VatRCc0;                // consistent, powered
  std::optional<float> Sinkcmin, VatSinkcmin, LDcmax, VatLDcmax;  // consistent, a glider
};

enum class Shown : std::uint8_t { All, Powered, Glider };

// A quantity of a design: a parameter, a derived quantity, a figure of the table or a
// figure of the performance estimate.
struct Quantity {
  std::string_view symbol;
  std::string_view description;
  Dimension dimension;
  Shown shown;  // which kind of design has it (the other kind refuses it as a column)
  float InputParameters::*input = nullptr;
  float OutputParameters::*output = nullptr;
  std::optional<float> TableFigures::*figure = nullptr;
  EstimateFigure EstimateFigures::*estimate = nullptr;
};

// The parameters, in the order of the dialogue's prompts.
std::span<const Quantity> inputQuantities();
// The derived quantities, in the order of the report.
std::span<const Quantity> outputQuantities();
// The figures of the table.
std::span<const Quantity> figureQuantities();
// The figures of the performance estimate ("estimate.LDmax", ...): their own table,
// in estimate_quantities.cpp.
std::span<const Quantity> estimateQuantities();
// The name of an estimate figure inside the JSON's "estimate" object ("LDmax").
std::string_view estimateMember(const Quantity& q);
// Why an estimate figure has no value, as a person reads it.
std::string_view noValueReason(NoValue why);
// Any of the four, by symbol; nothing for an unknown one.
const Quantity* findQuantity(std::string_view symbol);

// Whether a design of the kind shows it (a quantity, or a table column by its `shown`).
bool shownFor(Shown shown, bool glider);
bool shownFor(const Quantity& q, bool glider);

// One row of the table: the calculator's columns, the consistent ones, and the
// estimate's curves at the row's airspeed (NaN where the estimate has no value).
// `repeat` marks the calculator's first row given again (its airspeed once more): the
// consistent and the estimate's curves have each airspeed once, so their columns are
// blank there.
struct TableRow {
  float V, RC, Eta, Sink, Re, Sinkc, RCc, LDc;
  bool repeat = false;
  float eSink = NAN, eLD = NAN, eRC = NAN, eEta = NAN;
};

struct TableColumn {
  std::string_view symbol;
  std::string_view legend;  // a chart's name of the curve
  std::string_view description;
  Dimension dimension;
  Shown shown;
  float TableRow::*field;
  bool consistent = false;  // a column of the consistent table
  bool estimate = false;    // a curve of the performance estimate
};

std::span<const TableColumn> tableColumns();
const TableColumn* findTableColumn(std::string_view symbol);

}  // namespace korvane
