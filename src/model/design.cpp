#include "model/design.h"

#include <cfloat>
#include <cmath>

#include "base/failure_sites.h"
#include "model/checked.h"
#include "model/power.h"

namespace korvane {

namespace {

// The single-precision constants of the formulas, each the float nearest to the
// decimal written; they are widened exactly where they are used.
constexpr float k0_8 = 0.8f;
constexpr float k11_29 = 11.29f;
constexpr float k0_03922 = 0.03922f;
constexpr float k0_8862 = 0.8862f;
constexpr float k3_07 = 3.07f;
constexpr float k0_05236 = 0.05236f;
constexpr float k41_9 = 41.9f;
constexpr float k10_41 = 10.41f;
constexpr float kOneThird = 1.0f / 3.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;

static_assert(wide(k0_8) == 0.800000011920928955078125L);
static_assert(wide(k11_29) == 11.28999996185302734375L);
static_assert(wide(k0_03922) == 0.0392200015485286712646484375L);
static_assert(wide(k0_8862) == 0.886200010776519775390625L);
static_assert(wide(k3_07) == 3.0699999332427978515625L);
static_assert(wide(k0_05236) == 0.052359998226165771484375L);
static_assert(wide(k41_9) == 41.90000152587890625L);
static_assert(wide(k10_41) == 10.409999847412109375L);
static_assert(wide(kOneThird) == 0.3333333432674407958984375L);
static_assert(wide(kTwoThirds) == 0.666666686534881591796875L);

// Step 2's formula, the wing loading W/S.
long double wingLoading(float CLmax, float Vs1) { return ((wide(CLmax) * wide(Vs1)) * wide(Vs1)) / 391.0L; }

// Steps 1-10: the wing.
void computeWing(const InputParameters& in, OutputParameters& out) {
  using site::design;
  out.Vstep = storeFloat(10.0L, design(1));
  out.WS = storeFloat(wingLoading(in.CLmax, in.Vs1), design(2));
  {
    const FailureSite at = design(3);
    out.Vso = storeFloat(checkedSqrt(checkedDiv(wide(out.WS) * 391.0L, wide(in.CLmaxf), at), at), at);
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
    const long double cube = (wide(in.Vmax) * wide(in.Vmax)) * wide(in.Vmax);
    out.Ad = storeFloat((checkedDiv(wide(k0_8), cube, at) * wide(in.BHP)) * 146625.0L, at);
  }
  out.CDO = storeFloat(checkedDiv(wide(out.Ad), wide(out.S), design(12)), design(12));
  const float sqrtAd = storeFloat(checkedSqrt(wide(out.Ad), design(13)), design(13));
  const float root4Ad = storeFloat(checkedSqrt(wide(sqrtAd), design(14)), design(14));
  {
    const FailureSite at = design(15);
    const long double rootWBE = checkedSqrt(wide(out.WBE), at);
    out.Vmins = storeFloat(checkedDiv(rootWBE * wide(k11_29), wide(root4Ad), at), at);
  }
  {
    const FailureSite at = design(16);
    const long double rootWBE = checkedSqrt(wide(out.WBE), at);
    out.THPm = storeFloat(((rootWBE * wide(k0_03922)) * wide(root4Ad)) * wide(out.WBE), at);
  }
  {
    const FailureSite at = design(17);
    out.RSmin = storeFloat(checkedDiv(33000.0L, wide(in.W) * 60.0L, at) * wide(out.THPm), at);
  }
  {
    const FailureSite at = design(18);
    out.LDmax = storeFloat(checkedDiv(wide(k0_8862) * wide(out.Be), wide(sqrtAd), at), at);
  }
  out.Dmin = storeFloat(checkedDiv(wide(in.W), wide(out.LDmax), design(19)), design(19));
  {
    const FailureSite at = design(20);
    out.CLmins = storeFloat(checkedDiv(wide(k3_07) * wide(sqrtAd), wide(out.CE), at), at);
  }
  {
    const FailureSite at = design(21);
    out.RCstar = storeFloat(checkedDiv(33000.0L * wide(in.BHP), wide(in.W), at), at);
  }
}

// Steps 22-26: the propeller. DpFT and Vtip are stored (rounded) like the fields.
void computePropeller(const InputParameters& in, OutputParameters& out) {
  using site::design;
  const float DpFT = storeFloat(wide(in.Dp) / 12.0L, design(22));
  const float Vtip = storeFloat((wide(in.RPM) * wide(DpFT)) * wide(k0_05236), design(23));
  out.MP = storeFloat(wide(Vtip) / 1100.0L, design(24));
  {
    const FailureSite at = design(25);
    const long double base = checkedDiv(wide(in.BHP), wide(DpFT) * wide(DpFT), at);
    out.Vprop = storeFloat(power(base, wide(kOneThird), at) * wide(k41_9), at);
  }
  {
    const FailureSite at = design(26);
    const long double base = wide(in.BHP) * wide(DpFT);
    out.Ts = storeFloat(power(base, wide(kTwoThirds), at) * wide(k10_41), at);
  }
}

}  // namespace

std::optional<float> clmaxForWingArea(float S, float Vs1, float W) {
  const long double guess = 391.0L * wide(W) / (wide(S) * wide(Vs1) * wide(Vs1));
  if (!(guess > 0.0L && guess <= FLT_MAX)) return std::nullopt;
  // The area steps 2 and 4 store for a CLmax, without their failure checks: a CLmax
  // whose wing loading is not a positive float gives no area.
  auto areaOf = [&](float clmax) -> std::optional<float> {
    const long double ws = wingLoading(clmax, Vs1);
    if (!(ws > 0.0L && ws <= FLT_MAX)) return std::nullopt;
    return static_cast<float>(wide(W) / wide(static_cast<float>(ws)));
  };
  float clmax = static_cast<float>(guess);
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
