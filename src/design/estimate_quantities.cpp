// The performance estimate's figures in the study's outputs: a figure's column is
// "estimate." and its member in the JSON's "estimate" object; the reasons a figure has
// no value. The figures themselves are rows of base's catalogue.
#include "design/units.h"

namespace korvane {

namespace {

constexpr std::string_view kPrefix = "estimate.";

}  // namespace

std::string_view estimateMember(const Quantity& q) {
  return q.symbol.starts_with(kPrefix) ? q.symbol.substr(kPrefix.size()) : q.symbol;
}

std::string_view noValueReason(NoValue why) {
  switch (why) {
    case NoValue::None: return "";
    case NoValue::Airframe: return "no estimate: the wing area, span, weight and stall speed must be above zero";
    case NoValue::Engine: return "no estimate: BHP, Dp and RPM must be above zero";
    case NoValue::Atmosphere:
      return "no estimate: ALT (or the ceiling) lies outside the standard atmosphere, -16404 ft to 104987 ft";
    case NoValue::NoLevelFlight: return "the power available never meets the power required: no level flight at ALT";
    case NoValue::NoCeiling: return "the best climb is below 100 ft/min already at sea level";
    case NoValue::OutOfRange: return "no estimate: the figures entered lead it beyond the range of numbers";
    case NoValue::BeyondSearch:
      return "no estimate: the optimum lies beyond the airspeeds searched (up to 3 or 4 times the stall "
             "speed); the wing is far too small for the weight";
    case NoValue::NoFuel: return "no fuel beyond the reserve: give the usable fuel (fuel) above the reserve";
    case NoValue::NoTakeOff:
      return "the thrust does not overcome the drag and the runway's friction, or does not climb after lift-off";
    case NoValue::NoPower: return "the engine does not give that part of its power at the cruise altitude";
    case NoValue::AboveCeiling: return "the altitude to climb to (climb_to) lies above the ceiling";
    case NoValue::NoThermal: return "the thermal does not lift the sailplane: its climb is not above zero";
  }
  return "";
}

}  // namespace korvane
