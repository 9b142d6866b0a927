// An aeroplane's take-off and landing at its weight W and ALT, in the standard
// atmosphere's temperature there, on a paved or a grass runway; no wind, no slope.
#include <cmath>

#include "model/flight.h"
#include "model/performance.h"

namespace korvane {

using namespace flight;

namespace {

// Rolling and braking friction coefficients (Raymer, Aircraft Design: A Conceptual
// Approach, table 17.1): dry concrete or asphalt 0.03 to 0.05 rolling, 0.3 to 0.5
// braking; soft turf (a grass strip) 0.07 rolling, grass 0.2 to 0.3 braking. The braking
// at the low end of each range: a light aircraft's brakes (chosen on the calibration
// set's landing rolls; 0.4 left them 20 to 30 % short), and on grass the 0.2 that makes
// the landing roll the 40 to 45 % longer that flight manuals give for dry grass.
// By Runway: paved, grass.
constexpr double kRolling[] = {0.04, 0.07};
constexpr double kBraking[] = {0.3, 0.2};

// The wing's lift coefficient in the ground roll, at the ground attitude of a light
// aircraft without flaps (Gudmundsson, General Aviation Aircraft Design, ch. 17).
constexpr double kGroundLift = 0.4;
// The obstacle, 50 ft.
constexpr double kObstacle = 50.0 * kFoot;
// Take-off (Raymer 17.8; Gudmundsson 17.3): lift-off at 1.1 Vs1, rotation for 1 s at
// the lift-off speed, then the air segment at V2 = 1.2 Vs1: the transition on an arc
// flown at 1.2 g, R = V2^2 / (0.2 g), to the climb angle sin(gamma) = (T - D) / W, and
// the straight climb to the obstacle.
constexpr double kLiftOff = 1.1, kClimbOut = 1.2, kRotation = 1.0;
// Landing (Raymer 17.9; Gudmundsson ch. 20): the approach at 1.3 Vso on a glide path of
// a power-off approach, the flare on an arc at 1.2 g flown at 1.23 Vso, touch-down at
// 1.15 Vso, 1 s rolling free before the brakes take hold, then the braked roll with
// the engine at idle (no thrust).
constexpr double kApproach = 1.3, kFlare = 1.23, kTouchDown = 1.15, kFreeRoll = 1.0;
constexpr double kApproachAngle = 5.0 * 3.14159265358979323846 / 180.0;

double surfaceRolling(Runway r) { return kRolling[static_cast<int>(r)]; }
double surfaceBraking(Runway r) { return kBraking[static_cast<int>(r)]; }

// The ground roll from `from` to `to` (m/s): the integral of V dV / a, a the
// acceleration (negative when braking), by Simpson's rule in 16 steps of the airspeed;
// nothing when a does not keep one sign.
template <class A>
std::optional<double> groundRoll(A acceleration, double from, double to) {
  constexpr int kSteps = 16;
  const double h = (to - from) / kSteps;
  double sum = 0;
  for (int i = 0; i <= kSteps; ++i) {
    const double v = from + i * h;
    const std::optional<double> a = acceleration(v);
    if (!a || !(*a * (to - from) > 0)) return std::nullopt;
    sum += (i == 0 || i == kSteps ? 1.0 : i % 2 == 1 ? 4.0 : 2.0) * v / *a;
  }
  return sum * h / 3.0;
}

// The aerodynamic lift and drag (N) of the ground roll at speed v.
struct GroundForces {
  double lift = 0, drag = 0;
};
std::optional<GroundForces> groundForces(const EstimateModel& m, double v) {
  const double q = 0.5 * m.air.density * v * v;
  const std::optional<double> cd = poweredDragCoefficientAt(m, kGroundLift, std::max(v, 0.5), m.altitude);
  if (!cd) return std::nullopt;
  return GroundForces{q * m.area * kGroundLift, q * m.area * *cd};
}

EstimateFigure known(double v) { return {v, NoValue::None}; }
EstimateFigure none(NoValue why) { return {0, why}; }

void takeOff(const EstimateModel& m, const PerformanceOptions& o, EstimateFigures& out) {
  const double vs = stallSpeed(m, m.air.sigma), vlof = kLiftOff * vs, v2 = kClimbOut * vs;
  out.V_liftoff = known(vlof / kMph);
  out.V_obstacle = known(v2 / kMph);
  const double mu = surfaceRolling(o.runway);
  const std::optional<double> roll = groundRoll(
      [&](double v) -> std::optional<double> {
        const std::optional<double> t = netThrustAt(m, v, m.altitude, 1.0);
        const std::optional<GroundForces> f = groundForces(m, v);
        if (!t || !f) return std::nullopt;
        return kGravity / m.weight * (*t - f->drag - mu * std::max(m.weight - f->lift, 0.0));
      },
      0.0, vlof);
  const std::optional<double> thrust = netThrustAt(m, v2, m.altitude, 1.0);
  const std::optional<double> drag = levelDrag(m, v2, m.air, m.altitude);
  if (!roll || !thrust || !drag || !(*thrust > *drag)) {
    out.takeoff_roll = out.takeoff_50ft = none(NoValue::NoTakeOff);
    return;
  }
  const double ground = *roll + kRotation * vlof;
  const double gamma = std::asin(std::min((*thrust - *drag) / m.weight, 1.0));
  const double radius = v2 * v2 / (0.2 * kGravity);
  const double transitionHeight = radius * (1.0 - std::cos(gamma));
  double air = 0;
  if (transitionHeight >= kObstacle) {
    air = std::sqrt(radius * radius - (radius - kObstacle) * (radius - kObstacle));
  } else {
    air = radius * std::sin(gamma) + (kObstacle - transitionHeight) / std::tan(gamma);
  }
  out.takeoff_roll = known(ground / kFoot);
  out.takeoff_50ft = known((ground + air) / kFoot);
}

void landing(const EstimateModel& m, const InputParameters& in, const PerformanceOptions& o,
             EstimateFigures& out) {
  // The stall speed with flaps, Vso: Vs1 sqrt(CLmax / CLmaxf).
  const double flaps = in.CLmaxf > 0 && std::isfinite(in.CLmaxf) ? static_cast<double>(in.CLmaxf) : in.CLmax;
  const double vso = stallSpeed(m, m.air.sigma) * std::sqrt(static_cast<double>(in.CLmax) / flaps);
  out.V_approach = known(kApproach * vso / kMph);
  const double vf = kFlare * vso, vtd = kTouchDown * vso;
  const double radius = vf * vf / (0.2 * kGravity);
  const double flareHeight = radius * (1.0 - std::cos(kApproachAngle));
  const double approach = std::max(kObstacle - flareHeight, 0.0) / std::tan(kApproachAngle);
  const double flare = radius * std::sin(kApproachAngle);
  const double mu = surfaceBraking(o.runway);
  const std::optional<double> braked = groundRoll(
      [&](double v) -> std::optional<double> {
        const std::optional<GroundForces> f = groundForces(m, v);
        if (!f) return std::nullopt;
        return -kGravity / m.weight * (f->drag + mu * std::max(m.weight - f->lift, 0.0));
      },
      vtd, 0.0);
  if (!braked) {
    out.landing_roll = out.landing_50ft = none(NoValue::OutOfRange);
    return;
  }
  const double roll = kFreeRoll * vtd + *braked;
  out.landing_roll = known(roll / kFoot);
  out.landing_50ft = known((approach + flare + roll) / kFoot);
}

}  // namespace

void computeField(const EstimateModel& m, const InputParameters& in, const PerformanceOptions& o,
                  EstimateFigures& out) {
  takeOff(m, o, out);
  landing(m, in, o, out);
}

}  // namespace korvane
