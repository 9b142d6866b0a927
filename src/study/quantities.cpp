#include "study/quantities.h"

#include <cfloat>
#include <cmath>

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

std::optional<float> asFloat(double v) {
  if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return std::nullopt;
  const float f = static_cast<float>(v);
  if (!std::isfinite(f)) return std::nullopt;
  return f;
}

}  // namespace

std::string_view unitName(Dimension d, UnitSystem u) {
  const UnitRow& r = unitRow(d);
  return u == UnitSystem::Si ? r.si : r.us;
}

std::optional<float> toUnits(float model, Dimension d, UnitSystem u) {
  if (u == UnitSystem::Us) return model;
  return asFloat(static_cast<double>(model) * unitRow(d).toSi);
}

// Of the floats next to the converted value, the one that converts back to the float
// of the value given, when there is one: a span given as 10 m then reads back as 10 m.
std::optional<float> fromUnits(double value, Dimension d, UnitSystem u) {
  const std::optional<float> given = asFloat(value);
  if (u == UnitSystem::Us || !given) return given;
  const std::optional<float> model = asFloat(value / unitRow(d).toSi);
  if (!model) return model;
  for (float candidate : {*model, std::nextafter(*model, HUGE_VALF), std::nextafter(*model, -HUGE_VALF)})
    if (std::isfinite(candidate) && toUnits(candidate, d, u) == given) return candidate;
  return model;
}

std::string withUnit(std::string_view text, Dimension d, UnitSystem u) {
  const std::string_view unit = unitName(d, u);
  return unit.empty() ? std::string(text) : std::string(text) + " (" + std::string(unit) + ")";
}

}  // namespace korvane
