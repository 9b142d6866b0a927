// The performance estimate's figures, a table of their own beside the calculator's
// quantities: the study's column is "estimate." and the figure's member in the JSON's
// "estimate" object.
#include "study/quantities.h"

namespace korvane {

namespace {

constexpr std::string_view kPrefix = "estimate.";

using E = EstimateFigures;
using D = Dimension;

constexpr Quantity est(std::string_view s, std::string_view d, D dim, Shown shown, EstimateFigure E::*f) {
  return {s, d, dim, shown, nullptr, nullptr, nullptr, f};
}

constexpr Quantity kEstimate[] = {
    est("estimate.LDmax", "estimate: best glide ratio (powered: engine off, propeller stopped)", D::None, Shown::All,
        &E::LDmax),
    est("estimate.V_LDmax", "estimate: airspeed of the best glide", D::Speed, Shown::All, &E::V_LDmax),
    est("estimate.sink_min", "estimate: least sink rate (powered: engine off, propeller stopped)", D::RateFps,
        Shown::All, &E::sink_min),
    est("estimate.V_sink_min", "estimate: airspeed of the least sink rate", D::Speed, Shown::All, &E::V_sink_min),
    est("estimate.RC_max", "estimate: best climb rate at full throttle", D::RateFpm, Shown::Powered, &E::RC_max),
    est("estimate.V_y", "estimate: airspeed of the best climb rate", D::Speed, Shown::Powered, &E::V_y),
    est("estimate.V_max", "estimate: top speed in level flight at full throttle", D::Speed, Shown::Powered, &E::V_max),
    est("estimate.ceiling", "estimate: service ceiling, where the best climb falls to 100 ft/min", D::Length,
        Shown::Powered, &E::ceiling),
};

}  // namespace

std::span<const Quantity> estimateQuantities() { return kEstimate; }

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
  }
  return "";
}

}  // namespace korvane
