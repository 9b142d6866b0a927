// base: the one catalogue of quantities.
//
// Every quantity the program names is a row here, once: its symbol, what it is, what
// it measures, which kind of aircraft shows it and the field that holds it. Every
// front end reads a quantity by its symbol from this table: the report's layout, the
// dialogue's prompts, the failure explanations (base/failure_quantities.h), the study
// commands' columns and their charts. A new quantity is one row here; a quantity held
// in a record of its own (as the table's figures are) adds the record below, one
// member pointer to `Quantity`, and one group of rows with its accessor.
// Plain data and constexpr look-ups; this header calls nothing but parameters.h.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/estimate_figures.h"
#include "base/parameters.h"

namespace korvane {

// What a quantity measures, and in which unit the model holds it; each dimension has
// one unit in each system of the study commands (a rate is one unit, however held).
enum class Dimension : std::uint8_t {
  None,
  Speed,
  Weight,
  Force,
  Length,
  Diameter,
  Power,
  Rpm,
  Area,
  WingLoading,
  SpanLoading,
  RateFps,  // held in ft/s (the calculator's sink), shown as every rate is
  RateFpm,
  GlideRatio,  // without a unit, as the next: a chart draws each kind on one axis
  Efficiency,
  Energy,
  // The designer's figures (model/performance.h).
  Distance,  // statute miles
  Hours,
  Minutes,
  Volume,    // US gallons
  FuelFlow,  // US gallons per hour
  Sfc,       // LB per HP per hour
  Angle,     // degrees
  Percent  // the last: kDimensionCount counts to it
};
inline constexpr std::size_t kDimensionCount = static_cast<std::size_t>(Dimension::Percent) + 1;

// Which kind of design shows a quantity: the report's lines, the dialogue's prompts and
// the study commands' default columns all follow it.
enum class Shown : std::uint8_t { All, Powered, Glider };

constexpr bool shownFor(Shown shown, bool glider) {
  return shown == Shown::All || (shown == Shown::Glider) == glider;
}

// The figures a design's sink and climb table gives, beyond its rows: the
// calculator's (as the dialogue computes them) and those of the consistent table.
// Each is nothing when the table does not give it.
struct TableFigures {
  std::optional<float> RCmax, VatRCmax, Vlast, FP, WV2;           // the calculator's table
  std::optional<float> RCcmax, VatRCcmax, VatRCc0;                // consistent, powered
  std::optional<float> Sinkcmin, VatSinkcmin, LDcmax, VatLDcmax;  // consistent, a glider
};

// One row of the table: the calculator's columns, the consistent ones, and the
// performance estimate's curves at the row's airspeed (NaN where it has no value).
// `repeat` marks the calculator's first row given again (its airspeed once more): the
// consistent and the estimate's curves have each airspeed once, so their columns are
// blank there.
struct TableRow {
  float V, RC, Eta, Sink, Re, Sinkc, RCc, LDc;
  bool repeat = false;
  float eSink = NAN, eLD = NAN, eRC = NAN, eEta = NAN;
  float eFlap = NAN;  // a flapped wing's setting for the estimate's glide, degrees
};

// A quantity of a design: an entered figure, a derived quantity, a figure of the
// table, a figure of the performance estimate, or a step of the model that only a
// failure explanation names (no field).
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

constexpr bool shownFor(const Quantity& q, bool glider) { return shownFor(q.shown, glider); }

// A column of the sink and climb table.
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

namespace catalogue {

using I = InputParameters;
using O = OutputParameters;
using F = TableFigures;
using R = TableRow;
using D = Dimension;
constexpr Shown kAll = Shown::All;
constexpr Shown kPowered = Shown::Powered;
constexpr Shown kGlider = Shown::Glider;

constexpr Quantity in(std::string_view s, std::string_view d, D dim, Shown shown, float I::*f) {
  return {s, d, dim, shown, f, nullptr, nullptr};
}
constexpr Quantity out(std::string_view s, std::string_view d, D dim, Shown shown, float O::*f) {
  return {s, d, dim, shown, nullptr, f, nullptr};
}
constexpr Quantity fig(std::string_view s, std::string_view d, D dim, Shown shown,
                       std::optional<float> F::*f) {
  return {s, d, dim, shown, nullptr, nullptr, f};
}
constexpr Quantity step(std::string_view s, std::string_view d, D dim) { return {s, d, dim, kAll}; }
using E = EstimateFigures;
constexpr Quantity est(std::string_view s, std::string_view d, D dim, Shown shown, EstimateFigure E::*f) {
  return {s, d, dim, shown, nullptr, nullptr, nullptr, f};
}

// The entered figures, in the order of the dialogue's prompts and of InputParameters.
inline constexpr Quantity kInputs[] = {
    in("Vs1", "stall speed, no flaps", D::Speed, kAll, &I::Vs1),
    in("CLmax", "maximum lift coefficient", D::None, kAll, &I::CLmax),
    in("CLmaxf", "maximum lift coefficient with flaps", D::None, kAll, &I::CLmaxf),
    in("W", "gross weight", D::Weight, kAll, &I::W),
    in("Wu", "useful load", D::Weight, kAll, &I::Wu),
    in("B", "wing span", D::Length, kAll, &I::B),
    in("E", "aircraft efficiency factor", D::None, kAll, &I::E),
    in("Vmax", "maximum level speed (a glider: speed of maximum L/D)", D::Speed, kAll, &I::Vmax),
    in("BHP", "engine brake horsepower", D::Power, kPowered, &I::BHP),
    in("Dp", "propeller diameter", D::Diameter, kPowered, &I::Dp),
    in("RPM", "propeller speed", D::Rpm, kPowered, &I::RPM),
    in("ALT", "altitude for the calculations", D::Length, kAll, &I::ALT),
};

// The derived quantities, in the order of the report (each line left, then right).
inline constexpr Quantity kOutputs[] = {
    out("S", "wing area", D::Area, kAll, &O::S),
    out("Be", "effective span", D::Length, kAll, &O::Be),
    out("W/S", "wing loading", D::WingLoading, kAll, &O::WS),
    out("W/BE", "effective span loading", D::SpanLoading, kAll, &O::WBE),
    out("C", "chord", D::Length, kAll, &O::C),
    out("CE", "effective chord", D::Length, kAll, &O::CE),
    out("AR", "aspect ratio", D::None, kAll, &O::AR),
    out("eAR", "effective aspect ratio", D::None, kAll, &O::eAR),
    out("Vso", "stall speed with flaps", D::Speed, kAll, &O::Vso),
    out("Vmins", "speed of minimum sink", D::Speed, kAll, &O::Vmins),
    out("RSmin", "minimum sink rate", D::RateFps, kAll, &O::RSmin),
    out("LDmax", "maximum lift-to-drag ratio", D::GlideRatio, kAll, &O::LDmax),
    out("Ad", "drag area", D::Area, kAll, &O::Ad),
    out("THPm", "minimum power for level flight", D::Power, kAll, &O::THPm),
    out("Dmin", "minimum drag", D::Force, kAll, &O::Dmin),
    out("CDO", "zero-lift drag coefficient", D::None, kAll, &O::CDO),
    out("CLmins", "lift coefficient at minimum sink", D::None, kAll, &O::CLmins),
    out("RCstar", "maximum ideal climb rate", D::RateFpm, kPowered, &O::RCstar),
    out("Vprop", "reference propeller airspeed for an efficiency of .74", D::Speed, kPowered, &O::Vprop),
    out("Ts", "ideal static thrust", D::Force, kPowered, &O::Ts),
    out("MP", "propeller tip Mach number", D::None, kPowered, &O::MP),
};

// The figures of the table.
inline constexpr Quantity kFigures[] = {
    fig("FP", "performance rating parameter", D::None, kAll, &F::FP),
    fig("WV2", "kinetic energy parameter", D::Energy, kAll, &F::WV2),
    fig("RCmax", "largest climb rate of the calculator's table", D::RateFpm, kAll, &F::RCmax),
    fig("V@RCmax", "airspeed of the largest climb rate of the calculator's table", D::Speed, kAll,
        &F::VatRCmax),
    fig("Vlast", "airspeed of the calculator's last row, where its climb rate runs out", D::Speed, kAll,
        &F::Vlast),
    fig("RCcmax", "largest consistent climb rate", D::RateFpm, kPowered, &F::RCcmax),
    fig("V@RCcmax", "airspeed of the largest consistent climb rate", D::Speed, kPowered, &F::VatRCcmax),
    fig("V@RCc0", "airspeed where the consistent climb rate falls to zero", D::Speed, kPowered, &F::VatRCc0),
    fig("Sinkcmin", "least sink rate of the speed polar", D::RateFpm, kGlider, &F::Sinkcmin),
    fig("V@Sinkcmin", "airspeed of the least sink rate of the speed polar", D::Speed, kGlider,
        &F::VatSinkcmin),
    fig("LDcmax", "best glide ratio of the speed polar", D::GlideRatio, kGlider, &F::LDcmax),
    fig("V@LDcmax", "airspeed of the best glide ratio of the speed polar", D::Speed, kGlider, &F::VatLDcmax),
};

// The columns of the sink and climb table.
inline constexpr TableColumn kTableColumns[] = {
    {"V", "Airspeed", "airspeed", D::Speed, kAll, &R::V},
    {"RC", "Rate of climb (calculator's table)",
     "the calculator's rate of climb: RCstar x Eta less the sink in ft/s", D::RateFpm, kAll, &R::RC},
    {"Eta", "Propeller efficiency, calculator's", "propeller efficiency", D::Efficiency, kPowered, &R::Eta},
    {"Sink", "Sink rate (calculator's table)", "the calculator's sink rate", D::RateFps, kAll, &R::Sink},
    {"Re", "Reynolds number", "Reynolds number", D::None, kAll, &R::Re},
    {"Sinkc", "Sink rate, calculator's", "sink rate", D::RateFpm, kAll, &R::Sinkc, true},
    {"RCc", "Rate of climb, calculator's", "consistent rate of climb: RCstar x Eta less the sink in ft/min", D::RateFpm,
     kPowered, &R::RCc, true},
    {"LDc", "Glide ratio, calculator's", "glide ratio: airspeed over sink rate", D::GlideRatio, kGlider, &R::LDc, true},
    // The performance estimate's curves (textbook methods, not the calculator's).
    {"estimate.Sink", "Sink rate, estimate", "the estimate's sink rate (textbook methods)", D::RateFpm, kGlider,
     &R::eSink, false, true},
    {"estimate.LD", "Glide ratio, estimate", "the estimate's glide ratio (textbook methods)", D::GlideRatio, kGlider,
     &R::eLD, false, true},
    {"estimate.Flap", "Flap setting, estimate", "the flap setting of the estimate's glide, degrees (a flapped wing)",
     D::None, kGlider, &R::eFlap, false, true},
    {"estimate.RC", "Rate of climb, estimate", "the estimate's climb rate at full throttle (textbook methods)",
     D::RateFpm, kPowered, &R::eRC, false, true},
    {"estimate.Eta", "Propeller efficiency, estimate", "the estimate's propeller efficiency", D::Efficiency, kPowered,
     &R::eEta, false, true},
};

// The figures of the performance estimate (a second calculation beside the
// calculator's, model/estimate.h); a study's columns "estimate.LDmax" and so on.
inline constexpr Quantity kEstimate[] = {
    // A powered aircraft's glide figures are with the engine off and the propeller
    // stopped; the outputs say so where they show a powered design's.
    est("estimate.LDmax", "the estimate's best glide ratio", D::GlideRatio, kAll, &E::LDmax),
    est("estimate.V_LDmax", "the estimate's airspeed of the best glide", D::Speed, kAll, &E::V_LDmax),
    est("estimate.sink_min", "the estimate's least sink rate", D::RateFps, kAll, &E::sink_min),
    est("estimate.V_sink_min", "the estimate's airspeed of the least sink rate", D::Speed, kAll, &E::V_sink_min),
    est("estimate.RC_max", "the estimate's best climb rate at full throttle", D::RateFpm, kPowered, &E::RC_max),
    est("estimate.V_y", "the estimate's airspeed of the best climb rate", D::Speed, kPowered, &E::V_y),
    est("estimate.V_max", "the estimate's top speed in level flight at full throttle", D::Speed, kPowered,
        &E::V_max),
    est("estimate.ceiling", "the estimate's service ceiling, where the best climb falls to 100 ft/min", D::Length,
        kPowered, &E::ceiling),
};

// The designer's figures beside the estimate (model/performance.h): a sailplane's
// circling and cross-country speed with its ballast, an aeroplane's take-off, landing,
// cruise, range, endurance and climb with altitude; columns "estimate.takeoff_roll" and
// so on, and members of the JSON's "estimate" object, as the figures above.
inline constexpr Quantity kPerformance[] = {
    est("estimate.takeoff_roll", "the estimate's take-off ground roll at W and ALT, on the runway's surface", D::Length,
        kPowered, &E::takeoff_roll),
    est("estimate.takeoff_50ft", "the estimate's take-off distance over a 50 ft obstacle", D::Length, kPowered,
        &E::takeoff_50ft),
    est("estimate.V_liftoff", "the estimate's lift-off speed, 1.1 times the stall speed with take-off flap (true)",
        D::Speed, kPowered, &E::V_liftoff),
    est("estimate.V_obstacle", "the estimate's climb speed to the obstacle, 1.2 times the take-off flap's stall speed (true)",
        D::Speed, kPowered, &E::V_obstacle),
    est("estimate.landing_50ft", "the estimate's landing distance from a 50 ft obstacle", D::Length, kPowered,
        &E::landing_50ft),
    est("estimate.landing_roll", "the estimate's landing ground roll", D::Length, kPowered, &E::landing_roll),
    est("estimate.V_approach", "the estimate's approach speed, 1.3 Vso (true)", D::Speed, kPowered, &E::V_approach),
    est("estimate.V_cruise_55", "the estimate's true airspeed at 55 % power at the cruise altitude", D::Speed, kPowered,
        &E::V_cruise_55),
    est("estimate.V_cruise_65", "the estimate's true airspeed at 65 % power at the cruise altitude", D::Speed, kPowered,
        &E::V_cruise_65),
    est("estimate.V_cruise_75", "the estimate's true airspeed at 75 % power at the cruise altitude", D::Speed, kPowered,
        &E::V_cruise_75),
    est("estimate.fuel_flow_75", "the estimate's fuel flow at 75 % power (full throttle's where less)", D::FuelFlow,
        kPowered, &E::fuel_flow_75),
    est("estimate.power_cruise_75",
        "the estimate's power of the 75 % cruise, percent of the rated power (full throttle's where less)", D::Percent,
        kPowered, &E::power_cruise_75),
    est("estimate.V_cruise", "the estimate's true airspeed at the power given (power) at the cruise altitude", D::Speed,
        kPowered, &E::V_cruise),
    est("estimate.fuel_flow", "the estimate's fuel flow at the power given (power)", D::FuelFlow, kPowered, &E::fuel_flow),
    est("estimate.power_cruise",
        "the estimate's power of the cruise at power, percent of the rated power (full throttle's where less)",
        D::Percent, kPowered, &E::power_cruise),
    est("estimate.range", "the estimate's range at 75 % power, the fuel less the reserve", D::Distance, kPowered,
        &E::range),
    est("estimate.endurance", "the estimate's endurance at 75 % power, the fuel less the reserve", D::Hours, kPowered,
        &E::endurance),
    est("estimate.range_best", "the estimate's Breguet's range at the speed of the best range", D::Distance, kPowered,
        &E::range_best),
    est("estimate.V_range_best", "the estimate's true airspeed of the best range", D::Speed, kPowered, &E::V_range_best),
    est("estimate.endurance_best", "the estimate's Breguet's endurance at the speed of the least power", D::Hours,
        kPowered, &E::endurance_best),
    est("estimate.V_endurance_best", "the estimate's true airspeed of the best endurance", D::Speed, kPowered,
        &E::V_endurance_best),
    est("estimate.time_to_climb", "the estimate's time to climb from ALT to climb_to at full throttle", D::Minutes,
        kPowered, &E::time_to_climb),
    est("estimate.V_stall", "the estimate's stall speed Vs1 at the mass flown (W and the ballast), true", D::Speed,
        kGlider, &E::V_stall),
    est("estimate.V_xc_1", "the estimate's cross-country speed in thermals of 1 m/s, best ballast", D::Speed, kGlider,
        &E::V_xc_1),
    est("estimate.V_xc_2", "the estimate's cross-country speed in thermals of 2 m/s, best ballast", D::Speed, kGlider,
        &E::V_xc_2),
    est("estimate.V_xc_3", "the estimate's cross-country speed in thermals of 3 m/s, best ballast", D::Speed, kGlider,
        &E::V_xc_3),
    est("estimate.V_xc_4", "the estimate's cross-country speed in thermals of 4 m/s, best ballast", D::Speed, kGlider,
        &E::V_xc_4),
    est("estimate.V_xc_5", "the estimate's cross-country speed in thermals of 5 m/s, best ballast", D::Speed, kGlider,
        &E::V_xc_5),
};

// The model's steps that no record keeps; only a failure explanation names them.
inline constexpr Quantity kSteps[] = {
    {"Vstep", "airspeed step of the table", D::Speed, kAll, nullptr, &O::Vstep},
    step("sqrtAd", "square root of the drag area", D::None),
    step("root4Ad", "fourth root of the drag area", D::None),
    step("DpFT", "propeller diameter in feet", D::Length),
    step("Vtip", "propeller tip speed", D::None),
    step("Sigma", "air density ratio at the altitude", D::None),
    step("Xs", "airspeed over the speed of minimum sink", D::None),
    step("SinkRatio", "sink rate in units of the minimum sink rate", D::None),
    step("Xp", "airspeed over the reference propeller airspeed", D::None),
    step("Sp", "root term of the propeller efficiency", D::None),
};

}  // namespace catalogue

// The groups of quantities a design gives, each in its order above.
constexpr std::span<const Quantity> inputQuantities() { return catalogue::kInputs; }
constexpr std::span<const Quantity> outputQuantities() { return catalogue::kOutputs; }
constexpr std::span<const Quantity> figureQuantities() { return catalogue::kFigures; }
constexpr std::span<const Quantity> estimateQuantities() { return catalogue::kEstimate; }
constexpr std::span<const Quantity> performanceQuantities() { return catalogue::kPerformance; }
constexpr std::span<const Quantity> stepQuantities() { return catalogue::kSteps; }
constexpr std::span<const TableColumn> tableColumns() { return catalogue::kTableColumns; }

// A quantity a design gives (an entered figure, a derived quantity, a figure of the
// table or of the estimate), by symbol; nothing for an unknown one or a step of the model.
constexpr const Quantity* findQuantity(std::string_view symbol) {
  for (std::span<const Quantity> group :
       {inputQuantities(), outputQuantities(), figureQuantities(), estimateQuantities(), performanceQuantities()})
    for (const Quantity& q : group)
      if (q.symbol == symbol) return &q;
  return nullptr;
}

// A figure of the designer's group, which the estimate computes only when asked.
constexpr bool isPerformanceFigure(const Quantity& q) {
  for (const Quantity& p : performanceQuantities())
    if (&p == &q) return true;
  return false;
}

// A step of the model by symbol, or null.
constexpr const Quantity* findStepQuantity(std::string_view symbol) {
  for (const Quantity& q : stepQuantities())
    if (q.symbol == symbol) return &q;
  return nullptr;
}

constexpr const TableColumn* findTableColumn(std::string_view symbol) {
  for (const TableColumn& c : tableColumns())
    if (c.symbol == symbol) return &c;
  return nullptr;
}

// The field of the entered figure `symbol`, or null.
constexpr float InputParameters::*inputField(std::string_view symbol) {
  for (const Quantity& q : inputQuantities())
    if (q.symbol == symbol) return q.input;
  return nullptr;
}

// The field of the derived quantity `symbol` (a step of the model included), or null.
constexpr float OutputParameters::*outputField(std::string_view symbol) {
  for (std::span<const Quantity> group : {outputQuantities(), stepQuantities()})
    for (const Quantity& q : group)
      if (q.symbol == symbol) return q.output;
  return nullptr;
}

// The checks of the catalogue that run at compile time compare symbols, never a found
// pointer with null: GCC's null-pointer sanitizer (-fsanitize=null, part of undefined)
// makes such a comparison no constant expression.

// Whether findQuantity knows `symbol`.
constexpr bool isQuantity(std::string_view symbol) {
  for (std::span<const Quantity> group :
       {inputQuantities(), outputQuantities(), figureQuantities(), estimateQuantities()})
    for (const Quantity& q : group)
      if (q.symbol == symbol) return true;
  return false;
}

constexpr bool isTableColumn(std::string_view symbol) {
  for (const TableColumn& c : tableColumns())
    if (c.symbol == symbol) return true;
  return false;
}

// What `symbol` is, from whichever group names it; empty for an unknown symbol.
constexpr std::string_view describeSymbol(std::string_view symbol) {
  for (std::span<const Quantity> group :
       {inputQuantities(), outputQuantities(), figureQuantities(), estimateQuantities(), stepQuantities()})
    for (const Quantity& q : group)
      if (q.symbol == symbol) return q.description;
  for (const TableColumn& c : tableColumns())
    if (c.symbol == symbol) return c.description;
  return {};
}

// No symbol names two quantities, or a quantity and a table column; every entered
// figure has its field.
constexpr bool catalogueConsistent() {
  constexpr std::span<const Quantity> kGroups[] = {inputQuantities(),    outputQuantities(),      figureQuantities(),
                                                   estimateQuantities(), performanceQuantities(), stepQuantities()};
  for (std::span<const Quantity> group : kGroups)
    for (const Quantity& q : group) {
      int named = 0;
      for (std::span<const Quantity> other : kGroups)
        for (const Quantity& o : other) named += o.symbol == q.symbol ? 1 : 0;
      if (named != 1 || isTableColumn(q.symbol)) return false;
    }
  for (const Quantity& q : inputQuantities())
    if (q.input == nullptr) return false;
  return true;
}
static_assert(catalogueConsistent(),
              "a symbol names two quantities of the catalogue, or a figure lacks its field");

}  // namespace korvane
