#include "model/estimate.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "base/units.h"

namespace korvane {

namespace {

using units::kFoot;
using units::kHorsepower;
using units::kInch;
using units::kPoundForce;
constexpr double kMph = units::kMphInMetresPerSecond;
constexpr double kPi = std::numbers::pi;

// The wing: 15 % thick sections, their thickest point at 40 % of the chord for a
// composite (laminar-flow) section and at 30 % for the others.
constexpr double kThickness = 0.15;

// How far the boundary layer of the wing stays laminar, a fraction of the chord, by
// the construction: a composite sailplane section keeps it to about half the chord
// (Thomas); riveted metal, fabric over ribs and a braced fabric wing lose it early.
double transitionOf(Construction c) {
  switch (c) {
    case Construction::Composite: return 0.5;
    case Construction::Metal: return 0.15;
    case Construction::WoodFabric: return 0.2;
    case Construction::SteelTubeFabric: return 0.1;
  }
  return 0.1;
}

// Raymer's equivalent skin-friction method (ch. 12, CD0 = Cfe Swet / Sref) for the parts
// other than the wing: the fuselage, the tails and their interference, with the struts
// and wires that a braced steel-tube-and-fabric aircraft carries.
double equivalentSkinFriction(Construction c) {
  switch (c) {
    case Construction::Composite: return 0.0030;
    case Construction::Metal: return 0.0075;
    case Construction::WoodFabric: return 0.0050;
    case Construction::SteelTubeFabric: return 0.0160;
  }
  return 0.0075;
}

// Flat-plate skin friction (Raymer ch. 12): laminar 1.328 / sqrt(Re), turbulent
// 0.455 / (log10 Re)^2.58; with laminar flow to `transition` the turbulent plate less
// its first part plus that part laminar (Prandtl's mixed boundary layer).
double turbulentFriction(double log10Re) { return 0.455 * std::exp(-2.58 * std::log(log10Re)); }
// log10 of the transition Reynolds number is log10 Re + log10(transition), the latter
// kept in the model.
// (log10 Re from the natural logarithm, the cheaper of the two.)
constexpr double kInverseLn10 = 0.43429448190325182765;
double mixedFriction(double re, double transition, double log10Transition, double reynoldsFloor) {
  re = std::max(re, reynoldsFloor);
  const double lg = std::log(re) * kInverseLn10;
  const double reT = re * transition;
  return turbulentFriction(lg) - transition * (turbulentFriction(lg + log10Transition) - 1.328 / std::sqrt(reT));
}

// Hoerner's fit of the planform's span efficiency against taper, 1 / (1 + f(taper) AR),
// f = 0.0524 l^4 - 0.15 l^3 + 0.1659 l^2 - 0.0706 l + 0.0119 (as Nita and Scholz give
// it), at the taper 0.45 of a typical tapered wing; the fuselage's width d takes
// 1 - 2 (d / b)^2 off it (Kroo).
constexpr double kTaper = 0.45;
double planformEfficiency(double aspectRatio, double fuselageWidth, double span) {
  const double l = kTaper;
  const double f = (((0.0524 * l - 0.15) * l + 0.1659) * l - 0.0706) * l + 0.0119;
  const double fuselage = 1.0 - 2.0 * (fuselageWidth / span) * (fuselageWidth / span);
  return fuselage / (1.0 + f * aspectRatio);
}

// The lift-dependent part of the profile drag, K CDp (CL - CLb)^2 (Kroo's K = 0.38 of
// the viscous drag due to lift), where CLb is the top of a sailplane wing's laminar
// bucket, 0.8 (Thomas), and 0 for an aeroplane's wing.
constexpr double kViscousLift = 0.38;
constexpr double kBucketTop = 0.8;

// How much a wing is a sailplane's: a glider's is, an aeroplane's of aspect ratio 10 or
// less is not, and a motor-glider's in between by its aspect ratio, to 16. It sets the
// wetted area of the rest of the aircraft over the wing area (a slender sailplane
// fuselage 1.1, a cabin aeroplane's 2.0, after Raymer's wetted-area ratios), the
// fuselage's width and the fixed gear's drag.
double sailplaneShare(bool glider, double aspectRatio) {
  if (glider) return 1.0;
  return std::clamp((aspectRatio - 10.0) / 6.0, 0.0, 1.0);
}

// The drag coefficient engine on; engine off the stopped propeller's is added to it.
double dragCoefficient(const EstimateModel& m, double speed, double cl, const Atmosphere& air) {
  const double re = air.density * speed * m.chord / air.viscosity;
  const double profile = m.sectionFactor * mixedFriction(re, m.transition, m.log10Transition, m.reynoldsFloor) + m.restDrag;
  const double beyond = std::max(cl - m.bucketTop, 0.0);
  const double induced = cl * cl * m.inducedFactor;
  return profile * (1.0 + kViscousLift * beyond * beyond) + induced;
}

double liftCoefficient(const EstimateModel& m, double speed, const Atmosphere& air) {
  return 2.0 * m.weight / (air.density * speed * speed * m.area);
}

// Power required for level flight (W) and the glide's sink rate (m/s).
double powerRequired(const EstimateModel& m, double speed, const Atmosphere& air, bool engineOff) {
  const double cl = liftCoefficient(m, speed, air);
  return m.weight * (dragCoefficient(m, speed, cl, air) + (engineOff ? m.stoppedPropDrag : 0.0)) / cl * speed;
}

double climbRate(const EstimateModel& m, double speed, const Atmosphere& air) {
  return (propellerAt(m.propeller, speed, air).thrustPower - powerRequired(m, speed, air, false)) / m.weight;
}

double stallSpeed(const EstimateModel& m, const Atmosphere& air) { return m.stallEquivalent / std::sqrt(air.sigma); }

struct Optimum {
  double x = 0, y = 0;
  bool atTop = false;  // at the fastest airspeed searched: the true optimum lies beyond it
};

// Golden-section search for the largest f on [a, b]; the optimum may be an end (a
// minimum sink that lies below the stall speed is flown at the stall speed).
template <class F>
Optimum maximize(F f, double a, double b, int iterations) {
  constexpr double r = 0.6180339887498949;
  double x1 = b - r * (b - a), x2 = a + r * (b - a);
  double f1 = f(x1), f2 = f(x2);
  // An end that moved is an inner point of before, whose f is known; an end that did
  // not is evaluated once, at the end.
  double fa = NAN, fb = NAN;
  for (int i = 0; i < iterations; ++i) {
    if (f1 < f2) {
      a = x1, fa = f1, x1 = x2, f1 = f2;
      x2 = a + r * (b - a), f2 = f(x2);
    } else {
      b = x2, fb = f2, x2 = x1, f2 = f1;
      x1 = b - r * (b - a), f1 = f(x1);
    }
  }
  if (std::isnan(fa)) fa = f(a);
  if (std::isnan(fb)) fb = f(b);
  if (fa > std::max(f1, f2) && fa >= fb) return {a, fa};
  if (fb > std::max(f1, f2)) return {b, fb, true};
  // Inside: the top of the parabola through the two inner points and the end beside
  // the better one, when it lies between them (the last golden steps' bracket).
  Optimum best = f1 > f2 ? Optimum{x1, f1} : Optimum{x2, f2};
  const double xa = f1 > f2 ? a : x1, fa3 = f1 > f2 ? fa : f1;
  const double xb = f1 > f2 ? x2 : b, fb3 = f1 > f2 ? f2 : fb;
  const double p = (best.x - xa) * (best.y - fb3), q = (best.x - xb) * (best.y - fa3);
  const double denominator = 2.0 * (p - q);
  if (denominator != 0.0) {
    const double x = best.x - ((best.x - xa) * p - (best.x - xb) * q) / denominator;
    if (x > xa && x < xb) {
      const double y = f(x);
      if (y > best.y) best = {x, y};
    }
  }
  return best;
}

// Brent's method for the largest f on [a, b] (Brent, Algorithms for Minimization without
// Derivatives, ch. 5): parabolas through the best three points, a golden section where a
// parabola's step is not to be trusted, until x is known to within `tolerance` (plus a
// relative 1.5e-8, the square root of the double's precision). A smooth curve's top takes
// far fewer evaluations than golden sections alone; an optimum at an end is approached to
// within the tolerance.
template <class F>
Optimum maximizeBrent(F f, double a, double b, double tolerance) {
  constexpr double golden = 0.3819660112501051;
  const double top = b;
  double x = a + golden * (b - a), w = x, v = x;
  double fx = -f(x), fw = fx, fv = fx;
  double d = 0, e = 0;
  for (int i = 0; i < 60; ++i) {
    const double middle = 0.5 * (a + b);
    const double tol1 = 1.5e-8 * std::fabs(x) + tolerance, tol2 = 2.0 * tol1;
    if (std::fabs(x - middle) <= tol2 - 0.5 * (b - a)) break;
    bool parabolic = false;
    if (std::fabs(e) > tol1) {
      double r = (x - w) * (fx - fv), q = (x - v) * (fx - fw), p = (x - v) * q - (x - w) * r;
      q = 2.0 * (q - r);
      if (q > 0) p = -p;
      q = std::fabs(q);
      const double previous = e;
      e = d;
      if (std::fabs(p) < std::fabs(0.5 * q * previous) && p > q * (a - x) && p < q * (b - x)) {
        d = p / q;
        const double u = x + d;
        if (u - a < tol2 || b - u < tol2) d = x < middle ? tol1 : -tol1;
        parabolic = true;
      }
    }
    if (!parabolic) {
      e = (x < middle ? b : a) - x;
      d = golden * e;
    }
    const double u = x + (std::fabs(d) >= tol1 ? d : (d > 0 ? tol1 : -tol1));
    const double fu = -f(u);
    if (fu <= fx) {
      (u < x ? b : a) = x;
      v = w, fv = fw, w = x, fw = fx, x = u, fx = fu;
    } else {
      (u < x ? a : b) = u;
      if (fu <= fw || w == x) {
        v = w, fv = fw, w = u, fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u, fv = fu;
      }
    }
  }
  return {x, -fx, top - x <= 2.0 * (1.5e-8 * std::fabs(x) + tolerance)};
}

// A root of f between a and b, f(a) and f(b) of opposite signs (the Illinois form of
// the false position), to within `tolerance` of x.
template <class F>
double findRoot(F f, double a, double b, double fa, double fb, double tolerance) {
  int side = 0;
  double c = a;
  for (int i = 0; i < 40; ++i) {
    const double previous = c;
    c = (a * fb - b * fa) / (fb - fa);
    // A step this small ends the search: f is not needed there.
    if (i > 0 && std::fabs(c - previous) < tolerance) return c;
    const double fc = f(c);
    if (fc == 0) return c;
    if ((fc > 0) == (fb > 0)) {
      b = c, fb = fc;
      if (side == -1) fa /= 2;
      side = -1;
    } else {
      a = c, fa = fc;
      if (side == 1) fb /= 2;
      side = 1;
    }
  }
  return c;
}

EstimateFigure known(double value) { return {value, NoValue::None}; }
EstimateFigure none(NoValue why) { return {0, why}; }

void glideFigures(const EstimateModel& m, EstimateFigures& out) {
  const double vs = stallSpeed(m, m.air);
  const Optimum best = maximize(
      [&](double v) { return v * m.weight / powerRequired(m, v, m.air, true); }, vs, 4.0 * vs, 8);
  const Optimum sink = maximize([&](double v) { return -powerRequired(m, v, m.air, true) / m.weight; }, vs, 3.0 * vs, 8);
  // A glide ratio of 0 is a drag beyond the range of numbers.
  const NoValue bestFault = best.atTop      ? NoValue::BeyondSearch
                            : !(best.y > 0) ? NoValue::OutOfRange
                                            : NoValue::None;
  out.LDmax = bestFault == NoValue::None ? known(best.y) : none(bestFault);
  out.V_LDmax = bestFault == NoValue::None ? known(best.x / kMph) : none(bestFault);
  out.sink_min = sink.atTop ? none(NoValue::BeyondSearch) : known(-sink.y / kFoot);
  out.V_sink_min = sink.atTop ? none(NoValue::BeyondSearch) : known(sink.x / kMph);
}

// The fixed-pitch propeller's design point: the top speed at sea level, rated power and
// speed, blades at their best (a constant-speed propeller's point there).
void pitchForSeaLevelTopSpeed(EstimateModel& m) {
  const Atmosphere sea = *standardAtmosphere(0.0);
  const double vs = stallSpeed(m, sea);
  auto excess = [&](double v) {
    return constantSpeedAt(m.propeller, m.propeller.ratedPower, v, sea).thrustPower - powerRequired(m, v, sea, false);
  };
  // A light aircraft's top speed lies at two to four times its stall speed.
  double lo = 1.3 * vs, hi = 3.5 * vs;
  double flo = excess(lo), fhi = excess(hi);
  for (int i = 0; i < 6 && flo > 0 && fhi > 0; ++i) lo = hi, flo = fhi, hi *= 1.6, fhi = excess(hi);
  // Without level flight at sea level the pitch is set for twice the stall speed.
  double design = 2.0 * vs;
  if (flo > 0 && fhi < 0) design = findRoot(excess, lo, hi, flo, fhi, 0.02);
  pitchPropeller(m.propeller, design, sea);
}

constexpr double kCeilingClimb = 100.0 * kFoot / 60.0;  // m/s


// The best climb at altitude h and the equivalent airspeed it is flown at, from three
// climb rates around `vyEquivalent`: at 0.9, 1 and 1.1 times it, the top of the
// parabola through them (the climb curve is flat and nearly a parabola there).
Optimum bestClimbAt(const EstimateModel& m, double h, double vyEquivalent) {
  const Atmosphere air = *standardAtmosphere(h);
  const double root = std::sqrt(air.sigma);
  const double v = std::max(vyEquivalent / root, 1.1 * stallSpeed(m, air));
  const double lo = climbRate(m, 0.9 * v, air), mid = climbRate(m, v, air), hi = climbRate(m, 1.1 * v, air);
  const double curvature = lo - 2.0 * mid + hi;
  const double offset = curvature < 0 ? std::clamp(0.5 * (lo - hi) / curvature, -1.0, 1.0) : 0.0;
  const double top = curvature < 0 ? mid + 0.5 * (hi - lo) * offset + 0.5 * curvature * offset * offset : mid;
  return {v * (1.0 + 0.1 * offset) * root, std::max({lo, mid, hi, top})};
}

// The altitude where the best climb falls to 100 ft/min: the secant method from ALT,
// whose best climb is known, over the altitudes of the standard atmosphere (the best
// climb falls nearly in a straight line with altitude).
EstimateFigure ceilingOf(const EstimateModel& m, double vyEquivalent, double bestClimb) {
  const double lowest = std::min(0.0, m.altitude);
  double v = vyEquivalent;
  auto g = [&](double h) {
    const Optimum o = bestClimbAt(m, h, v);
    v = o.x;
    return o.y - kCeilingClimb;
  };
  double h0 = m.altitude, g0 = bestClimb - kCeilingClimb;
  double h1 = g0 < 0 ? lowest : std::min(h0 + 3000.0, kAtmosphereHighest);
  if (h1 == h0) return none(NoValue::NoCeiling);
  double g1 = g(h1);
  if (g0 < 0 && g1 < 0) return none(NoValue::NoCeiling);
  // A step of 3 m or less ends the search; the climb there is needed only at the top of
  // the atmosphere, to tell a ceiling above it.
  for (int i = 0; i < 12 && std::fabs(h1 - h0) > 3.0 && g1 != g0; ++i) {
    const double next = std::clamp(h1 - g1 * (h1 - h0) / (g1 - g0), lowest, kAtmosphereHighest);
    h0 = h1, g0 = g1;
    h1 = next;
    if (std::fabs(h1 - h0) > 3.0 || h1 >= kAtmosphereHighest) g1 = g(h1);
  }
  if (h1 >= kAtmosphereHighest && g1 > 0) return none(NoValue::Atmosphere);
  return known(h1 / kFoot);
}

void poweredFigures(const EstimateModel& m, EstimateFigures& out) {
  const double vs = stallSpeed(m, m.air);
  const Optimum climb = maximizeBrent([&](double v) { return climbRate(m, v, m.air); }, vs, 4.0 * vs, 2e-3);
  if (climb.atTop) {
    // The best climb and so the ceiling are beyond the airspeeds searched.
    for (EstimateFigure* f : {&out.RC_max, &out.V_y, &out.ceiling}) *f = none(NoValue::BeyondSearch);
    out.V_max = none(climb.y <= 0 ? NoValue::NoLevelFlight : NoValue::BeyondSearch);
    return;
  }
  out.RC_max = known(climb.y / kFoot * 60.0);
  out.V_y = known(climb.x / kMph);
  if (climb.y <= 0) {
    out.V_max = none(NoValue::NoLevelFlight);
  } else {
    auto f = [&](double v) { return climbRate(m, v, m.air); };
    // A light aircraft's top speed lies at about twice the speed of its best climb.
    double lo = climb.x, flo = climb.y, hi = 2.2 * climb.x, fhi = f(hi);
    for (int i = 0; i < 6 && fhi > 0; ++i) lo = hi, flo = fhi, hi *= 1.6, fhi = f(hi);
    out.V_max = fhi > 0 ? none(NoValue::NoLevelFlight) : known(findRoot(f, lo, hi, flo, fhi, 0.02) / kMph);
  }
  out.ceiling = ceilingOf(m, climb.x * std::sqrt(m.air.sigma), climb.y);
}

}  // namespace

Construction defaultConstruction(bool glider) { return glider ? Construction::Composite : Construction::Metal; }

double raymerOswaldFit(double aspectRatio) { return 1.78 * (1.0 - 0.045 * std::pow(aspectRatio, 0.68)) - 0.64; }

EstimateModel prepareEstimate(const InputParameters& in, const EstimateOptions& options) {
  EstimateModel m;
  m.glider = in.glider == 1.0f;
  const Construction construction = options.construction.value_or(defaultConstruction(m.glider));
  const Gear gear = options.gear.value_or(kDefaultGear);
  const double weightLb = in.W, vs1 = in.Vs1, clmax = in.CLmax, spanFt = in.B;
  // The wing area as the calculator derives it: W / S = CLmax Vs1^2 / 391.
  const double areaFt2 = 391.0 * weightLb / (clmax * vs1 * vs1);
  const std::optional<Atmosphere> air = standardAtmosphere(static_cast<double>(in.ALT) * kFoot);
  if (!(weightLb > 0 && vs1 > 0 && clmax > 0 && spanFt > 0 && std::isfinite(areaFt2) && areaFt2 > 0)) {
    m.airframeFault = NoValue::Airframe;
  } else if (!air) {
    m.airframeFault = NoValue::Atmosphere;
  }
  if (m.airframeFault != NoValue::None) return m;
  m.air = *air;
  m.altitude = static_cast<double>(in.ALT) * kFoot;
  m.area = areaFt2 * kFoot * kFoot;
  m.span = spanFt * kFoot;
  m.aspectRatio = m.span * m.span / m.area;
  m.chord = m.area / m.span;
  m.weight = weightLb * kPoundForce;
  m.stallEquivalent = vs1 * kMph;
  const double share = sailplaneShare(m.glider, m.aspectRatio);
  // Raymer's component form factor of a wing, 1 + 0.6 / (x/c)m t/c + 100 (t/c)^4, on its
  // wetted area 2 (1 + 0.2 t/c) S.
  const double thickest = construction == Construction::Composite ? 0.4 : 0.3;
  const double tc = kThickness;
  m.sectionFactor = 2.0 * (1.0 + 0.2 * tc) * (1.0 + 0.6 / thickest * tc + 100.0 * tc * tc * tc * tc);
  m.transition = transitionOf(construction);
  m.log10Transition = std::log10(m.transition);
  m.reynoldsFloor = 1e4 / m.transition;
  const double restWetted = 2.0 - 0.9 * share;
  // Fixed gear as a drag area (FT2): a sailplane's half-buried wheel 0.1; an aeroplane's
  // wheels, legs and fairings 1.1 at 1500 lb, growing with the wheels' frontal area as
  // W^(2/3) (Raymer's tyre sizes grow about as W^0.35 in diameter and W^0.31 in width).
  double dragAreaFt2 = 0;
  if (gear == Gear::Fixed) dragAreaFt2 += share * 0.1 + (1.0 - share) * 1.1 * std::pow(weightLb / 1500.0, 2.0 / 3.0);
  // A piston engine's installation, cowling and cooling flow: 0.1 sqrt(BHP) FT2.
  if (!m.glider && in.BHP > 0) dragAreaFt2 += 0.1 * std::sqrt(static_cast<double>(in.BHP));
  m.restDrag = equivalentSkinFriction(construction) * restWetted + dragAreaFt2 * kFoot * kFoot / m.area;
  m.bucketTop = kBucketTop * share;
  const double fuselageWidth = 1.1 - 0.45 * share;  // m: a cabin's two seats, a sailplane's one
  m.spanEfficiency = planformEfficiency(m.aspectRatio, fuselageWidth, m.span);
  m.inducedFactor = 1.0 / (kPi * m.spanEfficiency * m.aspectRatio);
  if (m.glider) return m;
  if (!(in.BHP > 0 && in.Dp > 0 && in.RPM > 0)) {
    m.engineFault = NoValue::Engine;
    return m;
  }
  m.propeller.kind = options.prop.value_or(kDefaultPropeller);
  m.propeller.diameter = static_cast<double>(in.Dp) * kInch;
  m.propeller.ratedSpeed = static_cast<double>(in.RPM) / 60.0;
  m.propeller.ratedPower = static_cast<double>(in.BHP) * kHorsepower;
  // A stopped propeller's blades as flat plates across the flow: D/q = 0.8 x their area,
  // a tenth of the disc (a two-bladed light aircraft's propeller).
  const double disc = kPi * m.propeller.diameter * m.propeller.diameter / 4.0;
  m.stoppedPropDrag = 0.8 * 0.1 * disc / m.area;
  if (m.propeller.kind == PropellerKind::FixedPitch) pitchForSeaLevelTopSpeed(m);
  return m;
}

namespace {

// A figure that came out infinite or not a number (from entered figures far beyond an
// aircraft's) has no value.
void markOutOfRange(EstimateFigures& out) {
  for (EstimateFigure* f : {&out.LDmax, &out.V_LDmax, &out.sink_min, &out.V_sink_min, &out.RC_max, &out.V_y,
                            &out.V_max, &out.ceiling})
    if (f->known() && !std::isfinite(f->value)) *f = none(NoValue::OutOfRange);
  // A figure and its airspeed have a value together or not at all.
  for (auto [figure, speed] : {std::pair{&out.LDmax, &out.V_LDmax}, std::pair{&out.sink_min, &out.V_sink_min},
                               std::pair{&out.RC_max, &out.V_y}}) {
    if (!figure->known() && speed->known()) *speed = *figure;
    if (figure->known() && !speed->known()) *figure = *speed;
  }
}

EstimateFigures figuresOf(const EstimateModel& m) {
  EstimateFigures out;
  if (m.airframeFault != NoValue::None) {
    for (EstimateFigure* f : {&out.LDmax, &out.V_LDmax, &out.sink_min, &out.V_sink_min, &out.RC_max, &out.V_y,
                              &out.V_max, &out.ceiling})
      *f = none(m.airframeFault);
    return out;
  }
  glideFigures(m, out);
  if (m.glider || m.engineFault != NoValue::None) {
    for (EstimateFigure* f : {&out.RC_max, &out.V_y, &out.V_max, &out.ceiling}) *f = none(NoValue::Engine);
    return out;
  }
  poweredFigures(m, out);
  return out;
}

}  // namespace

EstimateFigures computeEstimate(const EstimateModel& m) {
  EstimateFigures out = figuresOf(m);
  markOutOfRange(out);
  return out;
}

EstimatePoint estimateAt(const EstimateModel& m, double mph) {
  EstimatePoint p;
  const double v = mph * kMph;
  if (m.airframeFault != NoValue::None || !(v >= stallSpeed(m, m.air) * (1.0 - 1e-9))) return p;
  // One drag coefficient for the glide and the climb.
  const double cl = liftCoefficient(m, v, m.air);
  const double cd = dragCoefficient(m, v, cl, m.air);
  const double sink = m.weight * (cd + m.stoppedPropDrag) / cl * v / m.weight;
  p.sink = sink / kFoot * 60.0;
  p.glideRatio = v / sink;
  if (m.glider || m.engineFault != NoValue::None) return p;
  const PropellerPoint prop = propellerAt(m.propeller, v, m.air);
  p.climb = (prop.thrustPower - m.weight * cd / cl * v) / m.weight / kFoot * 60.0;
  p.efficiency = prop.efficiency;
  return p;
}

}  // namespace korvane
