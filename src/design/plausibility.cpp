#include "design/plausibility.h"

#include <cmath>

#include "base/units.h"

namespace korvane {

namespace {

// The sources of the ranges. Each range is wider than every aircraft of its kind in
// them and in the validation data set (data/validation/aircraft.json), so that a
// design outside it is a slip (a figure in the wrong unit, a digit too many), not an
// unusual aircraft.
constexpr std::string_view kRaymer =
    "Raymer, Aircraft Design: A Conceptual Approach, tables 5.1-5.5 (historical wing loading, aspect ratio and "
    "power loading), widened to hang gliders and ultralights at the low end and fast kit aircraft at the high end";
constexpr std::string_view kThomas =
    "Thomas, Fundamentals of Sailplane Design (wing loading 20-58 kg/m2, aspect ratio to 51) and the validation "
    "data set";

constexpr PlausibilityCheck kChecks[] = {
    {"wing_loading", "W/S outside the range of any aircraft of the kind", kRaymer},
    {"span_loading", "W/B outside the range of any aircraft of the kind", kThomas},
    {"aspect_ratio", "AR outside the range of any aircraft of the kind", kThomas},
    {"power_loading", "W/BHP of a powered aircraft outside the range of any", kRaymer},
    {"lift_coefficient", "CLmax or CLmaxf beyond any wing's (with S given: CLmax follows from it)",
     "Raymer, ch. 12 (maximum lift: about 1.2-1.8 without flaps, to about 3 with slotted flaps)"},
    {"area_units", "S given that fits the other unit system's square unit",
     "the lift coefficient check, with S read in the other system's unit"},
    {"stall_above_top_speed", "Vs1 not below Vmax (a glider: the speed of maximum L/D)",
     "level flight needs the top speed above the stall speed"},
    {"beyond_calculator", "the calculator's minimum sink below the stall speed (CLmins above CLmax)",
     "the calculator's method takes the drag polar as parabolic at every lift coefficient; a wing stalls at CLmax"},
};

const PlausibilityCheck& check(std::string_view name) {
  for (const PlausibilityCheck& c : kChecks)
    if (c.name == name) return c;
  return kChecks[0];
}

// A range of a figure for gliders and for powered aircraft, in the model's units.
struct Range {
  std::string_view check;
  std::string_view symbol;  // as the message names it
  Dimension dimension;
  double gliderLow, gliderHigh, poweredLow, poweredHigh;
  double (*value)(const DesignResult&);
};

double wingLoading(const DesignResult& r) { return r.output.WS; }
double spanLoading(const DesignResult& r) { return r.input.W / r.input.B; }
double aspectRatio(const DesignResult& r) { return r.output.AR; }
double powerLoading(const DesignResult& r) { return r.input.W / r.input.BHP; }

constexpr Range kRanges[] = {
    // A hang glider's 1.2 LB/FT2 to a ballasted sailplane's 12; an ultralight's 2.5 to a fast kit aircraft's 36.
    {"wing_loading", "W/S", Dimension::WingLoading, 1.0, 13.0, 2.0, 40.0, wingLoading},
    // A hang glider's 9 LB/FT to a two-seat sailplane's 25; an ultralight's 15 to a fast single's 120.
    {"span_loading", "W/B", Dimension::SpanLoading, 3.0, 35.0, 5.0, 130.0, spanLoading},
    // A primary glider's 6 to the eta's 51; an aerobatic biplane's 4 to a motor-glider's 28.
    {"aspect_ratio", "AR", Dimension::None, 3.0, 55.0, 2.5, 40.0, aspectRatio},
    // An aerobatic aeroplane's 4 LB/HP to a motor-glider's 30.
    {"power_loading", "W/BHP", Dimension::None, 0, 0, 3.0, 40.0, powerLoading},
};

constexpr double kClmaxLow = 0.5, kClmaxHigh = 2.5, kClmaxfHigh = 3.5;
constexpr double kSquareFootInSquareMetres = units::kFoot * units::kFoot;

std::string shown(float model, Dimension d, UnitSystem u) {
  const std::string_view unit = unitName(d, u);
  return readableText(shownValue(model, d, u)) + (unit.empty() ? "" : " " + std::string(unit));
}

void rangeWarnings(const DesignResult& r, UnitSystem u, std::vector<Warning>& list) {
  const bool glider = isGlider(r.input);
  for (const Range& g : kRanges) {
    const double low = glider ? g.gliderLow : g.poweredLow;
    const double high = glider ? g.gliderHigh : g.poweredHigh;
    if (low == 0 && high == 0) continue;
    const double v = g.value(r);
    if (!std::isfinite(v) || (v >= low && v <= high)) continue;
    // W/BHP is in the design's units: LB/HP or kg/kW.
    const bool power = g.symbol == "W/BHP";
    const double toShown = power && u == UnitSystem::Si ? units::kPound / (units::kHorsepower / 1000) : 1.0;
    const std::string unit = power ? (u == UnitSystem::Si ? " kg/kW" : " LB/HP") : "";
    const auto text = [&](double x) {
      return power ? readableText(x * toShown) : readableText(shownValue(static_cast<float>(x), g.dimension, u));
    };
    const std::string_view dimUnit = unitName(g.dimension, u);
    const std::string suffix = power ? unit : dimUnit.empty() ? "" : " " + std::string(dimUnit);
    list.push_back({&check(g.check), std::string(g.symbol) + " " + text(v) + suffix + " is " +
                                         (v < low ? "below" : "above") + " any " +
                                         (glider ? "glider's" : "powered aircraft's") + " (" + text(low) + " to " +
                                         text(high) + suffix + ")"});
  }
}

void liftWarnings(const DesignResult& r, bool areaGiven, UnitSystem u, std::vector<Warning>& list) {
  const double clmax = r.input.CLmax;
  if (areaGiven && (clmax > kClmaxHigh || clmax < kClmaxLow)) {
    // S read in the other system's unit gives CLmax times (or over) the ratio of the units.
    const bool us = u == UnitSystem::Us;
    const double other = us ? clmax * kSquareFootInSquareMetres : clmax / kSquareFootInSquareMetres;
    if (other >= kClmaxLow && other <= kClmaxHigh) {
      const double given = shownValue(r.output.S, Dimension::Area, u);
      const std::string area = readableText(given);
      // The number given, read in the other unit, in the unit in force.
      const std::string otherArea = us ? readableText(given / kSquareFootInSquareMetres) + " FT2"
                                       : readableText(given * kSquareFootInSquareMetres) + " m2";
      list.push_back({&check("area_units"),
                      "S " + area + (us ? " FT2" : " m2") + " gives CLmax " + readableText(clmax) +
                          ", beyond any wing; as " + area + (us ? " m2" : " FT2") + " (" + otherArea +
                          ") it would give " + readableText(other) + ": is S in " + (us ? "m2" : "FT2") +
                          "? (units = \"" + (us ? "si" : "us") + "\" reads the file in those units)"});
      return;
    }
  }
  if (clmax < kClmaxLow || clmax > kClmaxHigh)
    list.push_back({&check("lift_coefficient"), "CLmax " + readableText(clmax) + (areaGiven ? " (from S)" : "") +
                                                    " is beyond any wing without flaps (" + readableText(kClmaxLow) +
                                                    " to " + readableText(kClmaxHigh) + ")"});
  if (r.input.CLmaxf > kClmaxfHigh)
    list.push_back({&check("lift_coefficient"), "CLmaxf " + readableText(r.input.CLmaxf) +
                                                    " is beyond any wing with flaps (at most " +
                                                    readableText(kClmaxfHigh) + ")"});
}

void speedWarnings(const DesignResult& r, UnitSystem u, std::vector<Warning>& list) {
  if (!(r.input.Vs1 < r.input.Vmax))
    list.push_back({&check("stall_above_top_speed"),
                    "the stall speed Vs1 " + shown(r.input.Vs1, Dimension::Speed, u) + " is not below Vmax " +
                        shown(r.input.Vmax, Dimension::Speed, u) +
                        (isGlider(r.input) ? " (the speed of maximum L/D)" : " (the top speed)")});
  if (r.output.Vmins < r.input.Vs1)
    list.push_back({&check("beyond_calculator"),
                    "the calculator's minimum sink is below the stall: Vmins " + shown(r.output.Vmins, Dimension::Speed, u) +
                        " < Vs1 " + shown(r.input.Vs1, Dimension::Speed, u) + ", CLmins " + readableText(r.output.CLmins) +
                        " > CLmax " + readableText(r.input.CLmax) + "; its RSmin and Vmins are beyond its method"});
}

}  // namespace

std::span<const PlausibilityCheck> plausibilityChecks() { return kChecks; }

std::vector<Warning> plausibilityWarnings(const DesignResult& r, bool areaGiven, UnitSystem u) {
  std::vector<Warning> list;
  if (r.failure) return list;
  rangeWarnings(r, u, list);
  liftWarnings(r, areaGiven, u, list);
  speedWarnings(r, u, list);
  return list;
}

}  // namespace korvane
