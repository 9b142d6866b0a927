// A sailplane's figures: the circling polar, the climb in a thermal, MacCready's speed to
// fly and cross-country speed, and the water ballast that suits each thermal.
#include <cmath>
#include <numbers>

#include "model/flight.h"
#include "model/performance.h"

namespace korvane {

using namespace flight;

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Circling is flown no slower than 1.1 times the stall speed in the turn (Reichmann,
// Cross-Country Soaring: a margin of about 10 % over the turning stall speed), at bank
// angles of 10 to 65 degrees, and at up to 1.8 times that stall speed.
constexpr double kCirclingMargin = 1.1;
constexpr double kLeastBank = 10.0 * kDegree, kMostBank = 65.0 * kDegree;
constexpr double kFastestCircling = 1.8;

// The banks of the circling table, degrees.
constexpr double kTableBanks[] = {15, 20, 25, 30, 35, 40, 45, 50, 55, 60};

double turningStall(const EstimateModel& m, double bank, double sigma) {
  return stallSpeed(m, sigma) * std::sqrt(1.0 / std::cos(bank));
}

// The climb in the thermal at a bank angle and airspeed: the updraft at the circle's
// radius less the sink in the turn.
double climbAt(const EstimateModel& m, ThermalModel t, double w0, double radius, double bank, double speed,
               const Atmosphere& air, double h) {
  const std::optional<double> sink = sinkAt(m, speed, air, h, 1.0 / std::cos(bank));
  if (!sink) return -HUGE_VAL;
  const double r = speed * speed / (kGravity * std::tan(bank));
  return updraft(t, w0, radius, r) - *sink;
}

CrossCountryRow rowFor(const EstimateModel& m, double climb) {
  CrossCountryRow row;
  row.climb = climb / kFpm;
  if (climb > 0) {
    const SpeedToFly s = macCready(m, climb, m.altitude);
    row.V_fly = s.V_fly / kMph;
    row.V_xc = s.V_xc / kMph;
  }
  return row;
}

// The cross-country speed of a thermal at a ballast (LB): nothing when it does not climb.
double crossCountryAt(const EstimateModel& dry, ThermalModel t, double w0, double radius, double ballastLb,
                      Circling* circling = nullptr) {
  const EstimateModel m = withBallast(dry, ballastLb);
  const Circling c = bestThermalClimb(m, t, w0, radius, m.altitude);
  if (circling != nullptr) *circling = c;
  if (!(c.sink > 0)) return -HUGE_VAL;
  return macCready(m, c.sink, m.altitude).V_xc;
}

// A thermal's row: dry, and at the ballast up to the tanks' capacity that gives the best
// cross-country speed (golden sections over the ballast).
CrossCountryRow thermalRow(const EstimateModel& dry, const PerformanceOptions& o, double strengthFpm) {
  const double w0 = strengthFpm * kFpm;
  const double radius = o.thermalRadius.value_or(defaultThermalRadius(o.thermal)) * kFoot;
  Circling c;
  crossCountryAt(dry, o.thermal, w0, radius, 0.0, &c);
  CrossCountryRow row = rowFor(dry, c.sink);
  row.strength = strengthFpm;
  row.bank = c.bank / kDegree;
  double best = 0.0;
  if (o.ballastMax > 0) {
    const Top t = maximize([&](double b) { return crossCountryAt(dry, o.thermal, w0, radius, b); }, 0.0,
                           o.ballastMax, o.ballastMax * 0.02);
    // A thermal that holds the sailplane at no ballast leaves the tanks empty.
    if (std::isfinite(t.y)) best = t.x;
  }
  const EstimateModel heavy = withBallast(dry, best);
  const CrossCountryRow ballasted =
      rowFor(heavy, bestThermalClimb(heavy, o.thermal, w0, radius, heavy.altitude).sink);
  row.ballast = best;
  row.climb_ballast = ballasted.climb;
  row.V_fly_ballast = ballasted.V_fly;
  row.V_xc_ballast = ballasted.V_xc;
  return row;
}

EstimateFigure figureOf(double v, NoValue why) {
  return std::isfinite(v) ? EstimateFigure{v, NoValue::None} : EstimateFigure{0, why};
}

}  // namespace

double defaultThermalRadius(ThermalModel t) {
  // FT: a wide thermal of 150 m to its edge for the parabola, a core of 100 m to 1/e
  // of its strength for the bell.
  return t == ThermalModel::Parabolic ? 150.0 / kFoot : 100.0 / kFoot;
}

EstimateModel withBallast(const EstimateModel& m, double ballastLb) {
  EstimateModel heavy = m;
  if (ballastLb == 0.0 || m.airframeFault != NoValue::None) return heavy;
  heavy.weight = m.weight + ballastLb * kPoundForce;
  // The stall speed goes with the square root of the wing loading.
  heavy.stallEquivalent = m.stallEquivalent * std::sqrt(heavy.weight / m.weight);
  return heavy;
}

// The circling polar (Thomas, Fundamentals of Sailplane Design, ch. 3; Reichmann): at
// bank phi the load factor is n = 1 / cos phi, the lift coefficient n times the straight
// glide's at the same airspeed, the sink the power of the drag at that lift, D V / W,
// and the radius V^2 / (g tan phi).
std::optional<double> circlingSink(const EstimateModel& m, double bank, double speed, double h) {
  const std::optional<Atmosphere> air = standardAtmosphere(h);
  if (!air) return std::nullopt;
  return sinkAt(m, speed, *air, h, 1.0 / std::cos(bank));
}

std::optional<Circling> leastCirclingSink(const EstimateModel& m, double bank, double h) {
  const std::optional<Atmosphere> air = standardAtmosphere(h);
  if (!air || m.airframeFault != NoValue::None) return std::nullopt;
  const double slowest = kCirclingMargin * turningStall(m, bank, air->sigma);
  const Top t = maximize(
      [&](double v) {
        const std::optional<double> s = sinkAt(m, v, *air, h, 1.0 / std::cos(bank));
        return s ? -*s : -HUGE_VAL;
      },
      slowest, kFastestCircling / kCirclingMargin * slowest, 0.02);
  return Circling{bank, t.x, -t.y, t.x * t.x / (kGravity * std::tan(bank))};
}

// The thermal models: a core strength w0 and a radius R. The parabolic thermal
// w0 (1 - (r / R)^2) inside R and none outside (Konovalov's profile, as sailplane design
// studies take it), and the bell w0 exp(-(r / R)^2) (the Gaussian updraft of Lenschow
// and Stephens, and of Allen's updraft model, NASA TM-2006-214382).
double updraft(ThermalModel t, double w0, double radius, double r) {
  const double x = r / radius;
  if (t == ThermalModel::Gaussian) return w0 * std::exp(-x * x);
  return x < 1.0 ? w0 * (1.0 - x * x) : 0.0;
}

// The best climb: the bank angle and the airspeed that give the most updraft less sink,
// each by golden sections (the airspeed's for each bank angle).
Circling bestThermalClimb(const EstimateModel& m, ThermalModel t, double w0, double radius, double h) {
  const std::optional<Atmosphere> air = standardAtmosphere(h);
  if (!air || m.airframeFault != NoValue::None) return {0, 0, -HUGE_VAL, 0};
  auto speedFor = [&](double bank) {
    const double slowest = kCirclingMargin * turningStall(m, bank, air->sigma);
    return maximize([&](double v) { return climbAt(m, t, w0, radius, bank, v, *air, h); }, slowest,
                    kFastestCircling / kCirclingMargin * slowest, 0.1);
  };
  const Top bank = maximize([&](double b) { return speedFor(b).y; }, kLeastBank, kMostBank, 0.5 * kDegree);
  const Top speed = speedFor(bank.x);
  return {bank.x, speed.x, speed.y, speed.x * speed.x / (kGravity * std::tan(bank.x))};
}

// MacCready's speed to fly (MacCready, "Optimum Airspeed Selector", Soaring, 1958;
// Reichmann, Cross-Country Soaring): between thermals of achieved climb c the
// cross-country speed is V c / (c + s(V)), s the still-air sink at V; the speed to fly
// is the V that makes it largest, where the tangent from (0, c) touches the polar.
SpeedToFly macCready(const EstimateModel& m, double climb, double h) {
  const std::optional<Atmosphere> air = standardAtmosphere(h);
  if (!air || m.airframeFault != NoValue::None || !(climb > 0)) return {NAN, NAN};
  const double vs = stallSpeed(m, air->sigma);
  const Top t = maximize(
      [&](double v) {
        const std::optional<double> s = sinkAt(m, v, *air, h);
        return s ? v * climb / (climb + *s) : -HUGE_VAL;
      },
      vs, 5.0 * vs, 0.005);
  return {t.x, t.y};
}

void computeSoaring(const EstimateModel& dry, const PerformanceOptions& o, EstimateFigures& out,
                    EstimateTables& tables) {
  const EstimateModel m = withBallast(dry, o.ballast);
  out.V_stall = {stallSpeed(m, m.air.sigma) / kMph, NoValue::None};
  for (double bank : kTableBanks)
    if (const std::optional<Circling> c = leastCirclingSink(m, bank * kDegree, m.altitude))
      tables.circling.push_back({bank, c->speed / kMph, c->sink / kFpm, c->radius / kFoot});
  std::vector<CrossCountryRow> thermals;
  for (double strength : kThermalStrengths) thermals.push_back(thermalRow(dry, o, strength));
  EstimateFigure* figures[] = {&out.V_xc_1, &out.V_xc_2, &out.V_xc_3, &out.V_xc_4, &out.V_xc_5};
  for (std::size_t i = 0; i < thermals.size(); ++i)
    *figures[i] = figureOf(thermals[i].V_xc_ballast, NoValue::NoThermal);
  if (o.climbRates.empty()) {
    tables.crossCountry = std::move(thermals);
  } else {
    for (double climb : o.climbRates) tables.crossCountry.push_back(rowFor(m, climb * kFpm));
  }
}

}  // namespace korvane
