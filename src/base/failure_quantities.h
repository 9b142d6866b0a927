// base: what each failure site of the model was computing, as data.
//
// A failure report names only a place ("0021:000F"). For the sites of the design
// calculations, of the sink and climb sweep and of the consistent table this table
// says which quantity that step computes (its symbol in the catalogue of quantities)
// and which entered figures its value comes from, directly or through the quantities
// before it, so that a message can show the figures to change. Every front end that
// explains a failure reads this one table, through `explainFailure`.
// Plain data; this header calls nothing but failure_sites.h and quantities.h.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "base/failure_sites.h"
#include "base/quantities.h"

namespace korvane {

// At most every one of the twelve entered figures.
constexpr std::size_t kMaxFailureInputs = 12;

struct FailureQuantity {
  FailureSite site;
  std::string_view symbol;  // a quantity, a step or a table column of the catalogue
  // What the step computes when a table row's step says which row; empty for the
  // catalogue's description.
  std::string_view wording;
  // The entered figures the value comes from, in the order of InputParameters; the
  // unused places are empty.
  std::array<std::string_view, kMaxFailureInputs> inputs;
};

inline constexpr FailureQuantity kFailureQuantities[] = {
    // The design calculations, steps 1-26.
    {site::design(1), "Vstep", {}, {}},
    {site::design(2), "W/S", {}, {"Vs1", "CLmax"}},
    {site::design(3), "Vso", {}, {"Vs1", "CLmax", "CLmaxf"}},
    {site::design(4), "S", {}, {"Vs1", "CLmax", "W"}},
    {site::design(5), "AR", {}, {"Vs1", "CLmax", "W", "B"}},
    {site::design(6), "C", {}, {"Vs1", "CLmax", "W", "B"}},
    {site::design(7), "Be", {}, {"B", "E"}},
    {site::design(8), "eAR", {}, {"Vs1", "CLmax", "W", "B", "E"}},
    {site::design(9), "CE", {}, {"Vs1", "CLmax", "W", "B", "E"}},
    {site::design(10), "W/BE", {}, {"W", "B", "E"}},
    {site::design(11), "Ad", {}, {"Vmax", "BHP"}},
    {site::design(12), "CDO", {}, {"Vs1", "CLmax", "W", "Vmax", "BHP"}},
    {site::design(13), "sqrtAd", {}, {"Vmax", "BHP"}},
    {site::design(14), "root4Ad", {}, {"Vmax", "BHP"}},
    {site::design(15), "Vmins", {}, {"W", "B", "E", "Vmax", "BHP"}},
    {site::design(16), "THPm", {}, {"W", "B", "E", "Vmax", "BHP"}},
    {site::design(17), "RSmin", {}, {"W", "B", "E", "Vmax", "BHP"}},
    {site::design(18), "LDmax", {}, {"B", "E", "Vmax", "BHP"}},
    {site::design(19), "Dmin", {}, {"W", "B", "E", "Vmax", "BHP"}},
    {site::design(20), "CLmins", {}, {"Vs1", "CLmax", "W", "B", "E", "Vmax", "BHP"}},
    {site::design(21), "RCstar", {}, {"W", "BHP"}},
    {site::design(22), "DpFT", {}, {"Dp"}},
    {site::design(23), "Vtip", {}, {"Dp", "RPM"}},
    {site::design(24), "MP", {}, {"Dp", "RPM"}},
    {site::design(25), "Vprop", {}, {"BHP", "Dp"}},
    {site::design(26), "Ts", {}, {"BHP", "Dp"}},
    // The sink and climb table. A row's airspeed starts at Vs1 and goes up by Vstep.
    {site::sweep(9), "Sigma", {}, {"ALT"}},
    {site::sweep(12), "Xs", {}, {"Vs1", "W", "B", "E", "Vmax", "BHP"}},
    {site::sweep(13), "SinkRatio", {}, {"Vs1", "W", "B", "E", "Vmax", "BHP"}},
    {site::sweep(14), "Sink", "sink rate of a table row", {"Vs1", "W", "B", "E", "Vmax", "BHP"}},
    {site::sweep(15), "Xp", {}, {"Vs1", "BHP", "Dp"}},
    {site::sweep(16), "Sp", {}, {"Vs1", "BHP", "Dp"}},
    {site::sweep(17), "Eta", "propeller efficiency of a table row", {"Vs1", "BHP", "Dp"}},
    {site::sweep(18), "RC", "rate of climb of a table row", {"Vs1", "W", "B", "E", "Vmax", "BHP", "Dp"}},
    {site::sweep(21), "V", "airspeed of the interpolated row", {"Vs1", "W", "B", "E", "Vmax", "BHP", "Dp"}},
    {site::sweep(22), "Re", "Reynolds number of a table row", {"Vs1", "CLmax", "W", "B", "ALT"}},
    {site::sweep(25), "V", "airspeed of the next row", {"Vs1"}},
    {site::sweep(26), "WV2", {}, {"Vs1", "W", "B", "E", "Vmax", "BHP", "Dp"}},
    {site::sweep(27), "FP", {}, {"Vs1", "CLmax", "CLmaxf", "W", "Wu", "B", "E", "Vmax", "BHP", "Dp"}},
    // The consistent table of the study commands, from the table's rows.
    {site::consistent(1), "Sinkc", "sink rate in FT per minute", {"Vs1", "W", "B", "E", "Vmax", "BHP"}},
    {site::consistent(2), "RCc", "consistent rate of climb", {"Vs1", "W", "B", "E", "Vmax", "BHP", "Dp"}},
    {site::consistent(3), "LDc", "glide ratio", {"Vs1", "W", "B", "E", "Vmax", "BHP"}},
    {site::consistent(4), "V@RCc0", {}, {"Vs1", "W", "B", "E", "Vmax", "BHP", "Dp"}},
};

// The row of `site`, or null for a site that computes no quantity of the design.
constexpr const FailureQuantity* failureQuantity(FailureSite site) {
  for (const FailureQuantity& q : kFailureQuantities)
    if (q.site == site) return &q;
  return nullptr;
}

// What the step of `q` computes: its own wording, or the catalogue's description.
constexpr std::string_view failureDescription(const FailureQuantity& q) {
  return q.wording.empty() ? describeSymbol(q.symbol) : q.wording;
}

// Every symbol is in the catalogue, every figure an entered one, and no site has two rows.
constexpr bool failureQuantitiesConsistent() {
  for (const FailureQuantity& q : kFailureQuantities) {
    if (describeSymbol(q.symbol).empty()) return false;
    for (const std::string_view& symbol : q.inputs)
      if (!symbol.empty() && inputField(symbol) == nullptr) return false;
    int rows = 0;
    for (const FailureQuantity& other : kFailureQuantities) rows += other.site == q.site ? 1 : 0;
    if (rows != 1) return false;
  }
  return true;
}
static_assert(failureQuantitiesConsistent());

// An entered figure with its value, as a failure explanation shows it.
struct FailureFigure {
  std::string_view symbol;
  float value;
};

// What a failure of the model was computing, for a front end to word: the quantity's
// symbol and description, and the entered figures its value came from.
struct FailureExplanation {
  std::string_view symbol;
  std::string_view description;
  std::array<FailureFigure, kMaxFailureInputs> figures{};
  std::size_t figureCount = 0;
  std::span<const FailureFigure> inputs() const { return {figures.data(), figureCount}; }
};

// The explanation of a failure at `site` of a design entered as `input`; nothing for a
// site that computes no quantity of the design.
constexpr std::optional<FailureExplanation> explainFailure(FailureSite site, const InputParameters& input) {
  const FailureQuantity* q = failureQuantity(site);
  if (q == nullptr) return std::nullopt;
  FailureExplanation e{q->symbol, failureDescription(*q)};
  for (std::string_view symbol : q->inputs)
    if (float InputParameters::*field = inputField(symbol); field != nullptr)
      e.figures[e.figureCount++] = {symbol, input.*field};
  return e;
}

}  // namespace korvane
