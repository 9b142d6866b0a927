#include "model/design.h"

#include <cfloat>
#include <cmath>

#include "base/failure_sites.h"
#include "model/checked.h"
#include "model/power.h"

namespace korvane {

namespace {

// The single-precision constants of the formulas, each the float nearest to the
// decimal written, named by what it is; they are widened exactly where they are used.
// The physics (feet, pounds, seconds; speeds entered in MPH; sea-level air of
// density rho0 = 0.002377 slug/FT3):
//
//   391     dynamic pressure in LB/FT2 is V^2 / 391 for V in MPH:
//           rho0 / 2 x (5280 / 3600)^2 = 1 / 391.
//   0.8     the share of the engine's power that the drag at Vmax takes.
//   146625  = 550 x 391 x 3600 / 5280: drag area from power and speed,
//           0.8 BHP x 550 (FT-LB/s) = q Ad x V (FT/s) = Vmax^2 / 391 x Ad x Vmax x 5280 / 3600.
//   11.29   speed of minimum sink: induced drag = 3 x parasite drag, so
//           q = (W / Be) / sqrt(3 pi Ad) and V = sqrt(2 q / rho0)
//             = sqrt(2 / rho0) (3 pi)^(-1/4) sqrt(W / Be) / Ad^(1/4), in MPH.
//   0.03922 minimum power for level flight: P = D V with D = 4 q Ad at that speed,
//           = 4 sqrt(2 / rho0) (3 pi)^(-3/4) (W / Be)^(3/2) Ad^(1/4) / 550, in HP.
//   0.8862  = sqrt(pi) / 2: (L/D)max = (1/2) sqrt(pi Be^2 / Ad) = 0.8862 Be / sqrt(Ad).
//   3.07    = sqrt(3 pi): lift coefficient at minimum sink, sqrt(3 pi eAR CDO)
//           = sqrt(3 pi) sqrt(Ad) / CE, since eAR = Be^2 / S and CE = S / Be.
//   33000   FT-LB per minute in one horsepower (and 60 seconds a minute).
//   12      inches per foot.
//   0.05236 = pi / 60: tip speed in FT/s, pi Dp RPM / 60.
//   1100    the speed of sound in FT/s.
//   41.9    = (550 / rho0)^(1/3) FT/s in MPH: the airspeed at which an ideal propeller
//           (momentum theory: the actuator disc) of diameter Dp absorbing BHP reaches
//           an efficiency of .74, Vprop = 41.9 (BHP / DpFT^2)^(1/3).
//   10.41   = (pi rho0 / 2)^(1/3) 550^(2/3): the ideal static thrust of that disc,
//           T = (2 rho0 A P^2)^(1/3) with A = pi D^2 / 4, = 10.41 (BHP DpFT)^(2/3).
constexpr float kAirspeedStep = 10.0f;
constexpr float kDynamicPressureDivisor = 391.0f;
constexpr float kFractionOfPowerAtVmax = 0.8f;
constexpr float kDragAreaFactor = 146625.0f;
constexpr float kMinimumSinkSpeedFactor = 11.29f;
constexpr float kMinimumPowerFactor = 0.03922f;
constexpr float kHalfRootPi = 0.8862f;
constexpr float kRootThreePi = 3.07f;
constexpr float kFootPoundsPerMinutePerHp = 33000.0f;
constexpr float kSecondsPerMinute = 60.0f;
constexpr float kInchesPerFoot = 12.0f;
constexpr float kPiOverSixty = 0.05236f;
constexpr float kSpeedOfSound = 1100.0f;
constexpr float kPropellerSpeedFactor = 41.9f;
constexpr float kStaticThrustFactor = 10.41f;
constexpr float kOneThird = 1.0f / 3.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;

static_assert(550.0 * 391.0 * 3600.0 / 5280.0 == static_cast<double>(kDragAreaFactor));
static_assert(static_cast<double>(kFractionOfPowerAtVmax) == 0.800000011920928955078125);
static_assert(static_cast<double>(kMinimumSinkSpeedFactor) == 11.28999996185302734375);
static_assert(static_cast<double>(kMinimumPowerFactor) == 0.0392200015485286712646484375);
static_assert(static_cast<double>(kHalfRootPi) == 0.886200010776519775390625);
static_assert(static_cast<double>(kRootThreePi) == 3.0699999332427978515625);
static_assert(static_cast<double>(kPiOverSixty) == 0.052359998226165771484375);
static_assert(static_cast<double>(kPropellerSpeedFactor) == 41.90000152587890625);
static_assert(static_cast<double>(kStaticThrustFactor) == 10.409999847412109375);
static_assert(static_cast<double>(kOneThird) == 0.3333333432674407958984375);
static_assert(static_cast<double>(kTwoThirds) == 0.666666686534881591796875);

// Step 2's formula, the wing loading W/S.
Extended wingLoading(float CLmax, float Vs1) {
  return ((wide(CLmax) * wide(Vs1)) * wide(Vs1)) / wide(kDynamicPressureDivisor);
}

// Steps 1-10: the wing.
void computeWing(const InputParameters& in, OutputParameters& out) {
  using site::design;
  const Extended q391 = wide(kDynamicPressureDivisor);
  out.Vstep = storeFloat(wide(kAirspeedStep), design(1));
  // Wing loading = lift coefficient x dynamic pressure at the stall speed.
  out.WS = storeFloat(wingLoading(in.CLmax, in.Vs1), design(2));
  {
    // The same relation solved for the speed, with the flaps' lift coefficient.
    const FailureSite at = design(3);
    out.Vso = storeFloat(checkedSqrt(checkedDiv(wide(out.WS) * q391, wide(in.CLmaxf), at), at), at);
  }
  out.S = storeFloat(checkedDiv(wide(in.W), wide(out.WS), design(4)), design(4));
  out.AR = storeFloat(checkedDiv(wide(in.B) * wide(in.B), wide(out.S), design(5)), design(5));
  out.C = storeFloat(checkedDiv(wide(in.B), wide(out.AR), design(6)), design(6));
  out.Be = storeFloat(checkedSqrt(wide(in.E), design(7)) * wide(in.B), design(7));
  out.eAR = storeFloat(checkedDiv(wide(out.Be) * wide(out.Be), wide(out.S), design(8)), design(8));
  out.CE = storeFloat(checkedDiv(wide(out.S), wide(out.Be), design(9)), design(9));
  out.WBE = storeFloat(checkedDiv(wide(in.W), wide(out.Be), design(10)), design(10));
}

// Steps 11-21: drag, minimum sink and climb. sqrtAd and root4Ad are stored (rounded)
// like the fields.
void computeDragAndSink(const InputParameters& in, OutputParameters& out) {
  using site::design;
  {
    const FailureSite at = design(11);
    // 0.8 BHP x 550 = (Vmax^2 / 391) Ad x Vmax x 5280 / 3600.
    const Extended cube = (wide(in.Vmax) * wide(in.Vmax)) * wide(in.Vmax);
    out.Ad = storeFloat((checkedDiv(wide(kFractionOfPowerAtVmax), cube, at) * wide(in.BHP)) * wide(kDragAreaFactor), at);
  }
  out.CDO = storeFloat(checkedDiv(wide(out.Ad), wide(out.S), design(12)), design(12));
  const float sqrtAd = storeFloat(checkedSqrt(wide(out.Ad), design(13)), design(13));
  const float root4Ad = storeFloat(checkedSqrt(wide(sqrtAd), design(14)), design(14));
  {
    const FailureSite at = design(15);
    // Induced drag three times the parasite drag: sqrt(W/BE) / Ad^(1/4) in MPH.
    const Extended rootWBE = checkedSqrt(wide(out.WBE), at);
    out.Vmins = storeFloat(checkedDiv(rootWBE * wide(kMinimumSinkSpeedFactor), wide(root4Ad), at), at);
  }
  {
    const FailureSite at = design(16);
    // Drag (four times the parasite drag) x speed at minimum sink, in HP.
    const Extended rootWBE = checkedSqrt(wide(out.WBE), at);
    out.THPm = storeFloat(((rootWBE * wide(kMinimumPowerFactor)) * wide(root4Ad)) * wide(out.WBE), at);
  }
  {
    const FailureSite at = design(17);
    // Sink rate = power / weight, in FT per second.
    const Extended perWeight = checkedDiv(wide(kFootPoundsPerMinutePerHp), wide(in.W) * wide(kSecondsPerMinute), at);
    out.RSmin = storeFloat(perWeight * wide(out.THPm), at);
  }
  {
    const FailureSite at = design(18);
    // (L/D)max = (1/2) sqrt(pi Be^2 / Ad).
    out.LDmax = storeFloat(checkedDiv(wide(kHalfRootPi) * wide(out.Be), wide(sqrtAd), at), at);
  }
  out.Dmin = storeFloat(checkedDiv(wide(in.W), wide(out.LDmax), design(19)), design(19));
  {
    const FailureSite at = design(20);
    // sqrt(3 pi eAR CDO) = sqrt(3 pi) sqrt(Ad) / CE.
    out.CLmins = storeFloat(checkedDiv(wide(kRootThreePi) * wide(sqrtAd), wide(out.CE), at), at);
  }
  {
    const FailureSite at = design(21);
    // All the engine's power into climbing: FT per minute.
    out.RCstar = storeFloat(checkedDiv(wide(kFootPoundsPerMinutePerHp) * wide(in.BHP), wide(in.W), at), at);
  }
}

// Steps 22-26: the propeller. DpFT and Vtip are stored (rounded) like the fields.
void computePropeller(const InputParameters& in, OutputParameters& out) {
  using site::design;
  const float DpFT = storeFloat(wide(in.Dp) / wide(kInchesPerFoot), design(22));
  // Tip speed = pi x diameter x revolutions per second.
  const float Vtip = storeFloat((wide(in.RPM) * wide(DpFT)) * wide(kPiOverSixty), design(23));
  out.MP = storeFloat(wide(Vtip) / wide(kSpeedOfSound), design(24));
  {
    // The actuator disc's efficiency is .74 where P = rho0 Dp^2 V^3.
    const FailureSite at = design(25);
    const Extended base = checkedDiv(wide(in.BHP), wide(DpFT) * wide(DpFT), at);
    out.Vprop = storeFloat(power(base, wide(kOneThird), at) * wide(kPropellerSpeedFactor), at);
  }
  {
    // The actuator disc at rest: T = (2 rho0 A P^2)^(1/3).
    const FailureSite at = design(26);
    const Extended base = wide(in.BHP) * wide(DpFT);
    out.Ts = storeFloat(power(base, wide(kTwoThirds), at) * wide(kStaticThrustFactor), at);
  }
}

}  // namespace

std::optional<float> clmaxForWingArea(float S, float Vs1, float W) {
  const Extended zero{};
  const Extended largest = wide(FLT_MAX);
  const Extended guess = wide(kDynamicPressureDivisor) * wide(W) / (wide(S) * wide(Vs1) * wide(Vs1));
  if (!(guess > zero && guess <= largest)) return std::nullopt;
  // The area steps 2 and 4 store for a CLmax, without their failure checks: a CLmax
  // whose wing loading is not a positive float gives no area.
  auto areaOf = [&](float clmax) -> std::optional<float> {
    const Extended ws = wingLoading(clmax, Vs1);
    if (!(ws > zero && ws <= largest)) return std::nullopt;
    return toFloat(wide(W) / wide(toFloat(ws)));
  };
  float clmax = toFloat(guess);
  float candidate = clmax;
  for (int i = 0; i < 4; ++i) candidate = std::nextafter(candidate, 0.0f);
  for (int i = 0; i < 9; ++i, candidate = std::nextafter(candidate, HUGE_VALF))
    if (candidate > 0.0f && areaOf(candidate) == S) return candidate;
  return clmax;
}

void computeDesign(const InputParameters& in, OutputParameters& out) {
  computeWing(in, out);
  computeDragAndSink(in, out);
  computePropeller(in, out);
}

}  // namespace korvane
