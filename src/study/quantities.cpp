#include "study/quantities.h"

#include <cfloat>
#include <charconv>
#include <cmath>

#include "base/failure_quantities.h"

namespace korvane {

namespace {

struct UnitRow {
  Dimension dimension;
  std::string_view us;
  std::string_view si;
  double toSi;  // SI value = the dialogue's value x toSi
};

// The international foot, pound, inch and mile; a horsepower of 550 FT-LB per second.
constexpr double kFoot = 0.3048;
constexpr double kPound = 0.45359237;
constexpr double kMph = 1.609344;  // km/h
constexpr UnitRow kUnits[] = {
    {Dimension::None, "", "", 1.0},
    {Dimension::Speed, "MPH", "km/h", kMph},
    {Dimension::Weight, "LB", "kg", kPound},
    {Dimension::Length, "FT", "m", kFoot},
    {Dimension::Diameter, "in", "mm", 25.4},
    {Dimension::Power, "HP", "kW", 0.745699871582270},
    {Dimension::Rpm, "RPM", "RPM", 1.0},
    {Dimension::Area, "FT2", "m2", kFoot * kFoot},
    {Dimension::WingLoading, "LB/FT2", "kg/m2", kPound / (kFoot * kFoot)},
    {Dimension::SpanLoading, "LB/FT", "kg/m", kPound / kFoot},
    {Dimension::RateFps, "ft/s", "m/s", kFoot},
    {Dimension::RateFpm, "ft/min", "m/s", kFoot / 60.0},
    {Dimension::Energy, "LB-MPH2", "kg-(km/h)2", kPound * kMph * kMph},
};

const UnitRow& unitRow(Dimension d) {
  for (const UnitRow& r : kUnits)
    if (r.dimension == d) return r;
  return kUnits[0];
}

// The float nearest `v`, when that is finite: a value past the largest float by less
// than half its spacing rounds to it (so 3.4028235e+38, as the largest float is
// written, reads back).
std::optional<float> asFloat(double v) {
  constexpr double kPastLargest = static_cast<double>(FLT_MAX) + 0x1p103;  // FLT_MAX + half its spacing
  if (!(std::fabs(v) < kPastLargest)) return std::nullopt;
  return static_cast<float>(v);
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The number of the text's shortest form: the float's for a float, the double's here.
double shortestDouble(double v) {
  char digits[32];
  const auto written = std::to_chars(digits, digits + sizeof digits, v);
  double back = 0;
  std::from_chars(digits, written.ptr, back);
  return back;
}

using O = OutputParameters;
using F = TableFigures;
using D = Dimension;
constexpr Shown kAll = Shown::All;
constexpr Shown kPowered = Shown::Powered;
constexpr Shown kGlider = Shown::Glider;

// An entered figure's field is the one base's table of entered figures gives its symbol.
constexpr Quantity in(std::string_view s, std::string_view d, D dim, Shown shown) {
  return {s, d, dim, shown, inputFigure(s), nullptr, nullptr};
}
constexpr Quantity out(std::string_view s, std::string_view d, D dim, Shown shown, float O::*f) {
  return {s, d, dim, shown, nullptr, f, nullptr};
}
constexpr Quantity fig(std::string_view s, std::string_view d, D dim, Shown shown,
                       std::optional<float> F::*f) {
  return {s, d, dim, shown, nullptr, nullptr, f};
}

constexpr Quantity kInputs[] = {
    in("Vs1", "stall speed, no flaps", D::Speed, kAll),
    in("CLmax", "maximum lift coefficient", D::None, kAll),
    in("CLmaxf", "maximum lift coefficient with flaps", D::None, kAll),
    in("W", "gross weight", D::Weight, kAll),
    in("Wu", "useful load", D::Weight, kAll),
    in("B", "wing span", D::Length, kAll),
    in("E", "aircraft efficiency factor", D::None, kAll),
    in("Vmax", "maximum level speed (a glider: speed of maximum L/D)", D::Speed, kAll),
    in("BHP", "engine brake horsepower", D::Power, kPowered),
    in("Dp", "propeller diameter", D::Diameter, kPowered),
    in("RPM", "propeller speed", D::Rpm, kPowered),
    in("ALT", "altitude for the calculations", D::Length, kAll),
};

constexpr bool everyInputHasItsField() {
  for (const Quantity& q : kInputs)
    if (q.input == nullptr) return false;
  return true;
}
static_assert(everyInputHasItsField(), "an entered figure's symbol is not in base's table");

constexpr Quantity kOutputs[] = {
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
    out("LDmax", "maximum lift-to-drag ratio", D::None, kAll, &O::LDmax),
    out("Ad", "drag area", D::Area, kAll, &O::Ad),
    out("THPm", "minimum power for level flight", D::Power, kAll, &O::THPm),
    out("Dmin", "minimum drag", D::Weight, kAll, &O::Dmin),
    out("CDO", "zero-lift drag coefficient", D::None, kAll, &O::CDO),
    out("CLmins", "lift coefficient at minimum sink", D::None, kAll, &O::CLmins),
    out("RCstar", "maximum ideal climb rate", D::RateFpm, kPowered, &O::RCstar),
    out("Vprop", "reference propeller airspeed for an efficiency of .74", D::Speed, kPowered, &O::Vprop),
    out("Ts", "ideal static thrust", D::Weight, kPowered, &O::Ts),
    out("MP", "propeller tip Mach number", D::None, kPowered, &O::MP),
};

constexpr Quantity kFigures[] = {
    fig("FP", "performance rating parameter", D::None, kAll, &F::FP),
    fig("WV2", "kinetic energy parameter", D::Energy, kAll, &F::WV2),
    fig("RCmax", "largest climb rate of the calculator's table", D::RateFpm, kAll, &F::RCmax),
    fig("V@RCmax", "airspeed of the largest climb rate of the calculator's table", D::Speed, kAll,
        &F::VatRCmax),
    fig("Vlast", "airspeed of the calculator's last row, where its climb rate runs out", D::Speed, kAll,
        &F::Vlast),
    fig("RCcmax", "largest consistent climb rate", D::RateFpm, kPowered, &F::RCcmax),
    fig("V@RCcmax", "airspeed of the largest consistent climb rate", D::Speed, kPowered, &F::VatRCcmax),
    fig("V@RCc0", "airspeed where the consistent climb rate falls to zero", D::Speed, kPowered,
        &F::VatRCc0),
    fig("Sinkcmin", "least sink rate of the speed polar", D::RateFpm, kGlider, &F::Sinkcmin),
    fig("V@Sinkcmin", "airspeed of the least sink rate of the speed polar", D::Speed, kGlider,
        &F::VatSinkcmin),
    fig("LDcmax", "best glide ratio of the speed polar", D::None, kGlider, &F::LDcmax),
    fig("V@LDcmax", "airspeed of the best glide ratio of the speed polar", D::Speed, kGlider,
        &F::VatLDcmax),
};

using R = TableRow;
constexpr TableColumn kTableColumns[] = {
    {"V", "Airspeed", "airspeed", D::Speed, kAll, &R::V},
    {"RC", "Rate of climb (calculator's)", "the calculator's rate of climb: RCstar x Eta less the sink in ft/s",
     D::RateFpm, kAll, &R::RC},
    {"Eta", "Propeller efficiency", "propeller efficiency", D::None, kPowered, &R::Eta},
    {"Sink", "Sink rate (calculator's)", "the calculator's sink rate", D::RateFps, kAll, &R::Sink},
    {"Re", "Reynolds number", "Reynolds number", D::None, kAll, &R::Re},
    {"Sinkc", "Sink rate", "sink rate", D::RateFpm, kAll, &R::Sinkc, true},
    {"RCc", "Rate of climb", "consistent rate of climb: RCstar x Eta less the sink in ft/min", D::RateFpm,
     kPowered, &R::RCc, true},
    {"LDc", "Glide ratio", "glide ratio: airspeed over sink rate", D::None, kGlider, &R::LDc, true},
    // The performance estimate's curves (textbook methods, not the calculator's).
    {"estimate.Sink", "Sink rate, estimate", "the estimate's sink rate (textbook methods)", D::RateFpm, kGlider,
     &R::eSink, false, true},
    {"estimate.LD", "Glide ratio, estimate", "the estimate's glide ratio (textbook methods)", D::None, kGlider,
     &R::eLD, false, true},
    {"estimate.RC", "Rate of climb, estimate", "the estimate's climb rate at full throttle (textbook methods)",
     D::RateFpm, kPowered, &R::eRC, false, true},
    {"estimate.Eta", "Propeller efficiency, estimate", "the estimate's propeller efficiency", D::None, kPowered,
     &R::eEta, false, true},
};

}  // namespace

std::string_view unitName(Dimension d, UnitSystem u) {
  const UnitRow& r = unitRow(d);
  return u == UnitSystem::Si ? r.si : r.us;
}

std::optional<float> fromUnits(double value, Dimension d, UnitSystem u) {
  const double toSi = u == UnitSystem::Si ? unitRow(d).toSi : 1.0;
  return asFloat(toSi == 1.0 ? value : value / toSi);
}

// Of the decimals that read back (fromUnits) to the model's float, the one of fewest
// digits nearest the exact conversion: a value given is shown as given (13 m, not
// 12.999999), and what is shown reads back. In the model's units that is the float's
// own shortest text.
double shownValue(float model, Dimension d, UnitSystem u) {
  const double toSi = u == UnitSystem::Si ? unitRow(d).toSi : 1.0;
  if (toSi == 1.0 || model == 0.0f || !std::isfinite(model)) {
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, model);
    double back = 0;
    std::from_chars(digits, written.ptr, back);
    return back;
  }
  const double exact = static_cast<double>(model) * toSi;
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(exact))));
  for (int digits = 1; digits <= 17; ++digits) {
    // The decimal of `digits` digits nearest `exact`, as the double nearest it: one
    // rounding from whole digits and an exact power of ten.
    const int power = exponent - digits + 1;
    if (power < -22 || power > 22) break;
    const double scale = kPowersOfTen[power < 0 ? -power : power];
    const double whole = std::nearbyint(power < 0 ? exact * scale : exact / scale);
    const double rounded = power < 0 ? whole / scale : whole * scale;
    if (fromUnits(rounded, d, u) == model) return rounded;
  }
  return shortestDouble(exact);
}

std::optional<float> toUnits(float model, Dimension d, UnitSystem u) {
  return asFloat(shownValue(model, d, u));
}

std::span<const Quantity> inputQuantities() { return kInputs; }
std::span<const Quantity> outputQuantities() { return kOutputs; }
std::span<const Quantity> figureQuantities() { return kFigures; }

const Quantity* findQuantity(std::string_view symbol) {
  for (std::span<const Quantity> group :
       {inputQuantities(), outputQuantities(), figureQuantities(), estimateQuantities()})
    for (const Quantity& q : group)
      if (q.symbol == symbol) return &q;
  return nullptr;
}

std::string withUnit(std::string_view text, Dimension d, UnitSystem u) {
  const std::string_view unit = unitName(d, u);
  return unit.empty() ? std::string(text) : std::string(text) + " (" + std::string(unit) + ")";
}

bool shownFor(Shown shown, bool glider) { return shown == Shown::All || (shown == Shown::Glider) == glider; }

bool shownFor(const Quantity& q, bool glider) { return shownFor(q.shown, glider); }

std::span<const TableColumn> tableColumns() { return kTableColumns; }

const TableColumn* findTableColumn(std::string_view symbol) {
  for (const TableColumn& c : kTableColumns)
    if (c.symbol == symbol) return &c;
  return nullptr;
}

}  // namespace korvane
