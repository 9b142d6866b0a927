// base: what each failure site of the model was computing, as data.
//
// A failure report names only a place ("0021:000F"). For the sites of the design
// calculations and of the sink and climb sweep this table says which quantity that
// step computes (its symbol and what it is) and which entered figures its value comes
// from, directly or through the quantities before it, so that a message can show the
// figures to change. Every front end that explains a failure reads this one table.
// Plain data; this header calls nothing but failure_sites.h and parameters.h.
#pragma once

#include <array>
#include <string_view>

#include "base/failure_sites.h"
#include "base/parameters.h"

namespace korvane {

// At most every one of the twelve entered figures.
constexpr std::size_t kMaxFailureInputs = 12;

struct FailureQuantity {
  FailureSite site;
  std::string_view symbol;       // as the report labels it
  std::string_view description;  // "the speed of minimum sink"
  // The entered figures the value comes from, in the order of InputParameters; the
  // unused places are empty.
  std::array<std::string_view, kMaxFailureInputs> inputs;
};

inline constexpr FailureQuantity kFailureQuantities[] = {
    // The design calculations, steps 1-26.
    {site::design(1), "Vstep", "the airspeed step of the table", {}},
    {site::design(2), "W/S", "the wing loading", {"Vs1", "CLmax"}},
    {site::design(3), "Vso", "the stall speed with flaps", {"Vs1", "CLmax", "CLmaxf"}},
    {site::design(4), "S", "the wing area", {"Vs1", "CLmax", "W"}},
    {site::design(5), "AR", "the aspect ratio", {"Vs1", "CLmax", "W", "B"}},
    {site::design(6), "C", "the chord", {"Vs1", "CLmax", "W", "B"}},
    {site::design(7), "Be", "the effective span", {"B", "E"}},
    {site::design(8), "eAR", "the effective aspect ratio", {"Vs1", "CLmax", "W", "B", "E"}},
    {site::design(9), "CE", "the effective chord", {"Vs1", "CLmax", "W", "B", "E"}},
    {site::design(10), "W/BE", "the effective span loading", {"W", "B", "E"}},
    {site::design(11), "Ad", "the drag area", {"Vmax", "BHP"}},
    {site::design(12), "CDO", "the zero-lift drag coefficient", {"Vs1", "CLmax", "W", "Vmax", "BHP"}},
    {site::design(13), "sqrtAd", "the square root of the drag area", {"Vmax", "BHP"}},
    {site::design(14), "root4Ad", "the fourth root of the drag area", {"Vmax", "BHP"}},
    {site::design(15), "Vmins", "the speed of minimum sink", {"W", "B", "E", "Vmax", "BHP"}},
    {site::design(16), "THPm", "the minimum power for level flight", {"W", "B", "E", "Vmax", "BHP"}},
    {site::design(17), "RSmin", "the minimum sink rate", {"W", "B", "E", "Vmax", "BHP"}},
    {site::design(18), "LDmax", "the maximum lift-to-drag ratio", {"B", "E", "Vmax", "BHP"}},
    {site::design(19), "Dmin", "the minimum drag", {"W", "B", "E", "Vmax", "BHP"}},
    {site::design(20), "CLmins", "the lift coefficient at minimum sink",
     {"Vs1", "CLmax", "W", "B", "E", "Vmax", "BHP"}},
    {site::design(21), "RCstar", "the maximum ideal climb rate", {"W", "BHP"}},
    {site::design(22), "DpFT", "the propeller diameter in feet", {"Dp"}},
    {site::design(23), "Vtip", "the propeller tip speed", {"Dp", "RPM"}},
    {site::design(24), "MP", "the propeller tip Mach number", {"Dp", "RPM"}},
    {site::design(25), "Vprop", "the reference propeller airspeed", {"BHP", "Dp"}},
    {site::design(26), "Ts", "the ideal static thrust", {"BHP", "Dp"}},
    // The sink and climb table. A row's airspeed starts at Vs1 and goes up by Vstep.
    {site::sweep(9), "Sigma", "the air density ratio at the altitude", {"ALT"}},
    {site::sweep(12), "Xs", "a row's airspeed over the speed of minimum sink",
     {"Vs1", "W", "B", "E", "Vmax", "BHP"}},
    {site::sweep(13), "SinkRatio", "a row's sink rate over the minimum sink rate",
     {"Vs1", "W", "B", "E", "Vmax", "BHP"}},
    {site::sweep(14), "Sink", "a row's sink rate", {"Vs1", "W", "B", "E", "Vmax", "BHP"}},
    {site::sweep(15), "Xp", "a row's airspeed over the reference propeller airspeed", {"Vs1", "BHP", "Dp"}},
    {site::sweep(16), "Sp", "the root term of a row's propeller efficiency", {"Vs1", "BHP", "Dp"}},
    {site::sweep(17), "Eta", "a row's propeller efficiency", {"Vs1", "BHP", "Dp"}},
    {site::sweep(18), "RC", "a row's rate of climb", {"Vs1", "W", "B", "E", "Vmax", "BHP", "Dp"}},
    {site::sweep(21), "V", "the airspeed at which the climb rate runs out",
     {"Vs1", "W", "B", "E", "Vmax", "BHP", "Dp"}},
    {site::sweep(22), "Re", "a row's Reynolds number", {"Vs1", "CLmax", "W", "B", "ALT"}},
    {site::sweep(25), "V", "the airspeed of the next row", {"Vs1"}},
    {site::sweep(26), "WV2", "the kinetic energy parameter", {"Vs1", "W", "B", "E", "Vmax", "BHP", "Dp"}},
    {site::sweep(27), "FP", "the performance rating parameter",
     {"Vs1", "CLmax", "CLmaxf", "W", "Wu", "B", "E", "Vmax", "BHP", "Dp"}},
};

// The row of `site`, or null for a site that computes no quantity of the design.
constexpr const FailureQuantity* failureQuantity(FailureSite site) {
  for (const FailureQuantity& q : kFailureQuantities)
    if (q.site == site) return &q;
  return nullptr;
}

// The entered figures by symbol, so that a message can show their values.
struct InputFigure {
  std::string_view symbol;
  float InputParameters::*field;
};
inline constexpr InputFigure kInputFigures[] = {
    {"Vs1", &InputParameters::Vs1}, {"CLmax", &InputParameters::CLmax}, {"CLmaxf", &InputParameters::CLmaxf},
    {"W", &InputParameters::W},     {"Wu", &InputParameters::Wu},       {"B", &InputParameters::B},
    {"E", &InputParameters::E},     {"Vmax", &InputParameters::Vmax},   {"BHP", &InputParameters::BHP},
    {"Dp", &InputParameters::Dp},   {"RPM", &InputParameters::RPM},     {"ALT", &InputParameters::ALT},
};

// The field of the entered figure `symbol`, or null.
constexpr float InputParameters::*inputFigure(std::string_view symbol) {
  for (const InputFigure& f : kInputFigures)
    if (f.symbol == symbol) return f.field;
  return nullptr;
}

// Every figure the table names is an entered figure, and no site has two rows.
constexpr bool failureQuantitiesConsistent() {
  for (const FailureQuantity& q : kFailureQuantities) {
    for (const std::string_view& symbol : q.inputs)
      if (!symbol.empty() && inputFigure(symbol) == nullptr) return false;
    if (failureQuantity(q.site) != &q) return false;
  }
  return true;
}
static_assert(failureQuantitiesConsistent());

}  // namespace korvane
