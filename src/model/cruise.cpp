// An aeroplane's cruise at a part of its power, its range and endurance, and its climb
// with altitude.
#include <algorithm>
#include <cmath>

#include "model/flight.h"
#include "model/performance.h"
#include "model/propeller.h"

namespace korvane {

using namespace flight;

namespace {

// The power at which the reserve is flown, a part of the rated power.
constexpr double kReservePower = 0.45;
// The climb rate that marks the service ceiling, m/s.
constexpr double kCeilingClimb = 100.0 * kFpm;
// The climb table's step of altitude, m.
constexpr double kClimbStep = 1000.0 * kFoot;

EstimateFigure known(double v) { return {v, NoValue::None}; }
EstimateFigure none(NoValue why) { return {0, why}; }

struct Level {
  std::optional<double> speed;  // m/s
  NoValue why = NoValue::None;
};

// The fraction of the full-throttle power at altitude h that is `rated` of the rated
// power (Gagg and Ferrar's lapse, atmosphere.h); nothing above 1.
std::optional<double> throttleFor(double rated, const Atmosphere& air) {
  const double lapse = powerLapse(air.sigma);
  if (!(lapse > 0) || rated > lapse * (1.0 + 1e-9)) return std::nullopt;
  return std::min(rated / lapse, 1.0);
}

// The thrust less the drag in level flight (N) at a throttle.
double excessThrust(const EstimateModel& m, double v, const Atmosphere& air, double h, double throttle) {
  const std::optional<double> t = netThrustAt(m, v, h, throttle);
  const std::optional<double> d = levelDrag(m, v, air, h);
  return t && d ? *t - *d : -HUGE_VAL;
}

// The cruise: the faster airspeed where the thrust at `rated` of the rated power meets
// the drag (the power available meets the power required, Raymer ch. 17.2).
Level cruiseSpeed(const EstimateModel& m, double h, double rated) {
  const std::optional<Atmosphere> air = standardAtmosphere(h);
  if (!air) return {std::nullopt, NoValue::Atmosphere};
  const std::optional<double> throttle = throttleFor(rated, *air);
  if (!throttle) return {std::nullopt, NoValue::NoPower};
  auto f = [&](double v) { return excessThrust(m, v, *air, h, *throttle); };
  const double vs = stallSpeed(m, air->sigma);
  const Top top = maximize(f, 1.05 * vs, 3.0 * vs, 0.1);
  if (!(top.y > 0)) return {std::nullopt, NoValue::NoLevelFlight};
  double hi = 1.5 * top.x;
  for (int i = 0; i < 10 && f(hi) > 0; ++i) hi *= 1.3;
  if (f(hi) > 0) return {std::nullopt, NoValue::NoLevelFlight};
  return {root(f, top.x, hi, 0.01), NoValue::None};
}

// The fuel's weight flow per shaft power, N per W per s, from LB per HP per hour.
double consumption(double sfc) { return sfc * kPoundForce / (kHorsepower * 3600.0); }

// The shaft power (W) and the propeller's efficiency in level flight at v: the throttle
// whose net thrust meets the drag (the thrust goes with the throttle, thrustAt); nothing
// beyond full throttle.
struct Shaft {
  double power = 0, efficiency = 0, drag = 0;
};
std::optional<Shaft> shaftFor(const EstimateModel& m, double v, const Atmosphere& air, double h) {
  const std::optional<double> drag = levelDrag(m, v, air, h);
  const std::optional<double> full = netThrustAt(m, v, h, 1.0);
  if (!drag || !full || !(*full > 0)) return std::nullopt;
  const double throttle = *drag / *full;
  if (throttle > 1.0) return std::nullopt;
  const double shaft = throttle * propellerAt(m.propeller, v, air).shaftPower;
  if (!(shaft > 0)) return std::nullopt;
  return Shaft{shaft, *drag * v / shaft, *drag};
}

void cruiseFigures(const EstimateModel& m, const InputParameters& in, const PerformanceOptions& o, double h,
                   EstimateFigures& out) {
  const double gph = o.sfc * in.BHP / kFuelDensity;  // US gallons an hour at the rated power
  struct Setting {
    double rated;
    EstimateFigure* speed;
  };
  for (const Setting s :
       {Setting{0.55, &out.V_cruise_55}, Setting{0.65, &out.V_cruise_65}, Setting{0.75, &out.V_cruise_75}}) {
    const Level l = cruiseSpeed(m, h, s.rated);
    *s.speed = l.speed ? known(*l.speed / kMph) : none(l.why);
  }
  out.fuel_flow_75 = known(0.75 * gph);
  if (o.cruisePower) {
    const Level l = cruiseSpeed(m, h, *o.cruisePower / 100.0);
    out.V_cruise = l.speed ? known(*l.speed / kMph) : none(l.why);
    out.fuel_flow = known(*o.cruisePower / 100.0 * gph);
  } else {
    out.V_cruise = out.fuel_flow = none(NoValue::NoPower);
  }
}

// Range and endurance from the usable fuel less the reserve (45 minutes at 45 % power).
// At the 75 % cruise: its speed times the hours its fuel flow lasts. At the best
// speeds, Breguet's relations for a propeller aircraft (Raymer ch. 17.2.6; McCormick,
// Aerodynamics, Aeronautics, and Flight Mechanics, ch. 8), with the propeller's
// efficiency eta and c the fuel's weight per shaft energy:
//   range      R = eta / c  L/D  ln(W0 / W1), at the speed of the largest eta L/D;
//   endurance  E = eta / c  CL^1.5 / CD  sqrt(2 rho S) (W1^-1/2 - W0^-1/2), at the
//              speed of the least shaft power;
// W0 the weight at the start, W1 with the fuel burnt, eta, L/D and CL at W0.
void rangeFigures(const EstimateModel& m, const InputParameters& in, const PerformanceOptions& o, double h,
                  EstimateFigures& out) {
  const double reserveGal = o.reserve / 60.0 * o.sfc * kReservePower * in.BHP / kFuelDensity;
  const double usableGal = o.fuel.value_or(0.0) - reserveGal;
  if (!o.fuel || !(usableGal > 0)) {
    for (EstimateFigure* f : {&out.range, &out.endurance, &out.range_best, &out.V_range_best,
                              &out.endurance_best, &out.V_endurance_best})
      *f = none(NoValue::NoFuel);
    return;
  }
  const double fuelLb = usableGal * kFuelDensity;
  const double hours = fuelLb / (o.sfc * 0.75 * in.BHP);
  out.endurance = known(hours);
  out.range = out.V_cruise_75.known() ? known(out.V_cruise_75.value * hours) : out.V_cruise_75;
  const std::optional<Atmosphere> air = standardAtmosphere(h);
  if (!air) {
    for (EstimateFigure* f : {&out.range_best, &out.V_range_best, &out.endurance_best, &out.V_endurance_best})
      *f = none(NoValue::Atmosphere);
    return;
  }
  const double c = consumption(o.sfc);
  const double w0 = m.weight, w1 = m.weight - fuelLb * kPoundForce;
  const double vs = stallSpeed(m, air->sigma);
  auto perShaft = [&](double v, bool perDistance) {
    const std::optional<Shaft> s = shaftFor(m, v, *air, h);
    if (!s) return -HUGE_VAL;
    return perDistance ? v / s->power : 1.0 / s->power;
  };
  const Top far = maximize([&](double v) { return perShaft(v, true); }, 1.05 * vs, 3.5 * vs, 0.05);
  const Top slow = maximize([&](double v) { return perShaft(v, false); }, 1.05 * vs, 3.0 * vs, 0.05);
  const std::optional<Shaft> a = shaftFor(m, far.x, *air, h), b = shaftFor(m, slow.x, *air, h);
  if (!a || !b || !(w1 > 0)) {
    for (EstimateFigure* f : {&out.range_best, &out.V_range_best, &out.endurance_best, &out.V_endurance_best})
      *f = none(NoValue::NoLevelFlight);
    return;
  }
  out.range_best = known(a->efficiency / c * (w0 / a->drag) * std::log(w0 / w1) / kStatuteMile);
  out.V_range_best = known(far.x / kMph);
  const double cl = 2.0 * w0 / (air->density * slow.x * slow.x * m.area);
  const double cd = cl * b->drag / w0;
  const double e = b->efficiency / c * std::pow(cl, 1.5) / cd * std::sqrt(2.0 * air->density * m.area) *
                   (1.0 / std::sqrt(w1) - 1.0 / std::sqrt(w0));
  out.endurance_best = known(e / 3600.0);
  out.V_endurance_best = known(slow.x / kMph);
}

// The best climb at altitude h at full throttle (m/s) and its true airspeed: by golden
// sections, or near `near` (the best climb's airspeed a step below) by the top of the
// parabola through the climbs at 0.9, 1 and 1.1 times it (the climb curve is flat and
// nearly a parabola there, and its top moves little from one step to the next).
Top bestClimb(const EstimateModel& m, double h, double near = 0) {
  const std::optional<Atmosphere> air = standardAtmosphere(h);
  if (!air) return {};
  const double vs = stallSpeed(m, air->sigma);
  auto climb = [&](double v) { return excessThrust(m, v, *air, h, 1.0) * v / m.weight; };
  if (!(near > 0)) return maximize(climb, 1.05 * vs, 3.0 * vs, 0.05);
  const double v = std::max(near, 1.1 * vs);
  const double lo = climb(0.9 * v), mid = climb(v), hi = climb(1.1 * v);
  const double curvature = lo - 2.0 * mid + hi;
  if (!(curvature < 0)) return maximize(climb, 1.05 * vs, 3.0 * vs, 0.05);
  const double offset = std::clamp(0.5 * (lo - hi) / curvature, -1.0, 1.0);
  return {v * (1.0 + 0.1 * offset), mid + 0.5 * (hi - lo) * offset + 0.5 * curvature * offset * offset};
}

// The climb table: the best climb from ALT at each thousand feet to the service
// ceiling, and the time to each (the integral of dh / RC by the trapezoid rule, in
// steps of 250 ft); the time to climb to `climbTo`.
void climbFigures(const EstimateModel& m, const PerformanceOptions& o, EstimateFigures& out,
                  EstimateTables& tables) {
  constexpr double kTimeStep = 250.0 * kFoot;
  const double target = o.climbTo * kFoot;
  double h = m.altitude, minutes = 0;
  Top here = bestClimb(m, h);
  double nextRow = h;
  out.time_to_climb = target <= h ? known(0.0) : none(NoValue::AboveCeiling);
  for (int i = 0; i < 4000 && here.y >= kCeilingClimb && h <= kAtmosphereHighest; ++i) {
    if (h >= nextRow - 1e-6) {
      tables.climb.push_back({h / kFoot, here.y / kFpm, here.x / kMph, minutes});
      nextRow = (std::floor(h / kClimbStep + 1e-9) + 1.0) * kClimbStep;
    }
    const double up = std::min({kTimeStep, nextRow - h, target > h ? target - h : kTimeStep});
    const Top above = bestClimb(m, h + up, here.x);
    if (!(above.y >= kCeilingClimb)) break;
    minutes += 0.5 * up * (1.0 / here.y + 1.0 / above.y) / 60.0;
    h += up;
    here = above;
    if (std::fabs(h - target) < 1e-6) out.time_to_climb = known(minutes);
  }
}

}  // namespace

void computeCruise(const EstimateModel& m, const InputParameters& in, const PerformanceOptions& o,
                   EstimateFigures& out, EstimateTables& tables) {
  const double h = o.cruiseAltitude ? *o.cruiseAltitude * kFoot : m.altitude;
  cruiseFigures(m, in, o, h, out);
  rangeFigures(m, in, o, h, out);
  climbFigures(m, o, out, tables);
}

// The designer's figures of each kind; the other kind's have the reason that the
// estimate has no engine for them, or for an aeroplane, that it is not a sailplane.
void computePerformance(const EstimateModel& dry, const InputParameters& in,
                        const PerformanceOptions& options, EstimateFigures& out, EstimateTables& tables) {
  const NoValue why = dry.airframeFault != NoValue::None ? dry.airframeFault : NoValue::Engine;
  for (EstimateFigure* f : {&out.takeoff_roll, &out.takeoff_50ft,   &out.V_liftoff,        &out.V_obstacle,
                            &out.landing_50ft, &out.landing_roll,   &out.V_approach,       &out.V_cruise_55,
                            &out.V_cruise_65,  &out.V_cruise_75,    &out.fuel_flow_75,     &out.V_cruise,
                            &out.fuel_flow,    &out.range,          &out.endurance,        &out.range_best,
                            &out.V_range_best, &out.endurance_best, &out.V_endurance_best, &out.time_to_climb,
                            &out.V_stall,      &out.V_xc_1,         &out.V_xc_2,           &out.V_xc_3,
                            &out.V_xc_4,       &out.V_xc_5})
    *f = none(why);
  if (dry.airframeFault != NoValue::None) return;
  if (dry.glider) {
    computeSoaring(dry, options, out, tables);
    return;
  }
  if (dry.engineFault != NoValue::None) return;
  computeField(dry, in, options, out);
  computeCruise(dry, in, options, out, tables);
}

}  // namespace korvane
