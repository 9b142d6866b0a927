#include "design/units.h"

#include <array>
#include <cfloat>
#include <cmath>

#include "base/float_text.h"
#include "base/units.h"

namespace korvane {

namespace {

// A dimension's unit in each system, and the factor from the model's unit (the
// dialogue's) to it: a rate is shown in ft/min in US units whether the model holds it
// in ft/s (the calculator's sink) or in ft/min.
struct UnitRow {
  Dimension dimension;
  std::string_view us;
  std::string_view si;
  double toSi;  // SI value = the model's value x toSi
  double toUs = 1.0;  // US value = the model's value x toUs
};

using units::kFoot;
using units::kPound;
constexpr double kKmh = units::kMphInKilometresPerHour;
constexpr double kGallon = 3.785411784;  // US gallon, L
constexpr double kKilowattsInHorsepower = units::kHorsepower / 1000.0;
// One row a dimension, at its index: a dimension without its row fails to compile.
constexpr std::array<UnitRow, kDimensionCount> kUnits = {{
    {Dimension::None, "", "", 1.0},
    {Dimension::Speed, "MPH", "km/h", kKmh},
    {Dimension::Weight, "LB", "kg", kPound},
    {Dimension::Force, "lbf", "N", units::kPoundForce},
    {Dimension::Length, "FT", "m", kFoot},
    {Dimension::Diameter, "in", "mm", units::kInch * 1000.0},
    {Dimension::Power, "HP", "kW", units::kHorsepower / 1000.0},
    {Dimension::Rpm, "RPM", "RPM", 1.0},
    {Dimension::Area, "FT2", "m2", kFoot * kFoot},
    {Dimension::WingLoading, "LB/FT2", "kg/m2", kPound / (kFoot * kFoot)},
    {Dimension::SpanLoading, "LB/FT", "kg/m", kPound / kFoot},
    {Dimension::RateFps, "ft/min", "m/s", kFoot, 60.0},
    {Dimension::RateFpm, "ft/min", "m/s", kFoot / 60.0},
    {Dimension::GlideRatio, "", "", 1.0},
    {Dimension::Efficiency, "", "", 1.0},
    {Dimension::Energy, "LB-MPH2", "kg-(km/h)2", kPound * kKmh * kKmh},
    {Dimension::Distance, "mi", "km", kKmh},
    {Dimension::Hours, "h", "h", 1.0},
    {Dimension::Minutes, "min", "min", 1.0},
    {Dimension::Volume, "gal", "L", kGallon},
    {Dimension::FuelFlow, "gal/h", "L/h", kGallon},
    {Dimension::Sfc, "LB/(HP h)", "kg/(kW h)", kPound / kKilowattsInHorsepower},
    {Dimension::Angle, "deg", "deg", 1.0},
    {Dimension::Percent, "%", "%", 1.0},
}};

constexpr bool everyDimensionHasItsRow() {
  for (std::size_t i = 0; i < kUnits.size(); ++i)
    if (static_cast<std::size_t>(kUnits[i].dimension) != i || (i != 0 && (kUnits[i].toSi == 0 || kUnits[i].toUs == 0))) return false;
  return true;
}
static_assert(everyDimensionHasItsRow(), "kUnits: a dimension lacks its row, or a row is out of order");

const UnitRow& unitRow(Dimension d) { return kUnits[static_cast<std::size_t>(d)]; }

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
  const std::string text = shortestText(v);
  double back = 0;
  readDecimal(text.data(), text.data() + text.size(), back);
  return back;
}

double toShown(Dimension d, UnitSystem u) { return u == UnitSystem::Si ? unitRow(d).toSi : unitRow(d).toUs; }

}  // namespace

std::string_view unitName(Dimension d, UnitSystem u) {
  const UnitRow& r = unitRow(d);
  return u == UnitSystem::Si ? r.si : r.us;
}

std::optional<float> fromUnits(double value, Dimension d, UnitSystem u) {
  const double toSi = toShown(d, u);
  return asFloat(toSi == 1.0 ? value : value / toSi);
}

// Of the decimals that read back (fromUnits) to the model's float, the one of fewest
// digits nearest the exact conversion: a value given is shown as given (13 m, not
// 12.999999), and what is shown reads back. In the model's units that is the float's
// own shortest text.
double shownValue(float model, Dimension d, UnitSystem u) {
  const double toSi = toShown(d, u);
  if (toSi == 1.0 || model == 0.0f || !std::isfinite(model)) {
    const std::string text = shortestText(model);
    double back = 0;
    readDecimal(text.data(), text.data() + text.size(), back);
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

std::string readableText(double value) {
  if (value == 0 || !std::isfinite(value)) return shortestText(value == 0 ? 0.0 : value);
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  if (magnitude >= 7 || magnitude < -4) {
    std::string text = scientificText(value, kReadableDigits - 1);  // "3.403e+38"
    const std::size_t e = text.find('e');
    std::size_t end = text.find_last_not_of('0', e - 1);
    if (text[end] == '.') --end;
    return text.substr(0, end + 1) + text.substr(e);
  }
  const int decimals = std::max(0, kReadableDigits - 1 - magnitude);
  if (decimals == 0) return std::to_string(std::llround(value));
  // The digits as a whole number over an exact power of ten: one correct rounding.
  const double scale = kPowersOfTen[decimals];
  const double rounded = std::nearbyint(value * scale) / scale;
  if (std::fabs(rounded) >= 1e4) return std::to_string(std::llround(rounded));  // 9999.95 rounds to 10000
  return shortestText(rounded);
}

std::string withUnit(std::string_view text, Dimension d, UnitSystem u) {
  const std::string_view unit = unitName(d, u);
  return unit.empty() ? std::string(text) : std::string(text) + " (" + std::string(unit) + ")";
}

}  // namespace korvane
