// design: one design computed as the dialogue computes it, with its table.
//
// The design calculations and the sweep are the model's own (computeDesign, startSweep,
// nextSweepRow, consistentRow): the values here are the floats the dialogue stores.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "base/failure.h"
#include "base/parameters.h"
#include "model/estimate.h"
#include "model/performance.h"
#include "model/sweep.h"
#include "design/units.h"

namespace korvane {

struct DesignResult {
  InputParameters input{};
  OutputParameters output{};
  std::optional<Failure> failure;  // the design or its table failed: nothing else holds
  bool tabled = false;             // the table was computed
  std::vector<TableRow> rows;
  SweepStop stop = SweepStop::None;  // why the table stopped early, if it did
  // The consistent table failed (where the calculator's table did not): its columns
  // and figures are left out, the calculator's stay as the dialogue shows them.
  std::optional<Failure> consistentFailure;
  TableFigures figures;
  // The performance estimate's figures, when they were asked for (its curves are in
  // the rows of the table).
  std::optional<EstimateFigures> estimate;
  std::optional<ResolvedOptions> estimateOptions;  // the estimate's inputs, defaults filled in
  // The designer's tables, when the designer's figures were asked for (with the
  // estimate): without them those figures have no value.
  std::optional<EstimateTables> tables;
};

// What an evaluation must compute to give these figures: the table for a figure of the
// table, the estimate for one of the estimate's, and the designer's figures for one of
// theirs; nothing more is computed.
struct EvaluationNeeds {
  bool table = false;
  bool estimate = false;
  bool performance = false;
};
EvaluationNeeds needsOf(std::span<const Quantity* const> figures);

// Computes the design and, with `withTable`, its table and figures; with `estimate`
// the performance estimate too (and in the table its curves), and with `performance`
// as well the designer's figures and tables; the estimate at the mass flown (a
// sailplane's ballast added). A failure of the model is caught and kept in the result.
DesignResult evaluateDesign(const InputParameters& input, bool withTable, const EstimateOptions* estimate = nullptr,
                            const PerformanceOptions* performance = nullptr);

// The estimate's curves on airspeeds of their own, round in the units `u`: from the
// stall speed (the estimate computes nothing below it), then every `step` of `u`'s
// speed unit, to where a glider's sink reaches kCurveSinkMultiple times its least or
// a powered aircraft's climb has run out, and at most to the calculator's last row.
// A row each, in the model's units: V and the estimate's columns (the others NaN).
// Nothing when the estimate was not computed.
constexpr double kCurveSinkMultiple = 5;
std::vector<TableRow> estimateCurves(const DesignResult& r, UnitSystem u, double step);

// The value of a quantity in the model's units; nothing when the design does not
// give it (a failure, a figure of a table not computed or not finished).
std::optional<float> quantityValue(const Quantity& q, const DesignResult& r);
// Why an estimate figure has no value; empty for one that has a value or another quantity.
std::string_view quantityReason(const Quantity& q, const DesignResult& r);

// A figure of an evaluated design by symbol, as every front end shows it: its value in
// `u` (shownValue: the decimal of fewest digits that reads back to the model's float),
// nothing where the design does not give it, and its unit's name. Null `quantity` for
// a symbol the catalogue does not give.
struct ShownFigure {
  const Quantity* quantity = nullptr;
  std::optional<double> value;
  std::string_view unit;
};
ShownFigure figureBySymbol(std::string_view symbol, const DesignResult& r, UnitSystem u);

// The value of a column in a row of the design's table; nothing for a consistent
// column when the consistent table failed, or in the repeated first row.
std::optional<float> cellValue(const TableColumn& c, const TableRow& row, const DesignResult& r);

}  // namespace korvane
