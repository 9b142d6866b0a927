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
  std::string_view description;  // "speed of minimum sink"
  // The entered figures the value comes from, in the order of InputParameters; the
  // unused places are empty.
  std::array<std::string_view, kMaxFailureInputs> inputs;
};

inline constexpr FailureQuantity kFailureQuantities[] = {
    // The design calculations, steps 1-26.
    {site::design(1), "Vstep", "airspeed step of the table", {}},
    {site::design(2), "W/S", "wing loading", {"Vs1", "CLmax"}},
    {site::design(3), "Vso", "stall speed with flaps", {"Vs1", "CLmax", "CLmaxf"}},
    {site::design(4), "S", "wing area", {"Vs1", "CLmax", "W"}},
    {site::design(5), "AR", "aspect ratio", {"Vs1", "CLmax", "W", "B"}},
    {site::design(6), "C", "chord", {"Vs1", "CLmax", "W", "B"}},
    {site::design(7), "Be", "effective span", {"B", "E"}},
    {site::design(8), "eAR", "effective aspect ratio", {"Vs1", "CLmax", "W", "B", "E"}},
    {site::design(9), "CE", "effective chord", {"Vs1", "CLmax", "W", "B", "E"}},
    {site::design(10), "W/BE", "effective span loading", {"W", "B", "E"}},
    {site::design(11), "Ad", "drag area", {"Vmax", "BHP"}},
    {site::design(12), "CDO", "zero-lift drag coefficient", {"Vs1", "CLmax", "W", "Vmax", "BHP"}},
    {site::design(13), "sqrtAd", "square root of the drag area", {"Vmax", "BHP"}},
    {site::design(14), "root4Ad", "fourth root of the drag area", {"Vmax", "BHP"}},
    {site::design(15), "Vmins", "speed of minimum sink", {"W", "B", "E", "Vmax", "BHP"}},
    {site::design(16), "THPm", "minimum power for level flight", {"W", "B", "E", "Vmax", "BHP"}},
    {site::design(17), "RSmin", "minimum sink rate", {"W", "B", "E", "Vmax", "BHP"}},
    {site::design(18), "LDmax", "maximum lift-to-drag ratio", {"B", "E", "Vmax", "BHP"}},
    {site::design(19), "Dmin", "minimum drag", {"W", "B", "E", "Vmax", "BHP"}},
    {site::design(20), "CLmins", "lift coefficient at minimum sink",
     {"Vs1", "CLmax", "W", "B", "E", "Vmax", "BHP"}},
    {site::design(21), "RCstar", "maximum ideal climb rate", {"W", "BHP"}},
    {site::design(22), "DpFT", "propeller diameter in feet", {"Dp"}},
    {site::design(23), "Vtip", "propeller tip speed", {"Dp", "RPM"}},
    {site::design(24), "MP", "propeller tip Mach number", {"Dp", "RPM"}},
    {site::design(25), "Vprop", "reference propeller airspeed", {"BHP", "Dp"}},
    {site::design(26), "Ts", "ideal static thrust", {"BHP", "Dp"}},
    // The sink and climb table. A row's airspeed starts at Vs1 and goes up by Vstep.
    {site::sweep(9), "Sigma", "air density ratio at the altitude", {"ALT"}},
    {site::sweep(12), "Xs", "airspeed over the speed of minimum sink",
     {"Vs1", "W", "B", "E", "Vmax", "BHP"}},
    {site::sweep(13), "SinkRatio", "sink rate in units of the minimum sink rate",
     {"Vs1", "W", "B", "E", "Vmax", "BHP"}},
    {site::sweep(14), "Sink", "sink rate of a table row", {"Vs1", "W", "B", "E", "Vmax", "BHP"}},
    {site::sweep(15), "Xp", "airspeed over the reference propeller airspeed", {"Vs1", "BHP", "Dp"}},
    {site::sweep(16), "Sp", "root term of the propeller efficiency", {"Vs1", "BHP", "Dp"}},
    {site::sweep(17), "Eta", "propeller efficiency of a table row", {"Vs1", "BHP", "Dp"}},
    {site::sweep(18), "RC", "rate of climb of a table row", {"Vs1", "W", "B", "E", "Vmax", "BHP", "Dp"}},
    {site::sweep(21), "V", "airspeed of the interpolated row",
     {"Vs1", "W", "B", "E", "Vmax", "BHP", "Dp"}},
    {site::sweep(22), "Re", "Reynolds number of a table row", {"Vs1", "CLmax", "W", "B", "ALT"}},
    {site::sweep(25), "V", "airspeed of the next row", {"Vs1"}},
    {site::sweep(26), "WV2", "kinetic energy parameter", {"Vs1", "W", "B", "E", "Vmax", "BHP", "Dp"}},
    {site::sweep(27), "FP", "performance rating parameter",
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
